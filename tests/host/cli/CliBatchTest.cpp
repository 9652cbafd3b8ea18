// brevix-cli on a batch: calls under way at once with their results in input order, standard
// input read as it arrives, a resume file, and Ctrl-C in the middle. The stand-ins answer an
// address with "standin-delay=MS" in its query after MS milliseconds; a HeldService holds a
// reply until the test releases it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CliRun.h"
#include "HeldService.h"
#include "LiveCli.h"
#include "PseudoTerminal.h"
#include "ScopedEnv.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

class CliBatch : public CliWithStandins {
  protected:
    std::vector<std::string> Through(std::vector<std::string> more) {
        std::vector<std::string> arguments = {"--plugins", Plugins(), "--service", "tern"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
};

TEST_F(CliBatch, ResultsKeepTheInputOrderWhenCallsEndOutOfOrder) {
    // The first address's call through A is held until every other call has ended.
    HeldService service([](const RecordedRequest& request) {
        return request.target.starts_with("/A?") &&
               request.target.find("first") != std::string::npos;
    });
    TempDir dir;
    service.Describe(dir, "A");
    const std::string plugins = service.Describe(dir, "B");
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Side().empty());
    LiveCli cli({"--plugins", plugins, "--jobs=4"}, terminal.Side());
    ASSERT_TRUE(cli.Started());
    const std::vector<std::string> urls = {"http://first.example/", "http://second.example/",
                                           "http://third.example/"};
    for (const std::string& url : urls) {
        cli.Feed(url + "\n");
    }
    cli.CloseInput();
    // Five of the six calls have ended, with no result written: the first is still held.
    ASSERT_TRUE(terminal.WaitFor("进度：5/6")) << terminal.Shown();
    service.Release();
    const std::vector<std::string> lines = Lines(cli.ReadRest());
    EXPECT_EQ(cli.Wait(), 0) << cli.Errors();
    ASSERT_EQ(lines.size(), 2 * urls.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i]);
        ASSERT_EQ(fields.size(), 3u) << lines[i];
        // Address by address, each through the services in the list's order.
        EXPECT_EQ(fields[0], i % 2 == 0 ? "A" : "B") << lines[i];
        EXPECT_EQ(fields[1], urls[i / 2]) << lines[i];
    }
}

TEST_F(CliBatch, EveryAllowedJobCountShortens) {
    for (const std::vector<std::string>& jobs :
         std::vector<std::vector<std::string>>{{"-j", "1"}, {"--jobs", "16"}, {"--jobs=7"}}) {
        const Finished run = RunCli(Through({jobs.begin(), jobs.end()}),
                                    "http://a.example/\nhttp://b.example/\nhttp://c.example/\n");
        EXPECT_EQ(run.status, 0) << jobs.front() << run.err;
        EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
    }
}

TEST_F(CliBatch, RateLimitsAreWaitedOutAndAHostThatNeverRelentsFailsOnlyItsLine) {
    // The stand-in's is.gd refuses every address of ratelimit.invalid with its rate-limit
    // reply, and the third address twice; the others wait with them for its host, then are
    // answered. Short back-offs keep the test quick.
    const ScopedEnv backoff("BREVIX_RATE_LIMIT_BACKOFF_MS", "20");
    const Finished run = RunCli(
        {"--plugins", Plugins(), "--service", "is.gd", "--jobs=2"},
        "http://a.example/\nhttp://ratelimit.invalid/\nhttp://b.example/?standin-refusals=2\n");
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(Fields(lines[1]).back(),
              "服务限制了请求频率（Error: Rate limit exceeded - please try again later）");
    for (const size_t shortened : {0u, 2u}) {
        EXPECT_TRUE(Fields(lines[shortened]).back().starts_with("https://127.0.0.1:"))
            << lines[shortened];
    }
}

TEST_F(CliBatch, CallsRunAtOnceAndTheProgressCountsThemAsTheyEnd) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Side().empty());
    LiveCli cli(Through({"-j", "2"}), terminal.Side());
    ASSERT_TRUE(cli.Started());
    // The first call is held far longer than the test waits. The second ends beside it: one
    // call at a time would answer it only after the first, whose line would then be written.
    cli.Feed("http://held.example/?standin-delay=60000\nhttp://beside.example/\n");
    // A rate is shown once a call has ended, whichever it was.
    ASSERT_TRUE(terminal.WaitFor(" 个/秒")) << terminal.Shown();
    EXPECT_NE(terminal.Shown().find("进度：1/2+"), std::string::npos) << terminal.Shown();
    kill(cli.Pid(), SIGINT);
    EXPECT_EQ(cli.ReadRest(), "") << "the second result waits for the first";
    EXPECT_EQ(cli.Wait(), 130);
    EXPECT_TRUE(terminal.WaitFor("\r\033[K")) << "the line is cleared at the end";
}

// The figures of the last progress line the terminal showed: done and known so far.
std::optional<std::pair<int, int>> LastProgress(const std::string& shown) {
    const std::string mark = "进度：";
    const size_t at = shown.rfind(mark);
    int done = 0;
    int known = 0;
    if (at == std::string::npos ||
        std::sscanf(shown.c_str() + at + mark.size(), "%d/%d", &done, &known) != 2) {
        return std::nullopt;
    }
    return std::pair(done, known);
}

TEST_F(CliBatch, OnlyAWindowOfLinesIsReadWhileTheFirstCallIsHeld) {
    HeldService service([](const RecordedRequest& request) {
        return request.target.find("first") != std::string::npos;
    });
    TempDir dir;
    const std::string plugins = service.Describe(dir, "A");
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Side().empty());
    LiveCli cli({"--plugins", plugins, "-j", "2"}, terminal.Side());
    ASSERT_TRUE(cli.Started());
    std::string input = "http://first.example/\n";
    for (int line = 0; line < 200; ++line) {
        input += "http://a.example/" + std::to_string(line) + "\n";
    }
    cli.Feed(input);
    // The second lane answers what is read beside the held call: eight lines a call are held
    // at most, so it stops at 15 of 16 until the first is written.
    ASSERT_TRUE(terminal.WaitUntil([](const std::string& shown) {
        const std::optional<std::pair<int, int>> figures = LastProgress(shown);
        return figures && figures->first >= 15;
    })) << terminal.Shown();
    EXPECT_EQ(LastProgress(terminal.Shown()), std::pair(15, 16)) << terminal.Shown();

    service.Release();
    cli.CloseInput();
    EXPECT_EQ(Lines(cli.ReadRest()).size(), 201u);
    EXPECT_EQ(cli.Wait(), 0) << cli.Errors();
}

TEST_F(CliBatch, TheFirstResultComesWhileTheInputIsStillOpen) {
    LiveCli cli(Through({}));
    ASSERT_TRUE(cli.Started());
    cli.Feed("  http://first.example/ \n\n");
    const std::optional<std::string> first = cli.ReadLine();
    ASSERT_TRUE(first) << cli.Errors();
    EXPECT_EQ(Fields(*first)[1], "http://first.example/");

    cli.Feed("http://second.example/");  // the last line needs no line break
    cli.CloseInput();
    const std::vector<std::string> rest = Lines(cli.ReadRest());
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(Fields(rest[0])[1], "http://second.example/");
    EXPECT_EQ(cli.Wait(), 0) << cli.Errors();
}

TEST_F(CliBatch, ResumeSkipsOnlyWhatTheFileHasShortened) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "results.tsv";
    const Finished first = RunCli(Through({"--resume", file.string(), "http://a.example/"}));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(ReadAll(file), first.out.substr(0, first.out.size() - 1) + "\ttern.dll\n")
        << "the file holds what standard output got, and the service's file";

    // Besides a's answer: a failure, another service's answer, a JSON line, a line longer than
    // any result, a line of a resume file that kept no file names (it goes by the service's
    // name), another file's answer under the same name and a JSON line of a failure.
    const std::string before =
        ReadAll(file) + "Tern\thttp://b.example/\t插件未返回结果\ttern.dll\n" +
        "is.gd\thttp://c.example/\thttps://127.0.0.1:1/s/abc\tis.gd.sxcu\n" +
        R"({"service":"Tern","url":"http://d.example/","short":"http://127.0.0.1:1/s/abc",)" +
        R"("file":"tern.dll"})" + "\n" + std::string(3 << 20, 'x') + "\n" +
        "Tern\thttp://f.example/\thttp://127.0.0.1:1/s/abc\n" +
        "Tern\thttp://g.example/\thttp://127.0.0.1:1/s/abc\tother.dll\n" +
        R"({"service":"Tern","url":"http://h.example/","error":"插件未返回结果",)" +
        R"("file":"tern.dll"})" + "\n";
    dir.Write("results.tsv", before);
    const std::vector<std::string> urls = {
        "http://a.example/", "http://b.example/", "http://c.example/", "http://d.example/",
        "http://f.example/", "http://g.example/", "http://h.example/"};
    std::string input;
    for (const std::string& url : urls) {
        input += url + "\n";
    }
    const Finished again = RunCli(Through({"--resume", file.string()}), input);
    EXPECT_EQ(again.status, 0) << again.err;
    std::vector<std::string> called;
    for (const std::string& line : Lines(again.out)) {
        called.push_back(Fields(line)[1]);
    }
    EXPECT_EQ(called, (std::vector<std::string>{"http://b.example/", "http://c.example/",
                                                "http://d.example/", "http://g.example/",
                                                "http://h.example/"}));
    EXPECT_EQ(Lines(ReadAll(file)).size(), Lines(before).size() + called.size());

    // Done: nothing is called again. The JSON lines of the same file are another format,
    // so a JSON run does all again but d (h's JSON line is a failure), and then it is done too.
    EXPECT_EQ(RunCli(Through({"--resume", file.string()}), input).out, "");
    const Finished json = RunCli(Through({"--json", "--resume", file.string()}), input);
    EXPECT_EQ(Lines(json.out).size(), urls.size() - 1) << "d has a JSON line: " << json.out;
    EXPECT_EQ(RunCli(Through({"--json", "--resume", file.string()}), input).out, "");
}

// A line cut off while it was written may still read like a result (a short address cut
// inside): the next run closes it as cut, starts on a fresh line, and it never counts.
TEST_F(CliBatch, ACutLastLineOfTheResumeFileNeverCounts) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        TempDir dir;
        const std::string cut = json ? R"({"service":"Tern","url":"http://e.example/","sh)"
                                     : "Tern\thttp://e.example/\thttp://127.0.0.1:1/s/a";
        const std::filesystem::path file = dir.Write("results", cut);
        std::vector<std::string> arguments = {"--resume", file.string()};
        if (json) {
            arguments.push_back("--json");
        }
        std::vector<std::string> first = arguments;
        first.push_back("http://a.example/");
        const Finished other = RunCli(Through(first));
        EXPECT_EQ(other.status, 0) << other.err;
        const std::string after = ReadAll(file);
        EXPECT_EQ(after.substr(0, cut.size() + 2), cut + "\x18\n");
        EXPECT_EQ(Lines(after).size(), 2u) << after;

        arguments.push_back("http://e.example/");
        const Finished cutOne = RunCli(Through(arguments));
        EXPECT_EQ(Lines(cutOne.out).size(), 1u) << "e is done at last: " << cutOne.err;
    }
}

// Two services of one name (a library and a description) are two pairs: one's short address
// does not hide the other's failure.
TEST_F(CliBatch, ResumeTellsServicesOfOneNameByTheirFiles) {
    TempDir dir;
    const std::filesystem::path plugins = dir.MakeFolder("DLL");
    std::filesystem::copy_file(BREVIX_PLUGIN_DIR "/tern.dll", plugins / "tern.dll");
    dir.Write("DLL/tern-down.sxcu",
              R"({"Version": "14.0.0", "Name": "Tern", "DestinationType": "URLShortener",
        "RequestMethod": "GET", "RequestURL": "http://127.0.0.1:1/s", "Parameters": {"url": "{input}"}})");
    const std::string file = (dir.path() / "results.tsv").string();
    const std::vector<std::string> arguments = {
        "--plugins", plugins.string(), "--service", "Tern", "--resume", file, "http://a.example/"};
    const Finished first = RunCli(arguments);
    EXPECT_EQ(first.status, 1);
    ASSERT_EQ(Lines(first.out).size(), 2u) << first.out << first.err;
    const Finished again = RunCli(arguments);
    EXPECT_EQ(again.status, 1);
    const std::vector<std::string> lines = Lines(again.out);
    ASSERT_EQ(lines.size(), 1u) << again.out;
    EXPECT_EQ(Fields(lines[0])[0], "Tern");
    EXPECT_EQ(Fields(Lines(ReadAll(file)).back()).back(), "tern-down.sxcu");
}

TEST_F(CliBatch, AResumeFileThatCannotBeOpenedStopsTheRunBeforeAnyCall) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // A FIFO would wait for a writer and /dev/zero never ends: neither is read.
    for (const std::filesystem::path& file :
         {dir.path() / "missing" / "results.tsv", dir.MakeFolder("folder"), dir.path() / "fifo",
          std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file);
        const Finished run = RunCli(Through({"--resume", file.string(), "http://a.example/"}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("结果文件无法打开：" + file.string()), std::string::npos) << run.err;
    }
}

// A stop in the middle: the result that was finished is written, the calls cut short are
// written nowhere, so that the resume file lets the next run do them.
TEST_F(CliBatch, ASignalEndsTheCallsUnderWayAndWritesOnlyFinishedResults) {
    struct Case {
        int signal;
        int status;
    };
    for (const Case stop : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
        SCOPED_TRACE(stop.signal);
        TempDir dir;
        const std::filesystem::path file = dir.path() / "results.tsv";
        LiveCli cli(Through({"-j", "2", "--resume", file.string()}));
        ASSERT_TRUE(cli.Started());
        // The second call is held far longer than the test waits; the third and fourth end
        // at once but must wait for it to be written.
        cli.Feed(
            "http://done.example/\nhttp://held.example/?standin-delay=60000\n"
            "http://after.example/\nhttp://later.example/\n");
        const std::optional<std::string> first = cli.ReadLine();
        ASSERT_TRUE(first) << cli.Errors();
        EXPECT_EQ(Fields(*first)[1], "http://done.example/");
        // Standard input stays open: the reading is stopped as well as the calls.
        kill(cli.Pid(), stop.signal);
        EXPECT_EQ(cli.ReadRest(), "") << "no result of a call cut short";
        EXPECT_EQ(cli.Wait(), stop.status) << cli.Errors();
        EXPECT_EQ(ReadAll(file), first->substr(0, first->size() - 1) + "\ttern.dll\n");
        EXPECT_EQ(cli.Errors(), "");
    }
}

}  // namespace
}  // namespace brevix::test
