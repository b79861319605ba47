// The engine object: its source, declaration lists and program, the
// compile and run sequence around them, and the listener and callback
// answers that the subclass turns into reactions.
#include "engine/ScriptEngine.h"

#include <cstring>
#include <new>

#include "engine/CompileOptions.h"
#include "engine/MiniLinker.h"
#include "engine/ScriptCompile.h"

// Holds a script's source, host declarations and linked program, and keeps them consistent.
// Whatever changes an input drops the program, and Run compiles again when there is none. Compile
// errors arrive through Report and go on to CompilerError. The running flag covers compiling as
// well as execution and keeps a program from being dropped while its code is in use. The
// destructor deletes the program directly, without that check, so the engine must not be destroyed
// during a run.
ScriptEngine::~ScriptEngine() {
  delete mProgram;
  delete[] mSourceText;
}

void ScriptEngine::SetSource(const char* bytes, uint32_t length) {
  DropProgram();
  delete[] mSourceText;
  mSourceText = nullptr;
  if (!ENGINE_ASSERT(bytes)) return;
  // Two extra bytes hold the line feed and the NUL: a source of 5 bytes takes 7, with the line
  // feed at index 5 and the NUL at 6. If this fails, the engine has no source and Compile does
  // nothing.
  mSourceText = new (std::nothrow) char[length + 2];
  if (!ENGINE_ASSERT(mSourceText)) return;
  std::memcpy(mSourceText, bytes, length);
  mSourceText[length] = '\n';
  mSourceText[length + 1] = 0;
}

void ScriptEngine::SetContextObject(void* object) {
  DropProgram();
  mContextObject = object;
}

void ScriptEngine::AddDeclaration(const void* entry, uint8_t contextFlag,
                                  const char* declaration) {
  DropProgram();
  if (!ENGINE_ASSERT(entry) || !ENGINE_ASSERT(declaration)) return;
  HostDeclarationItem item;
  item.entry = entry;
  item.declaration = QUORstring(declaration);
  item.contextFlag = contextFlag;
  mDeclarations.Append(item);
}

void ScriptEngine::AddContextProperty(const void* getter, const void* setter, uint32_t parameter,
                                      const char* declaration) {
  DropProgram();
  if (!ENGINE_ASSERT(declaration)) return;
  ContextPropertyItem item;
  item.getter = getter;
  item.setter = setter;
  item.parameter = parameter;
  item.declaration = QUORstring(declaration);
  mProperties.Append(item);
}

void ScriptEngine::ClearDeclarations() {
  DropProgram();
  mDeclarations.SetCapacity(0);
  mProperties.SetCapacity(0);
}

void ScriptEngine::Compile() {
  if (mSourceText == nullptr || mProgram != nullptr) return;
  CompileOptions options;
  ConfigureScriptCompile(options, this);
  // A failed compile hands over null, so the next Run compiles again and reports the same errors
  // again.
  AdoptProgram(CompileScriptProgram(options, mSourceText, *this));
}

void ScriptEngine::Run() {
  if (mRunning) return;
  // Set before compiling, so a compile error's handler already finds the engine running and can't
  // replace the source being read.
  mRunning = true;
  if (mProgram == nullptr) Compile();
  if (mProgram != nullptr) mProgram->RunLinkedCode(*this);
  mRunning = false;
}

void ScriptEngine::Yield() {
  if (mRunning) YieldToHost();
}

bool ScriptEngine::ShouldStop(int32_t, int32_t) { return false; }

bool ScriptEngine::Report(const CompileErrorRecord& record) { return ReportCompileError(record); }

bool ScriptEngine::ReportCompileError(const CompileErrorRecord& record) {
  // The listener's error record is reduced to its code and starting line; the rest of the range is
  // not passed on.
  CompilerError(record.code, static_cast<int32_t>(record.range.startLine));
  return true;
}

void ScriptEngine::AdoptProgram(MiniLinker* program) {
  DropProgram();
  mProgram = program;
}

void ScriptEngine::DropProgram() {
  // The null test comes first so that AdoptProgram can store a program compiled inside Run, when
  // the running flag is already set but there is nothing to free.
  if (mProgram == nullptr || !ENGINE_ASSERT(!mRunning)) return;
  delete mProgram;
  mProgram = nullptr;
}
