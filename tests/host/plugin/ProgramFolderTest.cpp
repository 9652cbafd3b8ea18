#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace brevix {
namespace {

TEST(ProgramFolderTest, IsTheExecutablesFolderAndHoldsThePluginFolder) {
    const Text folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(folder, BREVIX_TEST_BINARY_DIR)) << folder;
    EXPECT_EQ(PluginFolder(), folder + "/DLL");
}

}  // namespace
}  // namespace brevix
