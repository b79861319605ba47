// Every end-to-end script compiled for PowerPC through the engine's own
// compile sequence: the generator meets real programs (built-ins, host
// members, classes, handlers) without an internal error, and a script that
// compiles for IA-32 compiles for PowerPC too, unless a frame is too large
// for PowerPC displacements.
#include "ScriptTestPrograms.h"
#include "engine/CompileOptions.h"
#include "engine/HostBuiltins.h"
#include "engine/ScriptCompile.h"
#include "host/HostBinding.h"
#include "standin/host/Host.h"
#include "support/AssertionCapture.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ScriptNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(QUOR_SCRIPTS_DIR)) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qvs") == 0) names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PowerPCCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORPluginMain(standin::Host::Resolver());
    BindHostBuiltins(engine);  // as a QvScript instance has them
  }

  SmartRef<CompiledUnit> Compile(const std::string& source, uint8_t codeType) {
    CompileOptions options;
    ConfigureScriptCompile(options, &engine);
    options.mCodeType = codeType;
    engine.SetSource(source.data(), static_cast<uint32_t>(source.size()));
    return CompileScriptUnit(options, engine.SourceText(), engine);
  }

  standin::Host host;
  RecordingEngine engine;
};

TEST_F(PowerPCCompile, EveryScriptThatCompilesForIA32CompilesForPowerPC) {
  const std::vector<std::string> names = ScriptNames();
  ASSERT_FALSE(names.empty());
  size_t compiled = 0;
  for (const std::string& name : names) {
    const std::string source = FileText(std::string(QUOR_SCRIPTS_DIR) + "/" + name + ".qvs");
    const bool compilesForIA32 = bool(Compile(source, kCodeTypeIA32));
    engine.events.clear();
    SmartRef<CompiledUnit> unit = Compile(source, kCodeTypePowerPC);
    // Frames beyond its 16-bit displacements are the PowerPC generator's own
    // limit (error 123).
    const bool frameTooLarge = !engine.events.empty() &&
        std::all_of(engine.events.begin(), engine.events.end(),
                    [](const std::string& event) { return event.rfind("CompilerError 123 ", 0) == 0; });
    EXPECT_EQ(bool(unit), compilesForIA32 && !frameTooLarge) << name;
    if (unit) { EXPECT_EQ(unit->mProcessorFamily, CompiledUnit::kPowerPCFamily) << name; }
    compiled += compilesForIA32;
  }
  // Most scripts are meant to compile; the rest show compile errors.
  EXPECT_GT(compiled, names.size() / 2);
}

}  // namespace
