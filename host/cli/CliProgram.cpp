#include "CliProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AsciiText.h"
#include "BrevixVersion.h"
#include "Charset.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliProgress.h"
#include "CliQr.h"
#include "CliServices.h"
#include "FsPath.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "HostWaits.h"
#include "JobWindow.h"
#include "LocalAddress.h"
#include "PluginHost.h"
#include "ProgramFolder.h"
#include "ResumeFile.h"
#include "ServiceCall.h"
#include "StandardInput.h"
#include "StatusTexts.h"
#include "StopSignals.h"

namespace brevix::cli {
namespace {

// A LIMIT of -1: no limit.
constexpr int kEveryEntry = -1;

// Jobs held per call under way: enough that a slow call does not idle the other workers
// while it holds up the output, few enough that a long input costs little memory.
constexpr size_t kJobsHeldPerCall = 8;
// How often the progress line is brought up to date while the output waits.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

constexpr const char* kOutputLost = "brevix-cli：结果无法写入标准输出\n";

// False when the text did not reach the stream whole (a full disk, a closed descriptor).
bool Write(std::FILE* stream, const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

// A result that was not written is a result lost: said on standard error, and no success.
// (A reader that went away ends the program by SIGPIPE before this, as usual.)
int OutputFailed() {
    Write(stderr, kOutputLost);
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

// The QR code of one short address, as --qr asks. False when it was lost (and said so on
// standard error): standard output did not take it, or its picture could not be saved.
bool WriteQr(const CliOptions& options, std::string_view shortAddress, Progress& progress) {
    if (!options.qrFolder) {
        progress.BeforeOutput();
        if (!Write(stdout, QrTextOf(shortAddress))) {
            progress.Say(kOutputLost);
            return false;
        }
        return true;
    }
    const std::string failure = WriteQrPng(*options.qrFolder, shortAddress);
    if (!failure.empty()) {
        progress.Say("brevix-cli：" + failure + "\n");
    }
    return failure.empty();
}

// Keeps the run's short addresses in the history, unless --no-history; a history that cannot
// be kept is said once on standard error and costs nothing else.
std::unique_ptr<history::HistoryWriter> HistoryFor(const CliOptions& options, Progress& progress) {
    const std::string path = history::DefaultHistoryPath();
    if (options.noHistory || path.empty()) {
        return nullptr;
    }
    return std::make_unique<history::HistoryWriter>(path, [&progress](const std::string& problem) {
        progress.Say("brevix-cli：" + problem + "\n");
    });
}

// Adds a job for each address and service, address by address in the services' order, but
// none for a pair the resume file has answered; then closes the window's input.
void AddJobs(JobWindow& window, const std::function<std::optional<std::string>()>& nextAddress,
             const std::vector<std::string>& names, const ResumeFile* resume) {
    while (const std::optional<std::string> url = nextAddress()) {
        for (size_t service = 0; service < names.size(); ++service) {
            if (resume && resume->Answered(names[service], *url)) {
                continue;
            }
            if (!window.Push({*url, service})) {
                return;  // stopped
            }
        }
    }
    window.CloseInput();
}

// One worker: its calls go to the runners of its own lane, so workers never wait on each other.
void AnswerJobs(JobWindow& window, const std::vector<ServiceEntry>& services, int lane) {
    while (const std::optional<JobWindow::Ticket> ticket = window.Take()) {
        const ServiceEntry& service = services[ticket->job.service];
        // As the window does: what GBK cannot hold travels percent-encoded.
        window.Finish(ticket->number, ShortenThrough(service.path, service.HasConfiguration(),
                                                     ToLocalAddress(ticket->job.url), lane));
    }
}

// Cuts the calls under way short: their runners end, and the rate-limit waits with them. A
// worker that started a call (and so a fresh runner) just after is ended on the next round.
void EndCallsUnderWay(JobWindow& window) {
    StopWaiting();
    while (window.CallsUnderWay() > 0) {
        EndPluginRunners();
        window.WaitForNoCalls(std::chrono::milliseconds(100));
    }
}

// Writes each answer as soon as it and every one before it are in: on standard output, into
// the resume file, the history and the QR codes. Returns the exit status so far once every
// job is written or the window was stopped; early when standard output takes no more.
int WriteInOrder(JobWindow& window, const CliOptions& options,
                 const std::vector<std::string>& names, ResumeFile* resume,
                 history::HistoryWriter* history, Progress& progress) {
    int status = kAllShortened;
    bool resumeLost = false;
    for (;;) {
        AnsweredJob done;
        const JobWindow::Next next = window.NextInOrder(kProgressEvery, done);
        const JobWindow::Counts counts = window.CountsNow();
        ProgressFigures figures;
        figures.done = counts.answered;
        figures.total = counts.known;
        figures.totalFinal = counts.inputClosed;
        figures.failed = counts.failed;
        progress.Update(figures);
        if (next == JobWindow::Next::Over) {
            return status;
        }
        if (next == JobWindow::Next::Pending) {
            continue;
        }
        const std::string& name = names[done.job.service];
        const std::string& url = done.job.url;
        const bool shortened = done.answer.shortened;
        const std::string result = LocalToUtf8(done.answer.text);
        const std::string line = options.json ? JsonResultLine(name, url, result, shortened)
                                              : ResultLine(name, url, result, shortened);
        progress.BeforeOutput();
        if (!Write(stdout, line)) {
            progress.Say(kOutputLost);
            return kSomeFailed;
        }
        if (resume && !resume->Append(line) && !resumeLost) {
            // The results go on; only a later run would do them again.
            resumeLost = true;
            progress.Say("brevix-cli：结果文件无法写入：" + *options.resume + "\n");
            status = kSomeFailed;
        }
        status = StatusAfterCall(status, shortened);
        if (!shortened) {
            continue;
        }
        const std::string shortAddress(TrimAsciiSpace(result));
        if (history) {
            history->Post({0, std::time(nullptr), name, url, shortAddress});
        }
        if (options.qr && !WriteQr(options, shortAddress, progress)) {
            status = kSomeFailed;
        }
    }
}

int Shorten(const CliOptions& options, const std::vector<ServiceEntry>& services) {
    // A resume file that cannot be kept stops the run before any call: its results would
    // be done again next time.
    std::unique_ptr<ResumeFile> resume;
    if (options.resume) {
        std::string problem;
        resume = ResumeFile::Open(*options.resume, options.json, problem);
        if (!resume) {
            Write(stderr, "brevix-cli：" + problem + "\n");
            return kSomeFailed;
        }
    }
    std::vector<std::string> names;
    for (const ServiceEntry& service : services) {
        names.push_back(ServiceName(service));
    }
    Progress progress(!options.quiet);
    const std::unique_ptr<history::HistoryWriter> history = HistoryFor(options, progress);
    JobWindow window(kJobsHeldPerCall * static_cast<size_t>(options.jobs));
    StandardInputLines input;
    size_t nextArgument = 0;
    const auto nextAddress = [&]() -> std::optional<std::string> {
        if (options.urls.empty()) {
            return input.Next();
        }
        if (nextArgument == options.urls.size()) {
            return std::nullopt;
        }
        return options.urls[nextArgument++];
    };
    // Nothing more is read or started; calls under way are ended by EndCallsUnderWay.
    const auto stop = [&window, &input] {
        window.Stop();
        input.Interrupt();
    };
    const StopSignals signals([&stop] {
        stop();
        StopWaiting();
    });
    int status = kAllShortened;
    {
        std::vector<std::jthread> workers;
        for (int lane = 0; lane < options.jobs; ++lane) {
            workers.emplace_back(AnswerJobs, std::ref(window), std::cref(services), lane);
        }
        const std::jthread feeder(AddJobs, std::ref(window), nextAddress, std::cref(names),
                                  resume.get());
        status = WriteInOrder(window, options, names, resume.get(), history.get(), progress);
        // However the writing ended, the threads have nothing left to do once stopped.
        stop();
        EndCallsUnderWay(window);
    }
    // Stopped by a signal: the conventional status of a program it ended, 128 + its number.
    if (const int signal = signals.Caught(); signal != 0) {
        return 128 + signal;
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
