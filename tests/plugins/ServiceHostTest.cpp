#include "ServiceHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Charset.h"

namespace brevix {
namespace {

constexpr const char* kVar = "BREVIX_SERVICEHOST_TEST_HOST";

TEST(ServiceHost, EnvironmentWinsOverBuiltInValueUnlessEmpty) {
    setenv(kVar, "127.0.0.1:8080", 1);
    EXPECT_EQ(ServiceHost(kVar, "built.example"), "127.0.0.1:8080");
    setenv(kVar, "", 1);
    EXPECT_EQ(ServiceHost(kVar, "built.example"), "built.example");
    unsetenv(kVar);
    EXPECT_EQ(ServiceHost(kVar, "built.example"), "built.example");
    EXPECT_EQ(ServiceHost(kVar, ""), std::nullopt);
}

TEST(ServiceHost, MissingHostMessageNamesTheVariableInGbk) {
    EXPECT_EQ(MissingServiceHostMessage("BREVIX_TERN_HOST"),
              Utf8ToLocal("服务地址未设置（环境变量 BREVIX_TERN_HOST）"));
}

}  // namespace
}  // namespace brevix
