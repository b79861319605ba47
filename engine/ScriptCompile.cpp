// The engine's compile sequence, from the declaration table to the link.
#include "engine/ScriptCompile.h"

#include <memory>

#include "declarations/ModuleDeclaration.h"
#include "engine/RuntimeLinkTable.h"
#include "engine/ScriptBuiltins.h"
#include "engine/ScriptEngine.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"

namespace {

// The mined declarations of the source with the built-ins and the host's
// members merged in, resolved; text gets what the compile driver needs of
// the mining, so the source is mined once.
std::unique_ptr<ModuleDeclaration> DeclarationTable(const char* source, ScriptEngine& engine,
                                                    CompileOptions::MinedText& text) {
  std::unique_ptr<ModuleDeclaration> builtins(DeclareScriptBuiltins(&engine));
  engine.DeclareHostMembers(builtins.get());
  std::unique_ptr<ModuleDeclaration> mined(MineDeclarations(source, &text.failed));
  // Printed before the built-ins join: the program's own declarations only.
  text.declarations = mined->PrintMembers();
  mined->AddMembersFrom(*builtins);
  builtins.reset();
  ResolveDeclarations(mined.get());
  return mined;
}

}  // namespace

SmartRef<CompiledUnit> CompileScriptUnit(const CompileOptions& options, const char* source,
                                         ScriptEngine& engine) {
  CompileOptions::MinedText mined;
  std::unique_ptr<ModuleDeclaration> declarations = DeclarationTable(source, engine, mined);
  return options.Compile(source, QUORstring(), declarations.get(), false, mined);
}

MiniLinker* CompileScriptProgram(const CompileOptions& options, const char* source, ScriptEngine& engine) {
  SmartRef<CompiledUnit> unit = CompileScriptUnit(options, source, engine);
  if (!unit) return nullptr;
  std::unique_ptr<RuntimeLinkTable> table(BuildRuntimeLinkTable());
  return MakeMiniLinker(unit, *table);
}
