// brevix-cli as a user runs it: one address or a few, its listings, history, QR codes and
// failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QImage>

#include "BrevixVersion.h"
#include "CliRun.h"
#include "HeldService.h"
#include "LiveCli.h"
#include "LoopbackServer.h"
#include "PseudoTerminal.h"
#include "QrDecode.h"
#include "QrImage.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

class CliEndToEnd : public CliWithStandins {};

TEST_F(CliEndToEnd, ListsEveryServiceOfTheFolderInFileNameOrder) {
    // A name GBK cannot hold is shown as it is, after the others, as in the window.
    const std::vector<std::string> wanted = {
        "插件加载失败\t\tbroken.sxcu", "da.gd\t14.0.0\tda.gd.sxcu",  "is.gd\t14.0.0\tis.gd.sxcu",
        "Tern\t2.0.0325\ttern.dll",    "插件加载失败\t\temoji😀.dll",
    };
    // Given on the command line, or the window's folder, which the environment may choose.
    for (const Finished& run : {RunCli({"--list", "--plugins", Plugins()}),
                                RunCli({"--list"}, "", {"BREVIX_PLUGIN_DIR=" + Plugins()})}) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Lines(run.out), wanted) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CliEndToEnd, ShortensEveryAddressThroughTheNamedServices) {
    const std::string first = "http://a.example/?x=1&y=2&q=中文#top";
    const std::string second = "http://second.example/";
    // Names and file names in any letter case; each service once, in the list's order.
    const Finished run = RunCli({"--plugins", Plugins(), "--service", "TERN", "--service",
                                 "IS.GD.SXCU", "--service", "tern.dll", first, second});
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.err, "") << "no progress unless standard error is a terminal";
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    std::set<std::string> services;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i]);
        ASSERT_EQ(fields.size(), 3u) << lines[i];
        services.insert(fields[0]);
        EXPECT_EQ(fields[1], i < 2 ? first : second);
        EXPECT_EQ(
            fields[2].rfind(fields[0] == "Tern" ? "http://127.0.0.1:" : "https://127.0.0.1:", 0),
            0u)
            << lines[i];
        // Both services saw the very same long address: "&", Chinese and "#".
        EXPECT_EQ(Code(fields[2]), Code(Fields(lines[i - i % 2])[2])) << lines[i];
    }
    EXPECT_EQ(services, (std::set<std::string>{"Tern", "is.gd"}));
    EXPECT_NE(Code(Fields(lines[0])[2]), Code(Fields(lines[2])[2]));
}

TEST_F(CliEndToEnd, SaysOnceWhenNoFolderCanHoldTheHostSlots) {
    // Both folders the slots could live in are taken by plain files: every request runs
    // without the limit, which the runners meet and the program says once.
    const TempDir home;
    home.MakeFolder("runtime");
    home.MakeFolder("cache");
    home.Write("runtime/brevix-hosts", "not a folder");
    home.Write("cache/brevix-hosts", "not a folder either");
    const Finished run = RunCli({"--plugins", Plugins(), "--service", "is.gd.sxcu", "-j", "3",
                                 "http://a.example/1", "http://a.example/2", "http://a.example/3"},
                                "",
                                {"XDG_RUNTIME_DIR=" + (home.path() / "runtime").string(),
                                 "XDG_CACHE_HOME=" + (home.path() / "cache").string()});
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
    const std::vector<std::string> said = Lines(run.err);
    ASSERT_EQ(said.size(), 1u) << run.err;
    EXPECT_TRUE(said[0].starts_with("无法限制对 127.0.0.1:")) << said[0];
    EXPECT_TRUE(said[0].ends_with(" 的并发连接")) << said[0];
}

TEST_F(CliEndToEnd, ReadsTheNonEmptyLinesOfStandardInputAndWritesJson) {
    const Finished run = RunCli({"--json", "--plugins", Plugins(), "--service", "da.gd"},
                                "http://one.example/\n\n   \r\n  http://two.example/ \r\n");
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const char* urls[] = {"http://one.example/", "http://two.example/"};
    for (size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::ordered_json line = nlohmann::ordered_json::parse(lines[i]);
        EXPECT_EQ(line.size(), 3u);
        EXPECT_EQ(line.value("service", ""), "da.gd");
        EXPECT_EQ(line.value("url", ""), urls[i]);
        // da.gd ends its answer with a line break; the short address comes without it.
        const std::string shortAddress = line.value("short", "");
        EXPECT_EQ(shortAddress.rfind("https://127.0.0.1:", 0), 0u) << lines[i];
        EXPECT_EQ(shortAddress.find('\n'), std::string::npos);
    }
}

// What a terminal on standard error was shown while brevix-cli ran with `arguments`.
std::string ShownOnTerminal(const std::vector<std::string>& arguments, const std::string& input,
                            Finished& run) {
    PseudoTerminal terminal;
    if (terminal.Side().empty()) {
        ADD_FAILURE() << "no pseudo-terminal";
        return "";
    }
    run = RunCli(arguments, input, {}, terminal.Side());
    return terminal.ShownSoFar();
}

TEST_F(CliEndToEnd, ShowsProgressOnlyWhenStandardErrorIsATerminal) {
    // One call at a time; the second is held until the line has shown the first one's end.
    HeldService service([](const RecordedRequest& request) {
        return request.target.find("two") != std::string::npos;
    });
    TempDir dir;
    const std::string plugins = service.Describe(dir, "A");
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Side().empty());
    LiveCli cli({"--plugins", plugins, "-j", "1"}, terminal.Side());
    ASSERT_TRUE(cli.Started());
    cli.Feed("http://one.example/\nhttp://two.example/\n");
    cli.CloseInput();
    const auto showsAll = [](const std::string& shown) {
        for (const char* piece : {"进度：1/2  ", " 个/秒  剩余 ", "  失败 0"}) {
            if (shown.find(piece) == std::string::npos) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(terminal.WaitUntil(showsAll)) << terminal.Shown();
    service.Release();
    EXPECT_EQ(Lines(cli.ReadRest()).size(), 2u) << "results stay on standard output";
    EXPECT_EQ(cli.Wait(), 0) << cli.Errors();
    const std::string shown = terminal.ShownSoFar();
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the line is gone at the end: " << shown;
    EXPECT_EQ(shown.find("http://"), std::string::npos) << shown;

    Finished run;
    const std::string quiet = ShownOnTerminal(
        {"--quiet", "--plugins", Plugins(), "--service", "tern"}, "http://one.example/\n", run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(quiet, "");
}

TEST_F(CliEndToEnd, AnyFailedCallMakesTheStatusOne) {
    // is.gd answers 400 for what has no scheme; the broken description cannot be read.
    const Finished run = RunCli({"--json", "--plugins", Plugins(), "--service", "is.gd",
                                 "--service", "broken.sxcu", "--service", "tern", "noaddress"});
    EXPECT_EQ(run.status, 1) << run.err << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    for (const std::string& text : lines) {
        const nlohmann::ordered_json line = nlohmann::ordered_json::parse(text);
        const std::string service = line.value("service", "");
        if (service == "Tern") {
            // tern's stand-in shortens whatever it is given.
            EXPECT_TRUE(line.contains("short")) << text;
            continue;
        }
        ASSERT_TRUE(line.contains("error")) << text;
        EXPECT_FALSE(line.contains("short")) << text;
        if (service == "is.gd") {
            // The gist in the window's words, the service's own beside it.
            EXPECT_EQ(line["error"], "服务认为网址无效") << text;
            EXPECT_NE(line.value("service_said", "").find("Please enter a valid URL"),
                      std::string::npos)
                << text;
        } else {
            EXPECT_EQ(service, "broken.sxcu") << "a file without a name goes by its file name";
        }
    }

    // The same in tab-separated lines: one line each, whatever the messages hold.
    const Finished plain =
        RunCli({"--plugins", Plugins(), "--service", "is.gd", "--service", "broken.sxcu", "x"});
    EXPECT_EQ(plain.status, 1);
    for (const std::string& line : Lines(plain.out)) {
        ASSERT_EQ(Fields(line).size(), 3u) << line;
        if (Fields(line)[0] == "is.gd") {
            EXPECT_TRUE(Fields(line)[2].starts_with("服务认为网址无效（")) << line;
            EXPECT_NE(Fields(line)[2].find("Please enter a valid URL"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(Lines(plain.out).size(), 2u) << plain.out;
}

// QR codes come after short addresses only: in half blocks on standard output, or as PNG files
// named after the address.
// A NUL byte ends a text on its way to a service: such a line is refused where it is read,
// in its place among the results, and the byte itself is never written.
TEST_F(CliEndToEnd, ALineWithANulByteIsAnInvalidAddressSentNowhere) {
    using namespace std::string_literals;
    const std::string input = "http://a.example/\nhttp://b\0c.example/\nhttp://d.example/\n"s;
    const std::vector<std::string> through = {"--plugins", Plugins(), "--service", "tern"};
    const Finished plain = RunCli(through, input);
    EXPECT_EQ(plain.status, 1) << plain.err;
    const std::vector<std::string> lines = Lines(plain.out);
    ASSERT_EQ(lines.size(), 3u) << plain.out;
    EXPECT_EQ(lines[1], "Tern\thttp://b c.example/\t网址无效");
    EXPECT_EQ(Fields(lines[2])[1], "http://d.example/");

    std::vector<std::string> json = through;
    json.push_back("--json");
    const Finished objects = RunCli(json, input);
    EXPECT_EQ(objects.status, 1) << objects.err;
    ASSERT_EQ(Lines(objects.out).size(), 3u) << objects.out;
    EXPECT_EQ(Lines(objects.out)[1],
              R"({"service":"Tern","url":"http://b\u0000c.example/","error":"网址无效"})");
    for (const Finished& run : {plain, objects}) {
        EXPECT_EQ(run.out.find('\0'), std::string::npos);
    }
}

// A file name that is neither UTF-8 nor GBK reads the same in both formats, each bad byte as
// U+FFFD, and that name chooses it: here a file that is no service, which goes by its name.
TEST_F(CliEndToEnd, AServiceFileNameThatIsNoUtf8ReadsOneWayInBothFormats) {
    TempDir dir;
    const std::filesystem::path plugins = dir.MakeFolder("DLL");
    dir.Write("DLL/\xFF\xFE.sxcu", "{");
    const std::string shown = "\uFFFD\uFFFD.sxcu";
    const std::vector<std::string> through = {"--plugins", plugins, "--service", shown,
                                              "http://a.example/"};
    const Finished plain = RunCli(through);
    EXPECT_EQ(plain.status, 1) << plain.err;
    ASSERT_EQ(Lines(plain.out).size(), 1u) << plain.err;
    EXPECT_EQ(Fields(Lines(plain.out)[0])[0], shown);

    std::vector<std::string> json = through;
    json.push_back("--json");
    const Finished objects = RunCli(json);
    ASSERT_EQ(Lines(objects.out).size(), 1u) << objects.err;
    EXPECT_EQ(nlohmann::json::parse(Lines(objects.out)[0]).value("service", ""), shown);
}

TEST_F(CliEndToEnd, QrCodesFollowEachShortAddress) {
    const std::vector<std::string> common = {"--plugins", Plugins(),   "--service",
                                             "tern",      "--service", "is.gd"};
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--qr", "noaddress"});
    const Finished text = RunCli(arguments);
    EXPECT_EQ(text.status, 1) << "is.gd refuses what is no address";
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GT(lines.size(), 2u) << text.out;
    // is.gd's failure (first in file-name order) with no code after it, then tern's line and
    // its code.
    EXPECT_EQ(Fields(lines[0]).front(), "is.gd");
    const std::vector<std::string> ternLine = Fields(lines[1]);
    ASSERT_EQ(ternLine.size(), 3u);
    EXPECT_EQ(ternLine[0], "Tern");
    std::string picture;
    for (size_t i = 2; i < lines.size(); ++i) {
        picture += lines[i] + "\n";
    }
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> grey =
        GreyFromTerminalText(picture, kLightTheme, 4, width, height);
    EXPECT_EQ(DecodeQrCodes(width, height, grey), std::vector<std::string>{ternLine[2]});

    TempDir pictures;
    const std::string folder = (pictures.path() / "codes").string();
    arguments = common;
    arguments.insert(arguments.end(), {"--json", "--qr=" + folder, "http://a.example/"});
    const Finished files = RunCli(arguments);
    EXPECT_EQ(files.status, 0) << files.err << files.out;
    EXPECT_EQ(Lines(files.out).size(), 2u) << "only the result lines on standard output";
    std::set<std::string> shortAddresses;
    for (const std::string& line : Lines(files.out)) {
        shortAddresses.insert(nlohmann::ordered_json::parse(line).value("short", ""));
    }
    std::set<std::string> decoded;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const QImage code(QString::fromStdString(file.path().string()));
        ASSERT_FALSE(code.isNull()) << file.path();
        for (const std::string& address : DecodeQrImage(code)) {
            decoded.insert(address);
        }
    }
    EXPECT_EQ(decoded, shortAddresses);
}

// Every short address made goes into the history, unless --no-history; --history finds them
// again, newest first. A history that cannot be kept costs no result.
TEST_F(CliEndToEnd, KeepsShortAddressesInTheHistory) {
    TempDir data;
    const std::vector<std::string> environment = {"XDG_DATA_HOME=" + data.path().string()};
    const std::vector<std::string> through = {"--plugins", Plugins(),   "--service",
                                              "tern",      "--service", "is.gd"};
    std::vector<std::string> arguments = through;
    arguments.insert(arguments.end(), {"http://first.example/", "noaddress"});
    const Finished made = RunCli(arguments, "", environment);
    EXPECT_EQ(made.status, 1) << "is.gd refuses what is no address";
    EXPECT_EQ(made.err, "");
    arguments = through;
    arguments.insert(arguments.end(), {"--no-history", "http://left.out.example/"});
    EXPECT_EQ(RunCli(arguments, "", environment).status, 0);

    // Three short addresses were made and kept: tern's two, is.gd's one.
    const Finished all = RunCli({"--history"}, "", environment);
    EXPECT_EQ(all.status, 0) << all.err;
    const std::vector<std::string> lines = Lines(all.out);
    ASSERT_EQ(lines.size(), 3u) << all.out;
    EXPECT_EQ(Fields(lines[0])[1], "noaddress") << "newest first";
    // Each line is the result's line, with an empty verdict and the time it was made.
    std::vector<std::vector<std::string>> kept;
    for (const std::string& line : lines) {
        kept.push_back(WithoutTime(line));
    }
    for (const std::string& line :
         made.out.empty() ? std::vector<std::string>{} : Lines(made.out)) {
        if (Fields(line)[0] != "is.gd" || Fields(line)[1] != "noaddress") {
            std::vector<std::string> fields = Fields(line);
            fields.emplace_back();
            EXPECT_NE(std::find(kept.begin(), kept.end(), fields), kept.end()) << line;
        }
    }
    // The time is the local one, in whatever zone the user's TZ names.
    std::vector<std::string> eastern = environment;
    eastern.push_back("TZ=CST-8");
    EXPECT_TRUE(Lines(RunCli({"--history"}, "", eastern).out).front().ends_with("+08:00"));
    const Finished found = RunCli({"--history", "--json", "FIRST.example"}, "", environment);
    ASSERT_EQ(Lines(found.out).size(), 2u) << found.out;
    for (const std::string& line : Lines(found.out)) {
        const nlohmann::ordered_json entry = nlohmann::ordered_json::parse(line);
        EXPECT_EQ(entry.value("url", ""), "http://first.example/");
        EXPECT_TRUE(IsIsoTime(entry.value("time", ""))) << line;
    }
    EXPECT_EQ(RunCli({"--history", "left.out"}, "", environment).out, "");

    // "保存历史记录" switched off in the window holds for brevix-cli too.
    TempDir config;
    config.MakeFolder("brevix");
    config.Write("brevix/brevix.ini", "[history]\nsave=false\n");
    std::vector<std::string> switchedOff = environment;
    switchedOff.push_back("XDG_CONFIG_HOME=" + config.path().string());
    arguments = through;
    arguments.push_back("http://not.kept.example/");
    EXPECT_EQ(RunCli(arguments, "", switchedOff).status, 0);
    EXPECT_EQ(RunCli({"--history", "not.kept"}, "", environment).out, "");

    // A file where the history's folder should be: results as always, the problem said once.
    data.MakeFolder("broken");
    data.Write("broken/brevix", "a file");
    arguments = through;
    arguments.insert(arguments.end(), {"http://a.example/", "http://b.example/"});
    const Finished broken =
        RunCli(arguments, "", {"XDG_DATA_HOME=" + (data.path() / "broken").string()});
    EXPECT_EQ(broken.status, 0) << broken.err;
    EXPECT_EQ(Lines(broken.out).size(), 4u);
    EXPECT_EQ(broken.err, "brevix-cli：历史记录无法打开：文件无法写入\n");
}

// brevix-cli with `arguments` into `| head -1`: the reader goes away after the first line.
struct HeadOne {
    std::string first;  // the line the reader read
    int status = -1;    // how brevix-cli ended: its exit status, or -1 when a signal ended it
};

HeadOne RunIntoHeadOne(const std::vector<std::string>& arguments, const std::string& dataHome) {
    HeadOne run;
    int out[2];
    if (pipe(out) != 0) {
        return run;
    }
    // A small pipe that the output overflows: the program certainly writes after the reader
    // has gone.
    fcntl(out[0], F_SETPIPE_SZ, 4096);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment = {"XDG_DATA_HOME=" + dataHome};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = StartCli(arguments, actions, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    for (char c = 0; pid > 0 && read(out[0], &c, 1) == 1 && c != '\n';) {
        run.first += c;
    }
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

// `brevix-cli ... | head -1`: every line printed has its history entry, and the program ends
// by its own exit, not by SIGPIPE; so does listing the history into `head -1`.
TEST_F(CliEndToEnd, AReaderThatGoesAwayCostsNoHistoryEntryOfWhatWasPrinted) {
    TempDir data;
    std::vector<std::string> arguments = {"--plugins", Plugins(), "--service", "tern", "-j", "1"};
    for (int i = 0; i < 200; ++i) {
        arguments.push_back("http://line" + std::to_string(i) + ".example/");
    }
    const HeadOne shortening = RunIntoHeadOne(arguments, data.path().string());
    EXPECT_EQ(shortening.status, 128 + SIGPIPE);

    const Finished kept =
        RunCli({"--history", "line0.example"}, "", {"XDG_DATA_HOME=" + data.path().string()});
    ASSERT_EQ(Lines(kept.out).size(), 1u) << kept.out;
    std::vector<std::string> printed = Fields(shortening.first);
    printed.emplace_back();  // no verdict
    EXPECT_EQ(WithoutTime(Lines(kept.out)[0]), printed);

    // A history longer than the pipe holds.
    arguments.push_back("--quiet");
    ASSERT_EQ(RunCli(arguments, "", {"XDG_DATA_HOME=" + data.path().string()}).status, 0);
    const HeadOne listing = RunIntoHeadOne({"--history"}, data.path().string());
    EXPECT_FALSE(listing.first.empty());
    EXPECT_EQ(listing.status, 128 + SIGPIPE);
}

TEST_F(CliEndToEnd, NoServiceToAskIsAFailure) {
    TempDir empty;
    const Finished run = RunCli({"--plugins", empty.path().string(), "http://a.example/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(empty.path().string()), std::string::npos) << run.err;
}

TEST_F(CliEndToEnd, JunkIsNoShortAddressAndANamedPipeBlocksNothing) {
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(CannedReply(200, R"({"status":"ok","data":null})"));
    TempDir folder;
    folder.Write("git.io.sxcu", R"({"Version":"14.0.0","Name":"git.io","DestinationType":)"
                                R"("URLShortener","RequestMethod":"GET","RequestURL":")" +
                                    server.BaseUrl() +
                                    R"(/create","URL":"https://git.io/{json:data}"})");
    ASSERT_EQ(mkfifo((folder.path() / "x.sxcu").c_str(), 0600), 0);

    const Finished list = RunCli({"--list", "--plugins", folder.path().string()});
    EXPECT_EQ(list.status, 0) << list.err;
    const std::vector<std::string> lines = Lines(list.out);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              std::set<std::string>({"git.io\t14.0.0\tgit.io.sxcu", "插件加载失败\t\tx.sxcu"}))
        << list.out;

    const Finished run =
        RunCli({"--plugins", folder.path().string(), "--service", "git.io", "http://a.example/"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out,
              "git.io\thttp://a.example/\t服务未返回短网址（未找到 {json:data}）："
              "{\"status\":\"ok\",\"data\":null}\n");
}

// --prompt (or --name) answers a description's {prompt} for every call of the run; without
// it a description that needs an answer fails in its own row and sends nothing.
TEST_F(CliEndToEnd, PromptAnswersTheDescriptionsCustomName) {
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(CannedReply(200, "http://s.example/named"));
    TempDir folder;
    folder.Write("kw.sxcu",
                 R"({"Version":"14.0.0","Name":"kw","DestinationType":"URLShortener",)"
                 R"("RequestMethod":"GET","RequestURL":")" +
                     server.BaseUrl() +
                     R"(/api","Parameters":{"url":"{input}","alias":"{prompt:短名称}"}})");
    const std::string plugins = folder.path().string();

    const Finished missing = RunCli({"--plugins", plugins, "http://a.example/"});
    EXPECT_EQ(missing.status, 1) << missing.err;
    EXPECT_EQ(missing.out, "kw\thttp://a.example/\t描述文件需要输入：短名称\n");
    EXPECT_TRUE(server.Requests().empty());

    for (const auto& [option, answer, target] :
         {std::tuple{"--prompt", "我的 名字",
                     "/api?url=http%3A%2F%2Fa.example%2F&alias=%E6%88%91"
                     "%E7%9A%84%20%E5%90%8D%E5%AD%97"},
          std::tuple{"--name", "", "/api?url=http%3A%2F%2Fa.example%2F"}}) {
        SCOPED_TRACE(option);
        server.ClearRequests();
        const Finished run = RunCli(
            {"--plugins", plugins, option, answer, "http://a.example/", "http://b.example/"});
        EXPECT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;
        // Every call of the run takes the one answer.
        ASSERT_EQ(server.Requests().size(), 2u);
        EXPECT_EQ(server.Requests()[0].target.substr(0, 14), "/api?url=http%");
        std::vector<std::string> targets;
        for (const RecordedRequest& request : server.Requests()) {
            targets.push_back(request.target);
        }
        EXPECT_NE(std::find(targets.begin(), targets.end(), target), targets.end())
            << targets.front();
    }
}

// A library whose loading never returns costs its own row after the listing's short limit
// (1 s here; a shortening's 90 s before), and a run that names a file asks no other.
TEST_F(CliEndToEnd, ALibraryWhoseLoadingNeverReturnsHoldsUpNoRun) {
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(CannedReply(200, "http://s.example/good"));
    TempDir folder;
    folder.Write("good.sxcu", R"({"Version":"14.0.0","Name":"good","DestinationType":)"
                              R"("URLShortener","RequestMethod":"GET","RequestURL":")" +
                                  server.BaseUrl() + R"(/create"})");
    folder.Copy(BREVIX_HANG_IN_LOAD_LIBRARY, "hang.dll");
    folder.Copy(BREVIX_PLUGIN_DIR "/tern.dll", "tern.dll");
    const std::string plugins = folder.path().string();
    const std::string shortLimit = "BREVIX_LISTING_TIMEOUT=1";
    // Far beyond 1 s and starting runners on a slow machine, far below 90 s.
    constexpr auto kGenerousLimit = std::chrono::seconds(45);

    auto start = std::chrono::steady_clock::now();
    const Finished list = RunCli({"--list", "--plugins", plugins}, "", {shortLimit});
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerousLimit);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(Lines(list.out),
              (std::vector<std::string>{"good\t14.0.0\tgood.sxcu", "插件加载失败\t\thang.dll",
                                        "Tern\t2.0.0325\ttern.dll"}))
        << list.out;

    start = std::chrono::steady_clock::now();
    const Finished byName =
        RunCli({"--plugins", plugins, "--service", "good", "http://a.example/"}, "", {shortLimit});
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerousLimit);
    EXPECT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.out, "good\thttp://a.example/\thttp://s.example/good\n");

    // Named by its file, the service is the only file asked: the usual limit never comes into it.
    const std::string mark = (folder.path() / "loaded-by").string();
    const Finished byFile = RunCli({"--plugins", plugins, "--service", "GOOD.sxcu", "http://b/"},
                                   "", {"BREVIX_FIXTURE_LOAD_MARK=" + mark});
    EXPECT_EQ(byFile.status, 0) << byFile.err;
    EXPECT_EQ(byFile.out, "good\thttp://b/\thttp://s.example/good\n");
    EXPECT_FALSE(std::filesystem::exists(mark)) << "hang.dll was loaded";
}

TEST_F(CliEndToEnd, AResultThatCannotBeWrittenIsAFailureSaidOnStandardError) {
    const std::vector<std::vector<std::string>> commandLines = {
        {"--plugins", Plugins(), "--service", "tern", "http://a.example/"},
        {"--plugins", Plugins(), "--list"},
        {"--help"},
    };
    for (const Output output : {Output::Full, Output::Closed}) {
        for (const std::vector<std::string>& arguments : commandLines) {
            SCOPED_TRACE(arguments.back() + (output == Output::Full ? " > /dev/full" : " >&-"));
            const Finished run = RunCli(arguments, "", {}, "", output);
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("结果无法写入标准输出"), std::string::npos) << run.err;
        }
    }
}

TEST_F(CliEndToEnd, AFolderThatCannotBeListedIsNamed) {
    TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    const std::string file = dir.Write("file", "").string();
    for (const std::string& folder : {missing, file}) {
        for (const bool list : {true, false}) {
            SCOPED_TRACE(folder + (list ? " --list" : ""));
            const Finished run =
                RunCli(list ? std::vector<std::string>{"--list", "--plugins", folder}
                            : std::vector<std::string>{"--plugins", folder, "x"});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("插件文件夹不存在：" + folder), std::string::npos) << run.err;
        }
    }
    if (geteuid() == 0) {
        return;  // no folder is unreadable to root
    }
    const std::string locked = dir.MakeFolder("locked").string();
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const Finished run = RunCli({"--list", "--plugins", locked});
    chmod(locked.c_str(), 0700);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("插件文件夹无法读取：" + locked), std::string::npos) << run.err;
}

TEST_F(CliEndToEnd, AUsageErrorIsStatusTwoWithOneLineAndTheWayToTheUsage) {
    const std::vector<std::vector<std::string>> commandLines = {
        {"--bogus", "http://a.example/"},
        {"--service"},
        {"--plugins", "", "http://a.example/"},
        {"--plugins", Plugins(), "--service", "nothing-like-it", "http://a.example/"},
        {"--list", "http://a.example/"},
        {"--list", "--json"},
        {"--plugins", Plugins(), ""},
        {"--json", "--qr", "http://a.example/"},
        {"--list", "--qr"},
        {"--history", "a", "b"},
        {"--history", "--no-history"},
        {"--history", "--resume", "results.tsv"},
        {"--list", "--resume=results.tsv"},
        {"--resume", "", "http://a.example/"},
        // From 1 to 16 calls at once, in digits.
        {"-j", "0", "http://a.example/"},
        {"--jobs", "17", "http://a.example/"},
        {"--jobs=-1", "http://a.example/"},
        {"--jobs=four", "http://a.example/"},
        {"-j", "4x", "http://a.example/"},
        {"-j", " 4", "http://a.example/"},
        {"--jobs"},
    };
    for (const std::vector<std::string>& arguments : commandLines) {
        const Finished run = RunCli(arguments);
        SCOPED_TRACE(arguments.front());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // What is wrong, and where the whole usage is: not the usage itself.
        EXPECT_EQ(Lines(run.err).size(), 2u) << run.err;
        EXPECT_TRUE(run.err.starts_with("brevix-cli：")) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n用 --help 查看全部用法\n")) << run.err;
    }
    const Finished help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("用法：brevix-cli"), std::string::npos);
    const Finished version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("brevix-cli ") + version::kFileVersion + "\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace brevix::test
