// Until the compiler is joined to the engine, a source with anything in it
// is answered with the not-yet-supported error on its first line; a blank
// source compiles to nothing.
#include "engine/ScriptCompile.h"

#include <cctype>

#include "frontend/CompileErrors.h"

namespace {

bool IsBlank(const char* source) {
  for (const char* c = source; *c != 0; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c))) return false;
  return true;
}

}  // namespace

MiniLinker* CompileScriptProgram(const CompileOptions& options, const char* source,
                                 ScriptEngine&) {
  if (IsBlank(source) || options.mErrorListener == nullptr) return nullptr;
  SimpleVector<QUORstring> noArguments;
  options.mErrorListener->Report(CompileErrorRecord(kErrorNotYetSupported, LineRange(0), noArguments));
  return nullptr;
}
