#include "ServiceHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Charset.h"
#include "TempDir.h"

namespace brevix {
namespace {

constexpr const char* kVar = "BREVIX_SERVICEHOST_TEST_HOST";

TEST(ServiceHost, EnvironmentWinsOverTheFileAndTheFileOverTheBuiltInValue) {
    test::TempDir dir;
    const Text withHost = dir.Write("svc.ini", "[配置]\nkey=k\nhost = 127.0.0.1:9\n").string();
    const Text commented = dir.Write("off.ini", "[配置]\n;host=127.0.0.1:9\n").string();
    const Text otherSection = dir.Write("other.ini", "[config]\nhost=127.0.0.1:9\n").string();

    setenv(kVar, "127.0.0.1:8080", 1);
    EXPECT_EQ(ServiceHost(kVar, withHost, "built.example"), "127.0.0.1:8080");
    setenv(kVar, "", 1);
    EXPECT_EQ(ServiceHost(kVar, withHost, "built.example"), "127.0.0.1:9");
    unsetenv(kVar);
    EXPECT_EQ(ServiceHost(kVar, withHost, ""), "127.0.0.1:9");
    for (const Text& none : {commented, otherSection, Text(), Text("/no/such.ini")}) {
        EXPECT_EQ(ServiceHost(kVar, none, "built.example"), "built.example") << none;
        EXPECT_EQ(ServiceHost(kVar, none, ""), std::nullopt) << none;
    }
}

TEST(ServiceHost, MissingHostMessageNamesTheVariableAndTheFileInGbk) {
    EXPECT_EQ(MissingServiceHostMessage("BREVIX_TERN_HOST", "/opt/DLL/tern.ini"),
              Utf8ToLocal("服务地址未设置（环境变量 BREVIX_TERN_HOST 或 tern.ini 中的 host=）"));
    EXPECT_EQ(MissingServiceHostMessage("BREVIX_TERN_HOST", ""),
              Utf8ToLocal("服务地址未设置（环境变量 BREVIX_TERN_HOST）"));
}

TEST(ServiceHost, APassedConfigurationFileIsTheOneRead) {
    EXPECT_EQ(PluginConfigFile("/x/y.ini"), "/x/y.ini");
}

}  // namespace
}  // namespace brevix
