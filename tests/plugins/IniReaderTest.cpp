#include "IniReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Charset.h"
#include "GbkText.h"
#include "TempDir.h"

namespace brevix {
namespace {

using test::Gbk;
using test::TempDir;

struct FileCase {
    const char* name;
    std::string fileBytes;
    const char* wantUtf8;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(IniFileCases, ReadsTheAccessKey) {
    TempDir dir;
    auto path = dir.Write("plover.ini", GetParam().fileBytes);
    EXPECT_EQ(ReadAccessKey(path.string()), Gbk(GetParam().wantUtf8));
}

INSTANTIATE_TEST_SUITE_P(
    Reader, IniFileCases,
    ::testing::Values(
        FileCase{"Utf8", "[配置]\nkey=abc123\n", "abc123"},
        FileCase{"Utf8WithBom", "\xEF\xBB\xBF[配置]\r\nkey=abc123\r\n", "abc123"},
        FileCase{"Gbk", Gbk("[配置]\r\nkey=密钥一\r\n"), "密钥一"},
        FileCase{"Utf8ValueComesBackAsGbk", "[配置]\nkey=密钥一", "密钥一"},
        FileCase{"Utf8WithCharactersGbkCannotHold", "; 🔑\n[配置]\nkey=密钥🔑\n", "密钥?"},
        FileCase{"CrLfWithoutFinalLineEnd", "[配置]\r\nkey=abc", "abc"},
        FileCase{"NamesIgnoreAsciiCase", "[配置]\nKEY=abc\n", "abc"},
        FileCase{"BlanksAroundNamesAndValue", "  [ 配置 ]  \n\t key \t=  a b  \r\n", "a b"},
        FileCase{"DoubleQuotesRemovedOnce", "[配置]\nkey=\"\"abc\"\"\n", "\"abc\""},
        FileCase{"SingleQuotesRemoved", "[配置]\nkey=' a '\n", " a "},
        FileCase{"UnmatchedQuotesKept", "[配置]\nkey=\"abc'\n", "\"abc'"},
        FileCase{"CommentLineSkipped", "[配置]\n;key=old\n  ;key=older\nkey=new\n", "new"},
        FileCase{"EqualsInsideValueKept", "[配置]\nkey=a=b\n", "a=b"},
        FileCase{"FirstMatchingKeyWins", "[配置]\nkey=one\nkey=two\n", "one"},
        FileCase{"OtherSectionIgnored", "[别的]\nkey=no\n[配置]\nkey=yes\n", "yes"},
        FileCase{"KeyOnlyInOtherSection", "[别的]\nkey=no\n[配置]\nother=1\n", ""},
        FileCase{"KeyBeforeAnySection", "key=no\n", ""},
        FileCase{"SectionMissing", "[设置]\nkey=no\n", ""}, FileCase{"EmptyFile", "", ""},
        FileCase{"EmptyValue", "[配置]\nkey=\n", ""},
        // A header without "]" names the section up to the line end.
        FileCase{"UnclosedSectionLineNamesTheSection", "[配置\nkey=abc\n", "abc"},
        FileCase{"UnclosedSectionLineEndsTheSectionBefore", "[配置]\n[别的\nkey=no\n", ""}),
    [](const auto& testCase) { return testCase.param.name; });

// 乚 is 0x81 0x5D in GBK: its second byte is "]" and must not close the section name.
TEST(IniReader, GbkSectionNameWhoseSecondByteIsABracket) {
    TempDir dir;
    const auto path = dir.Write("a.ini", Gbk("[乚]\r\nkey=one\r\n[乚配置]\r\nkey=two\r\n"));
    ASSERT_EQ(Gbk("乚"), "\x81\x5D");
    EXPECT_EQ(ReadIniValue(path.string(), Gbk("乚"), "key"), "one");
    EXPECT_EQ(ReadIniValue(path.string(), Gbk("乚配置"), "key"), "two");
}

TEST(IniReader, LeadingBlanksAndControlsAreSkippedInEveryArgument) {
    TempDir dir;
    auto path = dir.Write("a.ini", "[Section]\nName=v\n");
    EXPECT_EQ(ReadIniValue(" \t\x01" + path.string(), "  section", "\nname"), "v");
}

TEST(IniReader, EmptyArgumentOrMissingFileReadsNothing) {
    TempDir dir;
    auto path = dir.Write("a.ini", "[s]\nk=v\n").string();
    EXPECT_EQ(ReadIniValue(path, "s", "k"), "v");
    EXPECT_EQ(ReadIniValue("  ", "s", "k"), "");
    EXPECT_EQ(ReadIniValue(path, " ", "k"), "");
    EXPECT_EQ(ReadIniValue(path, "s", ""), "");
    EXPECT_EQ(ReadIniValue((dir.path() / "missing.ini").string(), "s", "k"), "");
    EXPECT_EQ(ReadIniValue(dir.path().string(), "s", "k"), "");
}

TEST(IniReader, OnlyARegularFileIsRead) {
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO would wait for a writer, /dev/zero never ends: both read as missing.
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.path().string()}) {
        EXPECT_EQ(ReadAccessKey(path), "") << path;
    }
}

TEST(IniReader, ReadsNoFurtherThanTheCap) {
    TempDir dir;
    const std::string head = "[配置]\nkey=early\n";
    std::string filler;
    while (filler.size() < kMaxIniFileBytes) {
        filler += ";" + std::string(99, 'x') + "\n";
    }
    // The key in the head is found; a key past the cap is not.
    EXPECT_EQ(ReadAccessKey(dir.Write("big.ini", head + filler).string()), "early");
    EXPECT_EQ(ReadAccessKey(dir.Write("late.ini", "[配置]\n" + filler + "key=late\n").string()),
              "");
    // The line that the cap cuts is left out, not read in part.
    const std::string cut =
        "[配置]\n" + std::string(kMaxIniFileBytes - 20, ';') + "\nkey=cut-here\n";
    EXPECT_EQ(ReadAccessKey(dir.Write("cut.ini", cut).string()), "");
}

TEST(IniReader, GbkPathOpensTheUtf8NamedFile) {
    TempDir dir;
    auto path = dir.Write("插件.ini", "[配置]\nkey=k\n");
    EXPECT_EQ(ReadAccessKey(Gbk(path.string())), "k");
}

TEST(IniReader, LongValueIsCutToTheBufferWithoutSplittingACharacter) {
    TempDir dir;
    std::string ascii(kMaxIniValueBytes + 50, 'x');
    auto path = dir.Write("a.ini", "[配置]\nkey=" + ascii + "\n");
    EXPECT_EQ(ReadAccessKey(path.string()), ascii.substr(0, kMaxIniValueBytes));

    // Two ASCII bytes in front put a two-byte character across the limit.
    std::string chinese = "ab";
    while (chinese.size() < 3 * kMaxIniValueBytes) {
        chinese += "中";
    }
    path = dir.Write("b.ini", "[配置]\nkey=" + chinese + "\n");
    Text value = ReadAccessKey(path.string());
    EXPECT_EQ(value.size(), kMaxIniValueBytes - 1);
    EXPECT_EQ(value, Gbk(chinese).substr(0, kMaxIniValueBytes - 1));
}

}  // namespace
}  // namespace brevix
