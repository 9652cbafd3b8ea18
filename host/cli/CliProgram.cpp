#include "CliProgram.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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
#include "FsPath.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "LongAddress.h"
#include "ResumeFile.h"
#include "ServiceChoice.h"
#include "ServiceContext.h"
#include "ServiceGist.h"
#include "ServiceListing.h"
#include "ServicePlaces.h"
#include "SettingsStore.h"
#include "ShorteningSession.h"
#include "StandardInput.h"
#include "StatusTexts.h"
#include "StopSignals.h"
#include "Utf8Sequence.h"

namespace brevix::cli {
namespace {

// A LIMIT of -1: no limit.
constexpr int kEveryEntry = -1;

// Jobs held per call under way: enough that a slow call does not idle the other workers
// while it holds up the output, few enough that a long input costs little memory.
constexpr size_t kJobsHeldPerCall = 8;

constexpr const char* kOutputLost = "brevix-cli：结果无法写入标准输出\n";

enum class WriteOutcome { Written, Failed, ReaderGone };

// Writes the whole text, with SIGPIPE held back on this thread: a reader that went away (a
// pipe into `head`) is a failed write to handle, so that everything made so far, the history
// above all, is kept before the program ends.
WriteOutcome WriteOut(std::FILE* stream, const std::string& text) {
    sigset_t pipe;
    sigset_t before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    errno = 0;
    const bool whole = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const bool written = std::fflush(stream) == 0 && whole;
    const bool readerGone = !written && errno == EPIPE;
    if (readerGone) {
        // The signal the write raised is taken here, before it is let through again.
        const timespec now{};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written ? WriteOutcome::Written
                   : (readerGone ? WriteOutcome::ReaderGone : WriteOutcome::Failed);
}

// False when the text did not reach the stream whole (a full disk, a closed descriptor, a
// reader gone).
bool Write(std::FILE* stream, const std::string& text) {
    return WriteOut(stream, text) == WriteOutcome::Written;
}

// A result that was not written is a result lost: said on standard error, and no success.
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
    Write(stderr, "brevix-cli：" + message + "\n用 --help 查看全部用法\n");
    return kUsageError;
}

// The folder to search (GBK): --plugins made absolute, or the window's folder.
std::optional<Text> ChosenFolder(const CliOptions& options) {
    if (!options.plugins) {
        return DefaultPluginFolder();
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

// The history's entries that hold the search text, newest first, as result lines written as
// they are read, many to a write. The history is only read: a file that cannot be written is
// listed all the same, and one that is not there yet holds nothing.
int ListHistory(const CliOptions& options) {
    constexpr size_t kLinesPerWrite = 64 * 1024;
    const std::string path = history::DefaultHistoryPath();
    std::error_code ignored;
    if (!path.empty() && !std::filesystem::exists(path, ignored)) {
        return kAllShortened;
    }
    std::string problem = "历史记录无法打开：未设置 HOME 或 XDG_DATA_HOME";
    const std::unique_ptr<history::HistoryStore> store =
        path.empty() ? nullptr
                     : history::HistoryStore::Open(path, &problem, history::HistoryStore::kBusyWait,
                                                   history::HistoryStore::Access::kReadOnly);
    std::string lines;
    WriteOutcome written = WriteOutcome::Written;
    const auto listEntry = [&](const history::HistoryEntry& entry) {
        lines += options.json ? JsonHistoryLine(entry.service, entry.longUrl, entry.shortUrl,
                                                entry.verdict, entry.madeAt)
                              : HistoryLine(entry.service, entry.longUrl, entry.shortUrl,
                                            entry.verdict, entry.madeAt);
        if (lines.size() >= kLinesPerWrite) {
            written = WriteOut(stdout, lines);
            lines.clear();
        }
        return written == WriteOutcome::Written;  // a reader gone ends the search
    };
    const std::string text = options.urls.empty() ? std::string() : options.urls.front();
    const bool read = store && store->Search(text, kEveryEntry, listEntry, &problem);
    if (written == WriteOutcome::Written && !lines.empty()) {
        written = WriteOut(stdout, lines);
    }
    // A reader that has read what it wanted (`| head`) ends the listing quietly, as it ends
    // the other modes.
    if (written == WriteOutcome::ReaderGone) {
        return 128 + SIGPIPE;
    }
    if (written == WriteOutcome::Failed) {
        return OutputFailed();
    }
    if (!read) {
        Write(stderr, "brevix-cli：" + problem + "\n");
        return kSomeFailed;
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

// Keeps the run's short addresses in the history, unless --no-history or "保存历史记录" is
// switched off in the window; a history that cannot be kept is said once on standard error
// and costs nothing else.
std::unique_ptr<history::HistoryWriter> HistoryFor(const CliOptions& options, Progress& progress) {
    const std::string path = history::DefaultHistoryPath();
    if (options.noHistory || options.expand || path.empty() || !HistoryIsKept()) {
        return nullptr;
    }
    return std::make_unique<history::HistoryWriter>(path, [&progress](const std::string& problem) {
        progress.Say("brevix-cli：" + problem + "\n");
    });
}

// A line or an argument as it goes to the services: the address to send, or why nothing is.
struct GivenAddress {
    Utf8Text address;
    std::optional<Utf8Text> refusal;
};

// A line of standard input longer than any address: skipped, not kept.
constexpr const char* kLineTooLong = "网址无效：行过长";

// The message for an argument that names a file of this machine: its name would otherwise
// go to a service, as no address at all.
std::string LocalFileRefusal(const std::string& argument) {
    return std::string(kInvalidAddress) + "：" + argument + " 是本地文件（读取文件请用 < " +
           argument + "）";
}

bool NamesLocalFile(const std::string& argument) {
    if (argument.empty() || IsShortAddress(argument)) {
        return false;
    }
    std::error_code ignored;
    const std::filesystem::path path(argument);
    return std::filesystem::exists(path, ignored) && !std::filesystem::is_directory(path, ignored);
}

// The jobs of a run: each address, read as it comes, through each chosen service in the
// services' order, but none for a pair the resume file has answered.
class JobsOfRun {
  public:
    JobsOfRun(const CliOptions& options, const std::vector<ServiceEntry>& services,
              const std::vector<Utf8Text>& names, const ResumeFile* resume, Progress& progress)
        : options_(options),
          services_(services),
          names_(names),
          resume_(resume),
          progress_(progress) {}

    std::optional<ShortenJob> Next() {
        if (options_.expand) {
            std::optional<GivenAddress> given = NextAddress();
            if (!given) {
                return std::nullopt;
            }
            ShortenJob job{std::move(given->address), {}, {}};
            job.kind = JobKind::kExpand;
            job.refusal = std::move(given->refusal);
            return job;
        }
        for (;;) {
            if (given_ && service_ < services_.size()) {
                const size_t service = service_++;
                if (resume_ && resume_->Answered(services_[service].fileName, names_[service],
                                                 given_->address)) {
                    continue;
                }
                ShortenJob job{given_->address, services_[service], names_[service]};
                job.promptAnswer = options_.promptAnswer;
                job.refusal = given_->refusal;
                return job;
            }
            given_ = NextAddress();
            service_ = 0;
            if (!given_) {
                return std::nullopt;
            }
        }
    }

    // Reading standard input stops at once.
    void Interrupt() { input_.Interrupt(); }

  private:
    // The next line or argument, judged before anything of it leaves the machine.
    std::optional<GivenAddress> NextAddress() {
        const bool fromArguments = !options_.urls.empty();
        std::optional<Utf8Text> text;
        if (!fromArguments) {
            std::optional<InputLine> line = input_.Next();
            if (line && line->tooLong) {
                return GivenAddress{std::move(line->text) + "…", Utf8Text(kLineTooLong)};
            }
            if (line) {
                text = std::move(line->text);
            }
        } else if (nextArgument_ < options_.urls.size()) {
            text = options_.urls[nextArgument_++];
        }
        if (!text) {
            return std::nullopt;
        }
        if (fromArguments && NamesLocalFile(*text)) {
            return GivenAddress{*text, LocalFileRefusal(*text)};
        }
        LineAddress line = AddressOfLine(*text);
        switch (line.use) {
            case LineUse::kRefused:
                return GivenAddress{std::move(*text), Utf8Text(kInvalidAddress)};
            case LineUse::kExtracted:
                progress_.Say("brevix-cli：“" + OneField(*text) + "”中只取网址：" + line.address +
                              "\n");
                return GivenAddress{std::move(line.address), std::nullopt};
            case LineUse::kAsGiven:
                break;
        }
        return GivenAddress{std::move(*text), std::nullopt};
    }

    const CliOptions& options_;
    const std::vector<ServiceEntry>& services_;
    const std::vector<Utf8Text>& names_;
    const ResumeFile* resume_;
    Progress& progress_;
    StandardInputLines input_;
    size_t nextArgument_ = 0;
    std::optional<GivenAddress> given_;
    size_t service_ = 0;
};

// Writes each result as the session hands it out, in the order of the jobs: on standard
// output, into the resume file and as a QR code. False once standard output takes no more.
class ResultWriter {
  public:
    ResultWriter(const CliOptions& options, ResumeFile* resume, Progress& progress)
        : options_(options), resume_(resume), progress_(progress) {}

    bool Write(const ShortenResult& result) {
        const std::string line = LineOf(result);
        progress_.BeforeOutput();
        if (const WriteOutcome written = WriteOut(stdout, line); written != WriteOutcome::Written) {
            readerGone_ = written == WriteOutcome::ReaderGone;
            if (!readerGone_) {
                progress_.Say(kOutputLost);
            }
            status_ = kSomeFailed;
            return false;
        }
        if (resume_ && !resume_->Append(result) && !resumeLost_) {
            // The results go on; only a later run would do them again.
            resumeLost_ = true;
            progress_.Say("brevix-cli：结果文件无法写入：" + *options_.resume + "\n");
            status_ = kSomeFailed;
        }
        status_ = StatusAfterCall(status_, result.shortened);
        if (result.shortened && options_.qr &&
            !WriteQr(options_, TrimAsciiSpace(result.text), progress_)) {
            status_ = kSomeFailed;
        }
        return true;
    }

    int Status() const { return status_; }
    // The reader of standard output went away (a pipe into `head`, say).
    bool ReaderGone() const { return readerGone_; }

  private:
    std::string LineOf(const ShortenResult& result) const {
        const ShortenJob& job = result.job;
        if (job.kind == JobKind::kExpand) {
            if (!options_.json) {
                return ExpandLine(job.longUrl, result.text);
            }
            std::vector<HopLine> hops;
            for (const LinkHopStep& hop : result.hops) {
                hops.push_back({hop.address, hop.status});
            }
            return JsonExpandLine(job.longUrl, result.text, result.shortened, hops);
        }
        const std::string verdict = result.check ? VerdictWord(*result.check) : std::string();
        if (options_.json) {
            return JsonResultLine(job.serviceName, job.longUrl, result.text, result.shortened,
                                  verdict, result.serviceSaid.value_or(std::string()));
        }
        // One line: the gist with the service's own words after it.
        const std::string text =
            result.serviceSaid ? GistWithWords({result.text, *result.serviceSaid}) : result.text;
        return ResultLine(
            job.serviceName, job.longUrl, text, result.shortened,
            options_.verify ? std::optional<std::string_view>(verdict) : std::nullopt);
    }

    const CliOptions& options_;
    ResumeFile* resume_;
    Progress& progress_;
    int status_ = kAllShortened;
    bool resumeLost_ = false;
    bool readerGone_ = false;
};

// For the length of a run, "无法限制对 HOST 的并发连接" (once per host, whichever process met
// it) goes to standard error out of the progress line's way.
int Shorten(ServiceContext& context, const CliOptions& options,
            const std::vector<ServiceEntry>& services) {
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
    std::vector<Utf8Text> names;
    for (const ServiceEntry& service : services) {
        // A file name that is no UTF-8 reads the same in both formats.
        names.push_back(WithReplacementCharacters(ServiceName(service)));
    }
    Progress progress(!options.quiet);
    // A person who started the program without an address would otherwise face a silent wait.
    if (options.urls.empty() && isatty(STDIN_FILENO) == 1) {
        progress.Say("每行一个网址，Ctrl-D 结束\n");
    }
    const std::unique_ptr<history::HistoryWriter> history = HistoryFor(options, progress);
    JobsOfRun jobs(options, services, names, resume.get(), progress);
    ResultWriter writer(options, resume.get(), progress);

    ShorteningSession::Options sessionOptions;
    sessionOptions.lanes = options.jobs;
    sessionOptions.jobsHeld = kJobsHeldPerCall * static_cast<size_t>(options.jobs);
    sessionOptions.readAhead = true;
    sessionOptions.verify = options.verify;
    sessionOptions.onUnlimitedHost = [&progress](const std::string& host) {
        progress.Say(UnlimitedHostNote(host) + "\n");
    };
    // Their first lane's runners come up while the first line is read.
    sessionOptions.startAhead = services;
    if (history) {
        sessionOptions.keep = [&history](const history::HistoryEntry& entry) {
            history->Post(entry);
        };
    }
    std::function<void()> showProgress;
    sessionOptions.onIdle = [&showProgress] { showProgress(); };
    ShorteningSession session(context, std::move(sessionOptions));
    showProgress = [&] {
        const SessionCounts counts = session.Counts();
        ProgressFigures figures;
        figures.done = counts.answered;
        figures.total = counts.known;
        figures.totalFinal = counts.sourceEnded;
        figures.failed = counts.failed;
        if (const std::vector<HostWait> waits = context.CurrentWaits(); !waits.empty()) {
            figures.waitHost = waits.front().host;
            figures.waitSeconds = waits.front().secondsLeft;
        }
        progress.Update(figures);
    };
    // Nothing more is read or started; the session ends the calls under way.
    const StopSignals signals([&] {
        session.Stop();
        jobs.Interrupt();
    });
    session.Run([&] { return jobs.Next(); },
                [&](const ShortenResult& result) {
                    showProgress();
                    if (!writer.Write(result)) {
                        jobs.Interrupt();
                        return false;
                    }
                    return true;
                });
    showProgress();
    // Stopped by a signal: the conventional status of a program it ended, 128 + its number.
    if (const int signal = signals.Caught(); signal != 0) {
        return 128 + signal;
    }
    if (writer.ReaderGone()) {
        return 128 + SIGPIPE;
    }
    return writer.Status();
}

}  // namespace

int RunCli(int argc, char** argv) {
    // Every call of the program is made on it; no runner process outlives it, whichever way
    // the program ends.
    ServiceContext context;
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
    if (options.expand) {
        return Shorten(context, options, {});  // no service is asked
    }
    const std::optional<Text> folder = ChosenFolder(options);
    if (!folder) {
        return UsageError("插件文件夹的名称无法使用：" + options.plugins.value_or(""));
    }
    if (const std::optional<std::string> problem = FolderProblem(*folder)) {
        Write(stderr, "brevix-cli：" + *problem + "\n");
        return kSomeFailed;
    }
    if (options.list) {
        // Listing is cancelled by nothing: it always ends.
        return ListOnStandardOutput(
            ListServices(context, *folder, options.jobs).value_or(std::vector<ServiceEntry>()));
    }
    const std::vector<ServiceEntry> services =
        ServicesToChooseFrom(context, *folder, options.services, options.jobs);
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
    return Shorten(context, options, choice.chosen);
}

}  // namespace brevix::cli
