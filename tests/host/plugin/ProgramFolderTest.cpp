#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brevix {
namespace {

TEST(ProgramFolderTest, IsTheExecutablesFolderAndHoldsThePluginFolder) {
    const Text folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(folder, BREVIX_TEST_BINARY_DIR)) << folder;
    EXPECT_EQ(PluginFolder(), folder + "/DLL");
}

// BREVIX_PLUGIN_DIR for the life of the object; unset again afterwards.
class PluginDirVariable {
  public:
    explicit PluginDirVariable(const char* value) { setenv("BREVIX_PLUGIN_DIR", value, 1); }
    ~PluginDirVariable() { unsetenv("BREVIX_PLUGIN_DIR"); }
    PluginDirVariable(const PluginDirVariable&) = delete;
    PluginDirVariable& operator=(const PluginDirVariable&) = delete;
};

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
        const PluginDirVariable variable(c.value);
        EXPECT_EQ(PluginFolder(), c.folder) << c.value;
    }
}

}  // namespace
}  // namespace brevix
