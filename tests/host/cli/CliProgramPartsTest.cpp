// brevix-cli installed without its runner's module for shortening through descriptions, or
// with a broken one: the program's own fault, never a load failure of the description.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

using namespace std::chrono_literals;

class CliProgramParts : public CliWithStandins {};

TEST_F(CliProgramParts, AMissingOrBrokenDescriptionModuleIsSaidAsTheProgramsFault) {
    const std::string said = "程序组件缺失：brevix-runner-sxcu.so，请重新安装";
    const struct {
        const char* name;
        const char* module;  // the module's bytes; nothing: no module
    } cases[] = {
        {"missing", nullptr},
        {"broken", "not a shared library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program as installed: the runner beside it, the module perhaps.
        TempDir installed;
        const std::filesystem::path bin = std::filesystem::path(BREVIX_CLI).parent_path();
        const std::string cli = installed.Copy(BREVIX_CLI, "brevix-cli").string();
        installed.Copy(bin / "brevix-runner", "brevix-runner");
        if (c.module != nullptr) {
            installed.Write("brevix-runner-sxcu.so", c.module);
        }

        // Listing reads the descriptions without the module: as always.
        const Ended list = RunWithin(120s, {cli, "--list", "--plugins", Plugins()}, {});
        ASSERT_TRUE(list.inTime);
        EXPECT_EQ(list.run.status, 0) << list.run.err;
        EXPECT_EQ(Lines(list.run.out).size(), 5u) << list.run.out;

        const Ended run = RunWithin(
            120s, {cli, "--plugins", Plugins(), "--service", "is.gd.sxcu", "http://a.example/"},
            {});
        ASSERT_TRUE(run.inTime);
        EXPECT_EQ(run.run.status, 1);
        EXPECT_EQ(run.run.out, "is.gd\thttp://a.example/\t" + said + "\n");
    }
}

}  // namespace
}  // namespace brevix::test
