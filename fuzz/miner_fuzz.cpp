// Fuzz target: any byte string mined as a whole source and as single
// declaration lines, printed back and resolved, must end and never report
// an internal assertion.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

namespace {

void AbortOnAssertion(const AssertionReport& report) {
  std::fprintf(stderr, "assertion: %s\n", report.text);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetAssertionHook(&AbortOnAssertion);
  std::vector<char> text(data, data + size);
  text.push_back(0);

  SrcContext context;
  BeginParse(&context);
  bool failed = false;
  std::unique_ptr<ModuleDeclaration> printed(MineDeclarations(text.data(), &failed));
  printed->PrintMembers();
  std::unique_ptr<ModuleDeclaration> resolved(MineDeclarations(text.data(), &failed));
  ResolveDeclarations(resolved.get());

  QUORstring line(text.data());
  std::unique_ptr<MethodDeclaration> method(MineMethodDeclaration(line, nullptr));
  if (method) method->Print(printed.get());
  std::unique_ptr<PropertyDeclaration> variable(MineVariableDeclaration(line));
  if (variable) variable->Print(printed.get());
  return 0;
}
