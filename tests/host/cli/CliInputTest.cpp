// What brevix-cli makes of what it is given before anything leaves the machine: a file name, a
// line of chat, free text; and what it says to a person at a terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "HeldService.h"
#include "PseudoTerminal.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

constexpr const char* kChatLine = "看这个 https://example.com/a";
constexpr const char* kTakenNote =
    "brevix-cli：“看这个 https://example.com/a”中只取网址：https://example.com/a\n";

class CliInput : public testing::Test {
  protected:
    CliInput() : plugins_(service_.Describe(dir_, "echo")) {}

    // The service's short address of what it was given; the long address as it went.
    struct Row {
        std::string longUrl;
        std::string result;
    };
    static std::vector<Row> Rows(const Finished& run) {
        std::vector<Row> rows;
        for (const std::string& line : Lines(run.out)) {
            const std::vector<std::string> fields = Fields(line);
            EXPECT_EQ(fields.size(), 3u) << line;
            EXPECT_EQ(fields.front(), "echo");
            rows.push_back({fields.size() > 1 ? fields[1] : "", fields.back()});
        }
        return rows;
    }

    TempDir dir_;
    HeldService service_{[](const RecordedRequest&) { return false; }};
    std::string plugins_;
};

TEST_F(CliInput, OnlyTheAddressOfAChatLineIsSentAndTextThatIsNoAddressNowhere) {
    const std::string file = std::filesystem::relative(dir_.Write("list.txt", "x")).string();
    const std::string twoAddresses = "https://a.example/ 和 https://b.example/";
    const std::vector<std::string> given = {file, kChatLine, "hello world", "请帮我缩短一下",
                                            twoAddresses};

    std::vector<std::string> arguments = {"--plugins", plugins_, "--no-history"};
    arguments.insert(arguments.end(), given.begin(), given.end());
    const Finished fromArguments = RunCli(arguments);
    EXPECT_EQ(fromArguments.status, 1);
    EXPECT_EQ(fromArguments.err, kTakenNote);
    const std::vector<Row> rows = Rows(fromArguments);
    ASSERT_EQ(rows.size(), given.size()) << fromArguments.out;
    EXPECT_EQ(rows[0].longUrl, file);
    EXPECT_EQ(rows[0].result, "网址无效：" + file + " 是本地文件（读取文件请用 < " + file + "）");
    EXPECT_EQ(rows[1].longUrl, "https://example.com/a") << "the address actually sent";
    EXPECT_TRUE(rows[1].result.starts_with("https://s.example/echo?url=")) << rows[1].result;
    for (size_t refused = 2; refused < given.size(); ++refused) {
        EXPECT_EQ(rows[refused].longUrl, given[refused]);
        EXPECT_EQ(rows[refused].result, "网址无效");
    }
    ASSERT_EQ(service_.Requests().size(), 1u) << "only the chat line's address was sent";
    EXPECT_EQ(service_.Requests()[0].target.find("%E7"), std::string::npos)
        << "none of the chat's words: " << service_.Requests()[0].target;

    // Standard input: the same lines (the file by its full name, which is no address either).
    std::string input = std::filesystem::absolute(file).string() + "\n";
    for (size_t line = 1; line < given.size(); ++line) {
        input += given[line] + "\n";
    }
    const Finished fromInput = RunCli({"--plugins", plugins_, "--no-history"}, input);
    EXPECT_EQ(fromInput.status, 1);
    EXPECT_EQ(fromInput.err, kTakenNote);
    const std::vector<Row> inputRows = Rows(fromInput);
    ASSERT_EQ(inputRows.size(), given.size()) << fromInput.out;
    EXPECT_EQ(inputRows[0].result, "网址无效");
    EXPECT_EQ(inputRows[1].longUrl, "https://example.com/a");
    EXPECT_EQ(service_.Requests().size(), 2u) << "again only the chat line's address";
}

// Input without a line break (a device of zeros, a binary file by mistake) is skipped to its
// end as it comes, never kept whole: memory stays flat and the lines after it are read.
TEST_F(CliInput, ALineLongerThanAnyAddressIsRefusedWithoutBeingKept) {
    // Written a piece at a time: this process never holds much (its peak counts for the child).
    const std::string in = (dir_.path() / "endless").string();
    {
        std::ofstream file(in, std::ios::binary);
        const std::string zeros(1024 * 1024, '\0');
        for (int piece = 0; piece < 256; ++piece) {
            file << zeros;
        }
        file << "\nhttps://example.com/after\n" << std::string(3 * 1024 * 1024, 'a');
    }
    const Finished run = RunCliFrom({"--plugins", plugins_, "--no-history"}, in);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<Row> rows = Rows(run);
    ASSERT_EQ(rows.size(), 3u) << run.out.substr(0, 500);
    EXPECT_EQ(rows[0].result, "网址无效：行过长");
    EXPECT_EQ(rows[1].longUrl, "https://example.com/after");
    EXPECT_EQ(rows[2].result, "网址无效：行过长");
    EXPECT_EQ(rows[2].longUrl, std::string(64, 'a') + "…");
    // Half the line: room for a sanitizer's own memory, none for the line.
    EXPECT_LT(run.peakKilobytes, 128 * 1024) << "the long line was kept";
}

TEST_F(CliInput, OnATerminalWithoutAnAddressItSaysHowToGiveThem) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Side().empty());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, terminal.Side().c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, terminal.Side().c_str(), O_RDWR | O_NOCTTY, 0);
    std::vector<std::string> arguments = {"--plugins", plugins_, "--no-history"};
    const pid_t pid = StartCli(arguments, actions, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(terminal.WaitFor("每行一个网址，Ctrl-D 结束")) << terminal.Shown();
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    // Input from a file or a pipe needs no word.
    const Finished piped = RunCli({"--plugins", plugins_, "--no-history"}, "");
    EXPECT_EQ(piped.err, "");
}

TEST_F(CliInput, ACommonSystemErrorIsSaidInChinese) {
    const std::string resume = (dir_.path() / "missing" / "results.tsv").string();
    const Finished run =
        RunCli({"--plugins", plugins_, "--no-history", "--resume", resume, "http://a.example/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "brevix-cli：结果文件无法打开：" + resume + "（文件不存在）\n");
}

}  // namespace
}  // namespace brevix::test
