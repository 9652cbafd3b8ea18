#include "CliProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "BrevixVersion.h"
#include "Charset.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliQr.h"
#include "CliServices.h"
#include "FsPath.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "LocalAddress.h"
#include "PluginHost.h"
#include "ProgramFolder.h"
#include "ServiceCall.h"
#include "StatusTexts.h"

namespace brevix::cli {
namespace {

// A LIMIT of -1: no limit.
constexpr int kEveryEntry = -1;

// False when the text did not reach the stream whole (a full disk, a closed descriptor).
bool Write(std::FILE* stream, const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

// A result that was not written is a result lost: said on standard error, and no success.
// (A reader that went away ends the program by SIGPIPE before this, as usual.)
int OutputFailed() {
    Write(stderr, "brevix-cli：结果无法写入标准输出\n");
    return kSomeFailed;
}

// A standard descriptor that the caller closed is taken by /dev/null, so that no file or
// socket the program opens later gets its number. Standard output then stays unwritable:
// what is written to it fails and is reported.
void HoldClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) < 0) {
            const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
            // open() takes the lowest free number: this one, as the ones below are open.
            if (open("/dev/null", flags) != fd) {
                std::_Exit(kSomeFailed);
            }
        }
    }
}

int UsageError(const std::string& message) {
    Write(stderr, "brevix-cli：" + message + "\n\n" + UsageText());
    return kUsageError;
}

// "done/total" on standard error while a batch runs, only when a person watches it there.
class Progress {
  public:
    explicit Progress(size_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
    ~Progress() { Clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Show() {
        if (shown_) {
            Write(stderr, "\r" + std::to_string(done_) + "/" + std::to_string(total_));
        }
    }
    // Before anything else is written to the terminal.
    void Clear() {
        if (shown_) {
            Write(stderr, "\r\033[K");
        }
    }
    void Step() { ++done_; }

  private:
    size_t done_ = 0;
    const size_t total_;
    const bool shown_;
};

// The folder to search (GBK): --plugins made absolute, or the window's folder.
std::optional<Text> ChosenFolder(const CliOptions& options) {
    if (!options.plugins) {
        return PluginFolder();
    }
    std::error_code error;
    std::string path = std::filesystem::absolute(*options.plugins, error).string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return error ? std::nullopt : FromFsPath(path);
}

// Every line of standard input that holds more than blanks, without the blanks around it.
std::vector<std::string> InputLines() {
    std::vector<std::string> lines;
    for (std::string line; std::getline(std::cin, line);) {
        const std::string_view address = TrimAsciiSpace(line);
        if (!address.empty()) {
            lines.emplace_back(address);
        }
    }
    return lines;
}

// The folder's problem when it cannot be listed, for the message; nothing when it can. An
// empty list would otherwise read as a folder without services.
std::optional<std::string> FolderProblem(const Text& folder) {
    const std::optional<std::string> fsPath = ToFsPath(folder);
    std::error_code error;
    if (!fsPath || !std::filesystem::is_directory(*fsPath, error)) {
        return "插件文件夹不存在：" + LocalToUtf8(folder);
    }
    const std::filesystem::directory_iterator entries(*fsPath, error);
    if (error) {
        return "插件文件夹无法读取：" + LocalToUtf8(folder);
    }
    return std::nullopt;
}

int ListOnStandardOutput(const std::vector<ServiceEntry>& services) {
    for (const ServiceEntry& service : services) {
        // A file that is no usable service reads as in the window's list.
        const std::string name =
            service.LoadFailed() ? std::string(status::kPluginLoadFailed) : ServiceName(service);
        if (!Write(stdout, OneField(name) + '\t' + OneField(ServiceVersion(service)) + '\t' +
                               OneField(service.fileName) + '\n')) {
            return OutputFailed();
        }
    }
    return kAllShortened;
}

// The QR code of one short address, as --qr asks. False when it was lost (and said so on
// standard error): standard output did not take it, or its picture could not be saved.
bool WriteQr(const CliOptions& options, std::string_view shortAddress) {
    if (!options.qrFolder) {
        if (!Write(stdout, QrTextOf(shortAddress))) {
            OutputFailed();
            return false;
        }
        return true;
    }
    const std::string failure = WriteQrPng(*options.qrFolder, shortAddress);
    if (!failure.empty()) {
        Write(stderr, "brevix-cli：" + failure + "\n");
    }
    return failure.empty();
}

// The history's entries that hold the search text, newest first, as result lines.
int ListHistory(const CliOptions& options) {
    const std::string path = history::DefaultHistoryPath();
    std::string problem = "历史记录无法打开：未设置 HOME 或 XDG_DATA_HOME";
    const std::unique_ptr<history::HistoryStore> store =
        path.empty() ? nullptr : history::HistoryStore::Open(path, &problem);
    const std::optional<std::vector<history::HistoryEntry>> entries =
        store ? store->Search(options.urls.empty() ? std::string() : options.urls.front(),
                              kEveryEntry, &problem)
              : std::nullopt;
    if (!entries) {
        Write(stderr, "brevix-cli：" + problem + "\n");
        return kSomeFailed;
    }
    for (const history::HistoryEntry& entry : *entries) {
        if (!Write(stdout, options.json
                               ? JsonResultLine(entry.service, entry.longUrl, entry.shortUrl, true)
                               : ResultLine(entry.service, entry.longUrl, entry.shortUrl, true))) {
            return OutputFailed();
        }
    }
    return kAllShortened;
}

// Keeps the run's short addresses in the history, unless --no-history; a history that cannot
// be kept is said once on standard error and costs nothing else.
std::unique_ptr<history::HistoryWriter> HistoryFor(const CliOptions& options) {
    const std::string path = history::DefaultHistoryPath();
    if (options.noHistory || path.empty()) {
        return nullptr;
    }
    return std::make_unique<history::HistoryWriter>(
        path, [](const std::string& problem) { Write(stderr, "brevix-cli：" + problem + "\n"); });
}

int Shorten(const CliOptions& options, const std::vector<ServiceEntry>& services) {
    const std::vector<std::string> urls = options.urls.empty() ? InputLines() : options.urls;
    const std::unique_ptr<history::HistoryWriter> history = HistoryFor(options);
    Progress progress(urls.size() * services.size());
    int status = kAllShortened;
    for (const std::string& url : urls) {
        // As the window does: what GBK cannot hold travels percent-encoded.
        const Text longUrl = ToLocalAddress(url);
        for (const ServiceEntry& service : services) {
            progress.Show();
            const ServiceAnswer answer =
                ShortenThrough(service.path, service.HasConfiguration(), longUrl);
            const std::string result = LocalToUtf8(answer.text);
            progress.Step();
            progress.Clear();
            const std::string name = ServiceName(service);
            if (!Write(stdout, options.json ? JsonResultLine(name, url, result, answer.shortened)
                                            : ResultLine(name, url, result, answer.shortened))) {
                return OutputFailed();
            }
            status = StatusAfterCall(status, answer.shortened);
            if (!answer.shortened) {
                continue;
            }
            if (history) {
                history->Post(
                    {0, std::time(nullptr), name, url, std::string(TrimAsciiSpace(result))});
            }
            if (options.qr && !WriteQr(options, TrimAsciiSpace(result))) {
                status = kSomeFailed;
            }
        }
    }
    return status;
}

}  // namespace

int RunCli(int argc, char** argv) {
    // No runner process outlives the program, whichever way it ends.
    struct RunnersEnd {
        ~RunnersEnd() { EndPluginRunners(); }
    } runnersEnd;
    HoldClosedStandardDescriptors();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.options) {
        return UsageError(parsed.error);
    }
    const CliOptions& options = *parsed.options;
    if (options.help) {
        return Write(stdout, UsageText()) ? kAllShortened : OutputFailed();
    }
    if (options.history) {
        return ListHistory(options);
    }
    if (options.version) {
        return Write(stdout, std::string("brevix-cli ") + version::kFileVersion + "\n")
                   ? kAllShortened
                   : OutputFailed();
    }
    const std::optional<Text> folder = ChosenFolder(options);
    if (!folder) {
        return UsageError("插件文件夹的名称无法使用：" + options.plugins.value_or(""));
    }
    if (const std::optional<std::string> problem = FolderProblem(*folder)) {
        Write(stderr, "brevix-cli：" + *problem + "\n");
        return kSomeFailed;
    }
    const std::vector<ServiceEntry> services = ListServices(*folder);
    if (options.list) {
        return ListOnStandardOutput(services);
    }
    const ServiceChoice choice = ChooseServices(services, options.services);
    if (choice.unknownName) {
        return UsageError("没有名为“" + *choice.unknownName +
                          "”的服务（brevix-cli --list 列出全部服务）");
    }
    if (choice.chosen.empty()) {
        // Nothing could be shortened: that is no success.
        Write(stderr, "brevix-cli：插件文件夹中没有服务：" + LocalToUtf8(*folder) + "\n");
        return kSomeFailed;
    }
    return Shorten(options, choice.chosen);
}

}  // namespace brevix::cli
