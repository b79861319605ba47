// The engine's compile sequence mines the source once, for the declaration
// table and for the unit's declaration text: that text holds the program's
// own declarations, as mining the source alone prints them, and none of the
// built-ins or host members merged into the table.
#include "ScriptTestPrograms.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/CompileOptions.h"
#include "engine/HostBuiltins.h"
#include "engine/ScriptCompile.h"
#include "frontend/Miner.h"
#include "host/HostBinding.h"
#include "standin/host/Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ScriptCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORPluginMain(standin::Host::Resolver());
    BindHostBuiltins(engine);
  }
  SmartRef<CompiledUnit> Compile(const std::string& source) {
    CompileOptions options;
    ConfigureScriptCompile(options, &engine);
    engine.SetSource(source.data(), static_cast<uint32_t>(source.size()));
    return CompileScriptUnit(options, engine.SourceText(), engine);
  }

  standin::Host host;
  RecordingEngine engine;
};

TEST_F(ScriptCompile, TheUnitKeepsTheProgramsOwnDeclarationsAsText) {
  const std::string source =
      "Const limit = 10\n"
      "Dim total As Integer\n"
      "Module Tools\n  Structure Pair\n    a As Integer\n    b As Double\n  End Structure\n"
      "  Function Twice(x As Integer) As Integer\n    Return x * 2\n  End Function\nEnd Module\n"
      "Class Counter\n  Dim n As Integer\n  Sub Bump()\n    n = n + 1\n  End Sub\nEnd Class\n"
      "Sub Report()\n  Print Str(total)\nEnd Sub\n"
      "total = Tools.Twice(limit)\nReport\n";
  SmartRef<CompiledUnit> unit = Compile(source);
  ASSERT_TRUE(unit);
  bool failed = false;
  std::unique_ptr<ModuleDeclaration> own(MineDeclarations(source.c_str(), &failed));
  ASSERT_FALSE(failed);
  const std::string expected = own->PrintMembers().CString();
  ASSERT_NE(expected.find("Twice"), std::string::npos) << expected;
  EXPECT_EQ(std::string(unit->mDeclarationText.CString()), expected);
}

}  // namespace
