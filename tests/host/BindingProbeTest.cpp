// The binding built at interface versions 5 and 8, loaded into the host
// stand-in: each announces its version, and a host older than 5.9 reads
// three-word method entries whichever form the plug-in keeps.
#include "standin/host/Host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProbeCase {
  int version;
  double hostVersion;
  bool fourWordEntries;  // what the host finds
};

class BindingProbe : public ::testing::TestWithParam<ProbeCase> {
 protected:
  // Each interface version is a library of its own, told apart by the digit in its name: version 5
  // loads BindingProbe5.so.
  static std::string PluginPath(int version) {
    return std::string(QUOR_PROBE_DIR) + "/BindingProbe" + std::to_string(version) + ".so";
  }

  // A failed ASSERT leaves only this helper, not the calling test, so a missing class is reported
  // by name and the caller goes on.
  void ExpectMethodsRead(const std::string& className) {
    const standin::ClassInfo* info = host.FindClass(className);
    ASSERT_NE(info, nullptr) << className;
    ASSERT_EQ(info->methods.size(), 2u);
    EXPECT_STREQ(info->methods[0].declaration, "Measure()");
    EXPECT_EQ(info->methods[0].assign, nullptr);
    EXPECT_STREQ(info->methods[1].declaration, "Width(index as Integer) as Integer");
    EXPECT_NE(info->methods[1].assign, nullptr);
    EXPECT_NE(info->methods[0].function, info->methods[1].function);
    // The probe built at version 8 sets the flags word to 7. Three-word entries have no such word,
    // and the host then reports 0.
    EXPECT_EQ(info->methods[1].flags, GetParam().fourWordEntries ? 7u : 0u);
  }

  standin::Host host;
};

TEST_P(BindingProbe, HostReadsTheMethodEntriesItExpects) {
  // Must come before loading, because registration happens during the load and the method table is
  // fitted to the host's version at that point.
  host.SetHostVersion(GetParam().hostVersion);
  ASSERT_TRUE(host.LoadPlugin(PluginPath(GetParam().version))) << host.LastError();
  ASSERT_EQ(host.AnnouncedVersions().size(), 1u);
  EXPECT_EQ(host.AnnouncedVersions()[0], GetParam().version);
  EXPECT_TRUE(host.RegistrationErrors().empty());
  ExpectMethodsRead("Probe");
  if (GetParam().version == 8) ExpectMethodsRead("ProbeControl");
}

// The versions 5.89 and 5.9 lie on either side of the limit. In the last case the plug-in keeps
// four-word entries but the host must find three-word ones.
INSTANTIATE_TEST_SUITE_P(Versions, BindingProbe,
                         ::testing::Values(ProbeCase{5, 2006.05, false}, ProbeCase{5, 5.89, false},
                                           ProbeCase{8, 2006.05, true}, ProbeCase{8, 5.9, true},
                                           ProbeCase{8, 5.89, false}));

}  // namespace
