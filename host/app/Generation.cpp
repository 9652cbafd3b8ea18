#include "Generation.h"

#include <string>
#include <utility>

#include "AsciiText.h"
#include "Charset.h"
#include "LongAddress.h"
#include "RunTexts.h"
#include "ServicePrompt.h"
#include "ShownText.h"
#include "StatusTexts.h"
#include "TextSplit.h"
#include "UnlimitedHostNotes.h"
#include "Workers.h"

namespace brevix {
namespace {

// The line's job as the line allows: refused, or with only the address it holds.
void ApplyLine(ShortenJob& job, const LineAddress& line) {
    if (line.use == LineUse::kRefused) {
        job.refusal = Utf8Text(kInvalidAddress);
    }
    job.longUrl = line.address;
}

// Lines of which only the web address was taken, said at the end of the run.
class TakenAddresses {
  public:
    void Note(size_t lineNumber, const LineAddress& line) {
        if (line.use != LineUse::kExtracted) {
            return;
        }
        if (count_++ == 0) {
            firstLine_ = lineNumber;
            firstAddress_ = line.address;
        }
    }

    // `status` (GBK) with "，第 N 行只取其中的网址：ADDRESS" after it (or how many lines).
    Text AddedTo(Text status) const {
        if (count_ == 0) {
            return status;
        }
        const std::string line = "第 " + std::to_string(firstLine_) + " 行";
        return status + Utf8ToLocal(count_ == 1 ? "，" + line + "只取其中的网址：" + firstAddress_
                                                : "，" + line + "等 " + std::to_string(count_) +
                                                      " 行只取其中的网址");
    }

  private:
    size_t count_ = 0;
    size_t firstLine_ = 0;
    Utf8Text firstAddress_;
};

}  // namespace

Generation::Generation(WindowControls& controls)
    : controls_(controls), unlimitedHosts_(std::make_unique<UnlimitedHostNotes>()) {}

Generation::~Generation() = default;

void Generation::OnGenerateClicked() {
    if (stopped_) {
        return;
    }
    if (controls_.RowCount(Control::PluginList) == 0) {
        controls_.ShowStatus(StatusText(status::kNoPluginsLoaded));
        return;
    }
    StartWorker([this] { GenerateShortUrls(); });
}

void Generation::Stop() {
    std::shared_ptr<ServiceContext> current;
    {
        const std::lock_guard lock(runGuard_);
        stopped_ = true;
        current = currentRun_;
    }
    if (current) {
        current->Stop();
    }
}

std::vector<HostWait> Generation::CurrentWaits() {
    std::shared_ptr<ServiceContext> current;
    {
        const std::lock_guard lock(runGuard_);
        current = currentRun_;
    }
    return current ? current->CurrentWaits() : std::vector<HostWait>();
}

std::shared_ptr<ServiceContext> Generation::TakeOver(uint64_t run) {
    auto services = std::make_shared<ServiceContext>();
    std::shared_ptr<ServiceContext> superseded;
    {
        const std::lock_guard lock(runGuard_);
        if (!IsLatest(run)) {
            return nullptr;
        }
        superseded = std::exchange(currentRun_, services);
    }
    // Its own runners and waits only: the newer run's calls are made on `services`.
    if (superseded) {
        superseded->Stop();
    }
    return services;
}

void Generation::Finish(const std::shared_ptr<ServiceContext>& services) {
    const std::lock_guard lock(runGuard_);
    if (currentRun_ == services) {
        currentRun_.reset();
    }
}

void Generation::GenerateShortUrls() {
    const uint64_t run = ++latestRun_;
    const std::shared_ptr<ServiceContext> services = TakeOver(run);
    if (!services) {
        return;
    }
    // However the run ends, its context goes once nothing holds it.
    struct Finished {
        Generation& generation;
        const std::shared_ptr<ServiceContext>& services;
        ~Finished() { generation.Finish(services); }
    } finished{*this, services};
    bool started = false;
    bool batch = false;
    PageSettings settings;
    Utf8Text text;
    std::vector<ShortenJob> jobs;
    LineAddress firstLine;             // single mode's line, as it is used
    std::vector<ServiceEntry> chosen;  // the services the run goes through
    controls_.RunAsOneStep([&] {
        if (!IsLatest(run)) {
            return;
        }
        batch = controls_.IsChecked(Control::BatchSwitch);
        if (batch && controls_.CurrentIndex(Control::BatchPlugin) == -1) {
            controls_.ClearRows(Control::ResultList);
            controls_.ShowStatus(StatusText(status::kChooseBatchPlugin));
            return;
        }
        settings = controls_.Settings();
        text = controls_.LongAddressText(Control::LongUrlBox);
        // Single mode works on the list as it is now: a refresh meanwhile
        // cannot pair one row's path with another row's name.
        if (!batch) {
            firstLine = AddressOfLine(Utf8LineOf(text, 1));
            jobs = SwitchedOnJobs(Utf8LineOf(text, 1));
            for (ShortenJob& job : jobs) {
                ApplyLine(job, firstLine);
                chosen.push_back(job.service);
            }
        } else if (std::optional<ShortenJob> job = BatchJob({})) {
            chosen.push_back(job->service);
        }
        started = true;
    });
    if (!started) {
        return;
    }
    // A description that cannot run without a text of the user's asks for it once; cancelled,
    // the run starts nothing.
    std::optional<Utf8Text> answer;
    if (const std::optional<ServicePrompt> prompt = FirstPromptOf(*services, chosen, true)) {
        answer = controls_.AskForText(prompt->title, prompt->defaultAnswer.value_or(Utf8Text()));
        if (!answer) {
            return;
        }
    }
    // Batch mode counts lines; single mode the switched-on plug-ins (none: nothing runs).
    const size_t total = batch ? SplitUtf8Lines(text).size() : jobs.size();
    controls_.RunAsOneStep([&] {
        started = IsLatest(run);
        if (started) {
            controls_.ClearRows(Control::ResultList);
            if (total > 0) {
                controls_.ShowStatus(ProgressText(0, total));
            }
        }
    });
    if (!started) {
        return;
    }
    for (ShortenJob& job : jobs) {
        job.promptAnswer = answer;
    }
    if (batch) {
        RunBatch(run, *services, text, settings, answer, chosen);
    } else {
        RunSingle(run, *services, std::move(jobs), settings, firstLine);
    }
}

std::vector<ShortenJob> Generation::SwitchedOnJobs(const Utf8Text& longUrl) {
    std::vector<ShortenJob> jobs;
    const int rowCount = controls_.RowCount(Control::PluginList);
    for (int row = 0; row < rowCount; ++row) {
        if (controls_.IsRowChecked(Control::PluginList, row)) {
            jobs.push_back(
                {longUrl, controls_.ServiceAt(row).value_or(ServiceEntry()),
                 LocalToUtf8(controls_.CellText(Control::PluginList, row, kPluginColumnApi))});
        }
    }
    return jobs;
}

std::optional<ShortenJob> Generation::BatchJob(const Utf8Text& longUrl) {
    const int index = controls_.CurrentIndex(Control::BatchPlugin);
    const int row = controls_.ItemRow(Control::BatchPlugin, index);
    if (index < 0 || row < 0 || row >= controls_.RowCount(Control::PluginList)) {
        return std::nullopt;
    }
    return ShortenJob{longUrl, controls_.ServiceAt(row).value_or(ServiceEntry()),
                      LocalToUtf8(controls_.ItemText(Control::BatchPlugin, index))};
}

void Generation::AddResultRow(const ShortenResult& result) {
    const int row = controls_.AddRow(Control::ResultList);
    controls_.SetCellText(Control::ResultList, row, kResultColumnService,
                          Utf8ToLocal(result.job.serviceName));
    controls_.SetCellText(Control::ResultList, row, kResultColumnText,
                          ShownText(Utf8ToLocal(result.text)));
    if (result.check && result.shortened) {
        controls_.SetCellNote(Control::ResultList, row, kResultColumnText,
                              VerdictWord(*result.check));
    }
    if (result.serviceSaid) {
        controls_.SetCellNote(Control::ResultList, row, kResultColumnText, *result.serviceSaid);
    }
    controls_.SetCellMark(Control::ResultList, row, kResultColumnText, MarkOf(result));
    controls_.SetRowLongAddress(Control::ResultList, row, result.job.longUrl);
}

ShorteningSession::Options Generation::SessionOptions(uint64_t run, const PageSettings& settings,
                                                      std::vector<ServiceEntry> startAhead) {
    ShorteningSession::Options options;
    options.lanes = settings.threads;
    options.verify = settings.verifyLinks;
    options.onUnlimitedHost = unlimitedHosts_->Listener();
    options.startAhead = std::move(startAhead);
    // A superseded run's late answers are no result of the window's.
    options.keep = [this, run](const history::HistoryEntry& entry) {
        if (IsLatest(run)) {
            controls_.RecordShortAddress(entry.service, entry.longUrl, entry.shortUrl,
                                         entry.verdict);
        }
    };
    return options;
}

void Generation::RunSingle(uint64_t run, ServiceContext& services, std::vector<ShortenJob> jobs,
                           const PageSettings& settings, const LineAddress& line) {
    if (jobs.empty()) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                controls_.ShowStatus(StatusText(status::kAllSwitchedOff));
            }
        });
        return;
    }
    std::vector<ServiceEntry> called;  // a refused line calls nothing
    for (const ShortenJob& job : jobs) {
        if (!job.refusal) {
            called.push_back(job.service);
        }
    }
    ShorteningSession::Options options = SessionOptions(run, settings, std::move(called));
    options.order = ResultOrder::AsAnswered;
    options.servicesDistinct = true;
    ShorteningSession session(services, std::move(options));
    const size_t total = jobs.size();
    TakenAddresses taken;
    taken.Note(1, line);
    size_t next = 0;
    size_t shortened = 0;  // rows written, by outcome
    size_t failed = 0;
    // What "生成后自动复制" takes: the first verified short address when links are verified,
    // else (or when none is) the first short address to arrive.
    std::optional<ShortenResult> firstShort;
    std::optional<ShortenResult> firstVerified;
    session.Run(
        [&]() -> std::optional<ShortenJob> {
            if (!IsLatest(run) || next == jobs.size()) {
                return std::nullopt;
            }
            return std::move(jobs[next++]);
        },
        [&](const ShortenResult& result) {
            if (result.shortened && !firstShort) {
                firstShort = result;
            }
            if (MarkOf(result) == RowMark::kVerified && !firstVerified) {
                firstVerified = result;
            }
            controls_.RunAsOneStep([&] {
                if (IsLatest(run)) {
                    AddResultRow(result);
                    ++(result.shortened ? shortened : failed);
                    controls_.ShowStatus(ProgressText(shortened + failed, total));
                }
            });
            return true;
        });
    controls_.RunAsOneStep([&] {
        if (!IsLatest(run)) {
            return;
        }
        Text done = SingleDoneText(shortened, failed);
        const std::optional<ShortenResult>& copied = firstVerified ? firstVerified : firstShort;
        if (settings.copyWhenDone && copied) {
            controls_.CopyToClipboard(std::string(TrimAsciiSpace(copied->text)));
            done += StatusText("，") + CopiedServiceText(copied->job.serviceName);
        }
        controls_.ShowStatus(unlimitedHosts_->AddedTo(taken.AddedTo(done)));
    });
}

void Generation::RunBatch(uint64_t run, ServiceContext& services, const Utf8Text& text,
                          const PageSettings& settings, const std::optional<Utf8Text>& promptAnswer,
                          const std::vector<ServiceEntry>& chosen) {
    const std::vector<Utf8Text> lines = SplitUtf8Lines(text);
    bool choiceTaken = false;  // a refresh or a switch took the choice away
    size_t shortened = 0;      // rows written, by outcome
    size_t failed = 0;

    ShorteningSession::Options options = SessionOptions(run, settings, chosen);
    // A service's rate limit holds the run up: the status line says for how long.
    options.onWait = [&](const HostWait& wait) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                controls_.ShowStatus(Utf8ToLocal(HostWaitText(wait)));
            }
        });
    };
    ShorteningSession session(services, std::move(options));
    size_t next = 0;
    // One line for each line answered, empty for a failure: the lines match the long ones.
    TakenAddresses taken;  // read on the lane that asks the source, at the end here
    Utf8Text shortAddresses;
    size_t answered = 0;
    session.Run(
        [&]() -> std::optional<ShortenJob> {
            if (!IsLatest(run) || next == lines.size()) {
                return std::nullopt;
            }
            // The choice is read anew for every line, in one step with its row.
            std::optional<ShortenJob> job;
            controls_.RunAsOneStep([&] { job = BatchJob(lines[next]); });
            choiceTaken = !job;
            if (job) {
                const LineAddress line = AddressOfLine(lines[next]);
                ApplyLine(*job, line);
                taken.Note(next + 1, line);
                job->promptAnswer = promptAnswer;
            }
            ++next;
            return job;
        },
        [&](const ShortenResult& result) {
            // The results come in the order of the lines.
            shortAddresses += (answered++ == 0 ? "" : "\n");
            if (result.shortened) {
                shortAddresses += TrimAsciiSpace(result.text);
            }
            controls_.RunAsOneStep([&] {
                if (IsLatest(run)) {
                    AddResultRow(result);
                    ++(result.shortened ? shortened : failed);
                    controls_.ShowStatus(ProgressText(shortened + failed, lines.size()));
                }
            });
            // A superseded run was stopped by the newer one; its source gives no further line.
            return true;
        });
    controls_.RunAsOneStep([&] {
        if (!IsLatest(run)) {
            return;
        }
        // The tally also replaces a rate limit's waiting text.
        Text done =
            choiceTaken ? StatusText(status::kChooseBatchPlugin) : BatchDoneText(shortened, failed);
        if (settings.copyWhenDone && shortened > 0) {
            controls_.CopyToClipboard(shortAddresses);
            done += StatusText("，") + CopiedLinesText(answered, failed);
        }
        controls_.ShowStatus(unlimitedHosts_->AddedTo(taken.AddedTo(done)));
    });
}

}  // namespace brevix
