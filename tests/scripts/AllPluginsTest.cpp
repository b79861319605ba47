// Every plug-in built so far loaded into one stand-in host process: each
// registers its classes beside the others', and each still works there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "standin/host/Host.h"

using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

std::vector<std::string> BuiltPlugins() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(QUOR_PLUGIN_DIR))
    if (entry.path().extension() == ".so") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string gPrinted;

void OnPrint(void*, QUORstringRecord* message) { gPrinted += standin::Host::StringBytes(message); }

TEST(AllPlugins, LoadIntoOneHostAndEachStillWorks) {
  standin::Host host;
  std::vector<std::string> plugins = BuiltPlugins();
  // Without this floor an empty or half-built directory would let the load loop below pass with
  // little or nothing loaded.
  ASSERT_GE(plugins.size(), 2u);
  for (const std::string& path : plugins) ASSERT_TRUE(host.LoadPlugin(path)) << host.LastError();
  EXPECT_THAT(host.RegistrationErrors(), IsEmpty());
  std::vector<std::string> names = host.RegisteredNames();
  EXPECT_THAT(names, Contains("QvScript"));
  EXPECT_THAT(names, Contains("Serpent"));

  void* cipher = host.NewInstance("Serpent");
  ASSERT_NE(cipher, nullptr);
  const standin::MethodView* padding = host.FindMethod("Serpent", "PaddingBlockSize()");
  ASSERT_NE(padding, nullptr);
  EXPECT_EQ(standin::Host::Call<int32_t>(padding->function, cipher), 16);
  void* script = host.NewInstance("QvScript");
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(host.AttachEventHandler(script, "Print", AsPluginCode(&OnPrint)));
  QUORstringRecord* source = host.BuildString("Print \"x\"\n");
  host.WriteProperty(script, "Source", reinterpret_cast<uint32_t>(source));
  host.UnlockString(source);
  standin::Host::Call(host.FindMethod("QvScript", "Run()")->function, script);
  EXPECT_EQ(host.ReadProperty(script, "State"), 2u);
  EXPECT_EQ(gPrinted, "x");
  host.UnlockObject(script);
  host.UnlockObject(cipher);
  // Both objects must be unlocked before this count, or the test's own references would still keep
  // them alive.
  EXPECT_EQ(host.LiveObjectCount(), 0u);
}

}  // namespace
