// `brevix --shorten-clipboard` as a desktop runs it from a key: under a real X server, with
// xclip as the other programs on the clipboard and a notification stand-in on a private session
// bus. The short address is read back from the clipboard, the notifications from the stand-in,
// the history from its file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "HistoryStore.h"
#include "StandinFolder.h"
#include "TempDir.h"
#include "UniqueFd.h"

namespace brevix::test {
namespace {

constexpr const char* kShortened = "短网址已复制到剪贴板";
constexpr const char* kNoAddress = "剪贴板中没有网址";
constexpr const char* kFailed = "网址缩短失败";
constexpr const char* kAlreadyShort = "剪贴板中已是短网址";

// A session bus that accepts every connection and never says a word.
class SilentBus {
  public:
    explicit SilentBus(const std::filesystem::path& socketPath) : path_(socketPath.string()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof address.sun_path) {
            return;
        }
        std::copy(path_.begin(), path_.end(), address.sun_path);
        if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_.get(), 16) != 0) {
            return;
        }
        accepting_ = std::thread([this] {
            // Held open, unanswered, until the bus goes.
            while (true) {
                const int connection = accept(listener_.get(), nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                held_.emplace_back(connection);
            }
        });
    }
    ~SilentBus() {
        shutdown(listener_.get(), SHUT_RDWR);  // ends the accept()
        if (accepting_.joinable()) {
            accepting_.join();
        }
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool Started() const { return accepting_.joinable(); }
    std::string Address() const { return "unix:path=" + path_; }

  private:
    std::string path_;
    UniqueFd listener_{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    std::vector<UniqueFd> held_;
    std::thread accepting_;
};

// The stand-in services and a plug-in folder with is.gd and da.gd pointed at them.
struct Services : StandinFolder {
    Services() : StandinFolder(BREVIX_SOURCE_DIR "/tools/standins.py") {}
};

// An X server of its own on a free display (Xvfb picks it and says which).
class XServer {
  public:
    XServer() {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        // Far above 3, where the child finds it: a dup onto itself would keep close-on-exec.
        const UniqueFd read(fcntl(ends[0], F_DUPFD_CLOEXEC, 10));
        const UniqueFd write(fcntl(ends[1], F_DUPFD_CLOEXEC, 10));
        close(ends[0]);
        close(ends[1]);
        server_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                                     "640x480x24"},
            std::map<std::string, std::string>{}, false, "/dev/null", write.get());
        // The display number, once the server takes connections.
        std::string number;
        pollfd ready{read.get(), POLLIN, 0};
        char digit = 0;
        while (poll(&ready, 1, kLongestWaitMs) == 1 && ::read(read.get(), &digit, 1) == 1 &&
               digit != '\n') {
            number += digit;
        }
        display_ = number.empty() ? "" : ":" + number;
    }
    // Empty when the server did not start.
    const std::string& Display() const { return display_; }

  private:
    std::unique_ptr<ChildProgram> server_;
    std::string display_;
};

class ClipboardRun : public testing::Test {
  protected:
    static void SetUpTestSuite() { services_ = std::make_unique<Services>(); }
    static void TearDownTestSuite() { services_.reset(); }

    void SetUp() override {
        ASSERT_GT(services_->standins.Announced(), 0u) << "the stand-ins did not start";
        ASSERT_TRUE(std::filesystem::exists(services_->plugins / "is.gd.sxcu"));
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(bus_.Started());
        const std::optional<std::string> address = bus_.NextLine();
        ASSERT_TRUE(address) << "dbus-daemon gave no address";
        busAddress_ = *address;
        ASSERT_TRUE(std::filesystem::create_directories(home_.path() / "config/brevix"));
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", x_.Display()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"WAYLAND_DISPLAY", ""},
                {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                {"XDG_CONFIG_HOME", (home_.path() / "config").string()},
                {"XDG_DATA_HOME", (home_.path() / "data").string()},
                {"BREVIX_PLUGIN_DIR", services_->plugins.string()}};
    }

    // Starts the notification stand-in and waits until it holds its name on the bus.
    void StartNotifications() {
        notices_ = std::make_unique<ChildProgram>(std::vector<std::string>{BREVIX_NOTICE_STANDIN},
                                                  Environment(), true);
        ASSERT_EQ(notices_->NextLine(), "ready");
    }
    // The next notification shown: "SUMMARY<TAB>BODY".
    std::optional<std::string> NextNotice() { return notices_->NextLine(); }

    void WriteSettings(const std::string& ini) { home_.Write("config/brevix/brevix.ini", ini); }

    // Another program takes the clipboard with `text` (xclip, which serves it from the
    // background); returns once the clipboard gives that text.
    void PutOnClipboard(const std::string& text) {
        const std::string input = home_.Write("clip-input", text).string();
        ChildProgram xclip({"xclip", "-selection", "clipboard", "-i"}, Environment(), false, input);
        ASSERT_EQ(xclip.Wait(), 0);
        for (int i = 0; i < 600 && ReadClipboard() != text; ++i) {
            usleep(100'000);  // until xclip's background copy has taken the clipboard
        }
        ASSERT_EQ(ReadClipboard(), text);
    }
    // The clipboard's text; nothing when nobody holds it, or when its owner does not serve it
    // within `limit` seconds (given only where the owner may hang).
    std::optional<std::string> ReadClipboard(int limit = 0) {
        std::vector<std::string> argv = {"xclip", "-o", "-selection", "clipboard"};
        if (limit > 0) {
            argv.insert(argv.begin(), {"timeout", std::to_string(limit)});
        }
        ChildProgram xclip(argv, Environment(), true);
        std::string text = xclip.RestOfOutput();
        return xclip.Wait() == 0 ? std::optional(text) : std::nullopt;
    }

    std::unique_ptr<ChildProgram> StartBrevix(const std::string& mode = "--shorten-clipboard") {
        return std::make_unique<ChildProgram>(std::vector<std::string>{BREVIX_PROGRAM, mode},
                                              Environment(), false, "/dev/null", -1,
                                              ErrorFile().string());
    }
    // What the last brevix started wrote on standard error, line by line.
    std::vector<std::string> ErrorLines() const {
        std::ifstream file(ErrorFile());
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Whether the last brevix said exactly `line` on standard error (Qt may add lines of its
    // own, the platform's warnings).
    bool SaidOnStandardError(const std::string& line) const {
        const std::vector<std::string> lines = ErrorLines();
        return std::count(lines.begin(), lines.end(), line) == 1;
    }
    std::filesystem::path ErrorFile() const { return home_.path() / "stderr"; }

    // The history's entries, newest first.
    std::vector<history::HistoryEntry> History() const {
        const std::string path = (home_.path() / "data/brevix/history.sqlite").string();
        if (!std::filesystem::exists(path)) {
            return {};
        }
        std::string problem;
        const std::unique_ptr<history::HistoryStore> store =
            history::HistoryStore::Open(path, &problem, history::HistoryStore::kBusyWait,
                                        history::HistoryStore::Access::kReadOnly);
        EXPECT_TRUE(store) << problem;
        return store
                   ? store->Search("", 100, &problem).value_or(std::vector<history::HistoryEntry>())
                   : std::vector<history::HistoryEntry>();
    }

    static inline std::unique_ptr<Services> services_;
    TempDir home_;
    XServer x_;
    ChildProgram bus_{
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {}, true};
    std::string busAddress_;
    std::unique_ptr<ChildProgram> notices_;
};

// The part of a notification after its summary.
std::string Body(const std::string& notice) {
    return notice.substr(notice.find('\t') + 1);
}

TEST_F(ClipboardRun, ShortensTheAddressAndHoldsTheClipboardUntilAnotherProgramTakesIt) {
    // The window's defaults: is.gd, history kept.
    StartNotifications();
    const std::string longUrl = "https://a.example/long/path?q=剪贴板&x=1";
    PutOnClipboard("  " + longUrl + "\n");
    const std::unique_ptr<ChildProgram> brevix = StartBrevix();

    const std::optional<std::string> notice = NextNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->substr(0, notice->find('\t')), kShortened);
    const std::string shortAddress = Body(*notice);
    EXPECT_EQ(shortAddress.rfind("https://127.0.0.1:", 0), 0u) << shortAddress;
    EXPECT_EQ(ReadClipboard(), shortAddress) << "the short address, served by brevix";
    EXPECT_FALSE(brevix->Ended()) << "with no clipboard manager, the text goes with its owner";

    const std::vector<history::HistoryEntry> kept = History();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].service, "is.gd");
    EXPECT_EQ(kept[0].longUrl, longUrl);
    EXPECT_EQ(kept[0].shortUrl, shortAddress);

    PutOnClipboard("taken over");
    EXPECT_EQ(brevix->Wait(), 0);
}

TEST_F(ClipboardRun, ALineFromAChatGivesItsOneAddress) {
    StartNotifications();
    PutOnClipboard("看这个 https://a.example/chat，很好");
    const std::unique_ptr<ChildProgram> brevix = StartBrevix();
    const std::optional<std::string> notice = NextNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->substr(0, notice->find('\t')), kShortened) << *notice;
    const std::vector<history::HistoryEntry> kept = History();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].longUrl, "https://a.example/chat") << "the address that was sent";
    PutOnClipboard("taken over");
    EXPECT_EQ(brevix->Wait(), 0);
}

TEST_F(ClipboardRun, UsesTheChosenServiceAndKeepsNoHistoryWhenSwitchedOff) {
    StartNotifications();
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "history kept" : "history switched off");
        WriteSettings(std::string("[clipboard]\nservice=DA.GD\n[history]\nsave=") +
                      (keep ? "true" : "false") + "\n");
        PutOnClipboard("http://b.example/" + std::string(keep ? "kept" : "not-kept"));
        const std::unique_ptr<ChildProgram> brevix = StartBrevix();
        const std::optional<std::string> notice = NextNotice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(ReadClipboard(), Body(*notice)) << "da.gd's line break is no part of it";
        PutOnClipboard("taken over");
        EXPECT_EQ(brevix->Wait(), 0);
    }
    const std::vector<history::HistoryEntry> kept = History();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].service, "da.gd");
    EXPECT_EQ(kept[0].longUrl, "http://b.example/kept");
}

TEST_F(ClipboardRun, LeavesTheClipboardAloneWhenItHoldsNoAddressOrTheServiceFails) {
    StartNotifications();
    const struct {
        const char* what;
        std::optional<std::string> clipboard;  // nothing: nobody holds it
        std::string notice;
        int status;
    } cases[] = {
        {"nothing", std::nullopt, std::string(kNoAddress) + "\t", 2},
        {"plain text", "just some words", std::string(kNoAddress) + "\t", 2},
        {"two addresses", "http://a.example/ http://b.example/", std::string(kNoAddress) + "\t", 2},
        {"an address of another kind", "ftp://files.example/a", std::string(kNoAddress) + "\t", 2},
        {"a service that is down", "http://down.invalid/",
         std::string(kFailed) + "\t服务正在维护（Error: The service is down for maintenance）", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clipboard) {
            PutOnClipboard(*c.clipboard);
        }
        const std::unique_ptr<ChildProgram> brevix = StartBrevix();
        EXPECT_EQ(brevix->Wait(), c.status);
        EXPECT_EQ(NextNotice(), c.notice);
        EXPECT_EQ(ReadClipboard(), c.clipboard);
    }
    EXPECT_TRUE(History().empty());
}

TEST_F(ClipboardRun, WithoutANotificationServiceStandardErrorSaysEveryOutcome) {
    PutOnClipboard("no address here");
    EXPECT_EQ(StartBrevix()->Wait(), 2);
    EXPECT_TRUE(SaidOnStandardError(std::string(kNoAddress))) << ErrorLines().size();

    PutOnClipboard("http://down.invalid/");
    EXPECT_EQ(StartBrevix()->Wait(), 1);
    EXPECT_TRUE(SaidOnStandardError(
        std::string(kFailed) + "：服务正在维护（Error: The service is down for maintenance）"));

    PutOnClipboard("http://c.example/");
    const std::unique_ptr<ChildProgram> shortening = StartBrevix();
    std::optional<std::string> shortAddress;
    for (int i = 0; i < 600 && (!shortAddress || *shortAddress == "http://c.example/"); ++i) {
        usleep(100'000);  // until brevix holds the clipboard with the short address
        shortAddress = ReadClipboard();
    }
    ASSERT_TRUE(shortAddress);
    EXPECT_EQ(shortAddress->rfind("https://127.0.0.1:", 0), 0u) << *shortAddress;
    PutOnClipboard("taken over");
    EXPECT_EQ(shortening->Wait(), 0);
    EXPECT_TRUE(SaidOnStandardError(std::string(kShortened) + "：" + *shortAddress));
}

TEST_F(ClipboardRun, AServiceNameThatNamesNoServiceIsSaidByName) {
    WriteSettings("[clipboard]\nservice=isgd\n");
    PutOnClipboard("http://c.example/");
    EXPECT_EQ(StartBrevix()->Wait(), 1);
    EXPECT_TRUE(SaidOnStandardError(std::string(kFailed) + "：没有名为“isgd”的服务"));
    EXPECT_EQ(ReadClipboard(), "http://c.example/");

    StartNotifications();
    EXPECT_EQ(StartBrevix()->Wait(), 1);
    EXPECT_EQ(NextNotice(), std::string(kFailed) + "\t没有名为“isgd”的服务");
}

TEST_F(ClipboardRun, ExpandingPutsWhereTheShortAddressLeadsOnTheClipboard) {
    StartNotifications();
    // A long address whose server refuses at once: where the link leads is known all the same,
    // and nothing is asked beyond 127.0.0.1.
    const std::string longUrl = "http://127.0.0.1:1/page?q=1&r=2";
    PutOnClipboard(longUrl);
    const std::unique_ptr<ChildProgram> shortening = StartBrevix();
    const std::optional<std::string> made = NextNotice();
    ASSERT_TRUE(made);
    const std::string shortAddress = Body(*made);
    PutOnClipboard(shortAddress);
    EXPECT_EQ(shortening->Wait(), 0);

    const std::unique_ptr<ChildProgram> expanding = StartBrevix("--expand-clipboard");
    EXPECT_EQ(NextNotice(), "展开后的网址已复制到剪贴板\t" + longUrl);
    EXPECT_EQ(ReadClipboard(), longUrl);
    PutOnClipboard("taken over");
    EXPECT_EQ(expanding->Wait(), 0);
    EXPECT_EQ(History().size(), 1u) << "expanding keeps nothing";

    PutOnClipboard(shortAddress.substr(0, shortAddress.rfind('/') + 1) + "unknown");
    EXPECT_EQ(StartBrevix("--expand-clipboard")->Wait(), 1);
    EXPECT_EQ(NextNotice(), "短网址展开失败\t无法展开：HTTP 404");
}

// A session bus that takes the connection and never answers costs nothing: the short address
// is served and the program ends when another program takes the clipboard, as always.
TEST_F(ClipboardRun, ASilentSessionBusHoldsNothingUp) {
    const SilentBus silent(home_.path() / "bus");
    ASSERT_TRUE(silent.Started());
    busAddress_ = silent.Address();
    PutOnClipboard("http://silent.example/");
    const std::unique_ptr<ChildProgram> brevix = StartBrevix();
    std::optional<std::string> shortAddress;
    for (int i = 0; i < 600 && (!shortAddress || *shortAddress == "http://silent.example/"); ++i) {
        usleep(100'000);                   // until brevix serves the short address
        shortAddress = ReadClipboard(10);  // a brevix held up by the bus serves nothing
    }
    ASSERT_TRUE(shortAddress);
    EXPECT_EQ(shortAddress->rfind("https://127.0.0.1:", 0), 0u) << *shortAddress;
    PutOnClipboard("taken over");
    // The silent bus is the fixture that hangs: its own limit, far above the program's wait.
    EXPECT_EQ(brevix->WaitAtMost(std::chrono::seconds(30)), 0);
    EXPECT_TRUE(SaidOnStandardError(std::string(kShortened) + "：" + *shortAddress));
}

// The key pressed again while the clipboard holds the short address just made: said so, the
// clipboard left as it is and nothing kept as a long address.
TEST_F(ClipboardRun, AShortAddressOfAServiceIsNotShortenedAgain) {
    StartNotifications();
    PutOnClipboard("https://a.example/once");
    const std::unique_ptr<ChildProgram> first = StartBrevix();
    const std::optional<std::string> made = NextNotice();
    ASSERT_TRUE(made);
    const std::string shortAddress = Body(*made);
    PutOnClipboard(shortAddress);
    EXPECT_EQ(first->Wait(), 0);

    EXPECT_EQ(StartBrevix()->Wait(), 2);
    EXPECT_EQ(NextNotice(), std::string(kAlreadyShort) + "\t" + shortAddress);
    EXPECT_EQ(ReadClipboard(), shortAddress);
    const std::vector<history::HistoryEntry> kept = History();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].longUrl, "https://a.example/once");
}

}  // namespace
}  // namespace brevix::test
