// The shared reader of small files: whatever stands at the path, it answers at once and says
// why it read nothing.
#include "SmallFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "TempDir.h"

namespace brevix {
namespace {

using test::TempDir;

TEST(SmallFile, AnythingButASmallRegularFileIsRefusedWithItsReason) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    dir.MakeFolder("folder");
    dir.Write("large", std::string(11, 'x'));
    const struct {
        std::string path;
        std::optional<SmallFileProblem> problem;
    } cases[] = {
        {(dir.path() / "missing").string(), SmallFileProblem::Missing},
        {(dir.path() / "fifo").string(), SmallFileProblem::NotRegularFile},
        {"/dev/zero", SmallFileProblem::NotRegularFile},
        {(dir.path() / "folder").string(), SmallFileProblem::NotRegularFile},
        {(dir.path() / "large").string(), SmallFileProblem::TooLarge},
        {(dir.path() / "large" / "below").string(), SmallFileProblem::Unreadable},  // ENOTDIR
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const SmallFile file = ReadSmallFile(c.path, 10);
        EXPECT_EQ(file.problem, c.problem);
        EXPECT_FALSE(file.Read());
        EXPECT_EQ(file.bytes, "");
    }
}

TEST(SmallFile, AFileUpToTheLimitIsReadWhole) {
    TempDir dir;
    for (const std::string& bytes : {std::string(), std::string("a\0b", 3), std::string(10, 'x')}) {
        const SmallFile file = ReadSmallFile(dir.Write("file", bytes).string(), 10);
        EXPECT_TRUE(file.Read());
        EXPECT_EQ(file.bytes, bytes);
    }
}

TEST(SmallFile, TheFirstBytesOfALargerFileWhenTheCallerTakesThem) {
    TempDir dir;
    const SmallFile file =
        ReadSmallFile(dir.Write("file", "0123456789ab").string(), 10, OverLargest::KeepFirstBytes);
    EXPECT_EQ(file.problem, SmallFileProblem::TooLarge);
    EXPECT_EQ(file.bytes, "0123456789");
}

TEST(SmallFile, OpeningForWritingKeepsTheSameRules) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(OpenRegularFile((dir.path() / "fifo").string(), O_RDWR | O_APPEND).problem,
              SmallFileProblem::NotRegularFile);
    EXPECT_EQ(OpenRegularFile("/dev/zero", O_RDWR).problem, SmallFileProblem::NotRegularFile);
    const OpenedFile made =
        OpenRegularFile((dir.path() / "new").string(), O_RDWR | O_CREAT | O_APPEND, 0600);
    EXPECT_FALSE(made.problem);
    EXPECT_TRUE(made.fd.valid());
}

}  // namespace
}  // namespace brevix
