#include "ProgramFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScopedEnv.h"
#include "TempDir.h"

namespace brevix {
namespace {

TEST(ProgramFolderTest, IsTheExecutablesFolderAndHoldsThePluginFolder) {
    const Text folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(folder, BREVIX_TEST_BINARY_DIR)) << folder;
    EXPECT_EQ(PluginFolder(), folder + "/DLL");
}

// An installed program is started through a link in bin/: its folder is still the one of
// its real file, where the plug-in folder lies. This program, started again through a link
// in another folder, runs the test above.
TEST(ProgramFolderTest, StartedThroughALinkIsTheRealFilesFolder) {
    const test::TempDir bin;
    const std::filesystem::path link =
        bin.Link(std::filesystem::read_symlink("/proc/self/exe"), "started-by-name");
    const std::string command =
        "'" + link.string() +
        "' --gtest_filter=ProgramFolderTest.IsTheExecutablesFolderAndHoldsThePluginFolder"
        " > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProgramFolderTest, TheEnvironmentMayChooseAnotherPluginFolder) {
    const std::string working = std::filesystem::current_path().string();
    const struct {
        const char* value;
        std::string folder;
    } cases[] = {
        {"/srv/brevix/plugins", "/srv/brevix/plugins"},
        {"/srv/brevix/plugins//", "/srv/brevix/plugins"},
        {"relative/DLL", working + "/relative/DLL"},  // absolute, whatever loads it later
        {"/", "/"},
        {"", ProgramFolder() + "/DLL"},  // set but empty: as if unset
    };
    for (const auto& c : cases) {
        const test::ScopedEnv variable("BREVIX_PLUGIN_DIR", c.value);
        EXPECT_EQ(PluginFolder(), c.folder) << c.value;
    }
}

}  // namespace
}  // namespace brevix
