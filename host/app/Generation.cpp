#include "Generation.h"

#include <utility>

#include "AsciiText.h"
#include "Charset.h"
#include "ShownText.h"
#include "StatusTexts.h"
#include "TextSplit.h"
#include "Workers.h"

namespace brevix {

Generation::Generation(WindowControls& controls) : controls_(controls) {}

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
    stopped_ = true;
}

void Generation::GenerateShortUrls() {
    const uint64_t run = ++latestRun_;
    bool started = false;
    bool batch = false;
    int lanes = 1;
    bool copyWhenDone = false;
    Utf8Text text;
    std::vector<ShortenJob> jobs;
    controls_.RunAsOneStep([&] {
        if (!IsLatest(run)) {
            return;
        }
        controls_.ClearRows(Control::ResultList);
        batch = controls_.IsChecked(Control::BatchSwitch);
        if (batch && controls_.CurrentIndex(Control::BatchPlugin) == -1) {
            controls_.ShowStatus(StatusText(status::kChooseBatchPlugin));
            return;
        }
        const PageSettings settings = controls_.Settings();
        lanes = settings.threads;
        copyWhenDone = settings.copyWhenDone;
        text = controls_.LongAddressText(Control::LongUrlBox);
        // Single mode works on the list as it is now: a refresh meanwhile
        // cannot pair one row's path with another row's name.
        if (!batch) {
            jobs = SwitchedOnJobs(Utf8LineOf(text, 1));
        }
        started = true;
    });
    if (!started) {
        return;
    }
    if (batch) {
        RunBatch(run, text, lanes, copyWhenDone);
    } else {
        RunSingle(run, std::move(jobs), lanes, copyWhenDone);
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
}

ShorteningSession::Options Generation::SessionOptions(uint64_t run, int lanes) {
    ShorteningSession::Options options;
    options.lanes = lanes;
    // A superseded run's late answers are no result of the window's.
    options.keep = [this, run](const history::HistoryEntry& entry) {
        if (IsLatest(run)) {
            controls_.RecordShortAddress(entry.service, entry.longUrl, entry.shortUrl);
        }
    };
    return options;
}

void Generation::RunSingle(uint64_t run, std::vector<ShortenJob> jobs, int lanes,
                           bool copyWhenDone) {
    if (jobs.empty()) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                controls_.ShowStatus(StatusText(status::kAllSwitchedOff));
            }
        });
        return;
    }
    ShorteningSession::Options options = SessionOptions(run, lanes);
    options.order = ResultOrder::AsAnswered;
    options.servicesDistinct = true;
    ShorteningSession session(std::move(options));
    size_t next = 0;
    std::optional<Utf8Text> firstShort;  // the first short address to arrive
    session.Run(
        [&]() -> std::optional<ShortenJob> {
            if (!IsLatest(run) || next == jobs.size()) {
                return std::nullopt;
            }
            return std::move(jobs[next++]);
        },
        [&](const ShortenResult& result) {
            if (result.shortened && !firstShort) {
                firstShort = std::string(TrimAsciiSpace(result.text));
            }
            controls_.RunAsOneStep([&] {
                if (IsLatest(run)) {
                    AddResultRow(result);
                }
            });
            return true;
        });
    controls_.RunAsOneStep([&] {
        if (IsLatest(run)) {
            controls_.ShowStatus(StatusText(status::kAllGenerated));
            if (copyWhenDone && firstShort) {
                controls_.CopyToClipboard(*firstShort);
            }
        }
    });
}

void Generation::RunBatch(uint64_t run, const Utf8Text& text, int lanes, bool copyWhenDone) {
    const std::vector<Utf8Text> lines = SplitUtf8Lines(text);
    bool choiceTaken = false;  // a refresh or a switch took the choice away
    std::atomic<bool> waitShown = false;

    ShorteningSession::Options options = SessionOptions(run, lanes);
    // A service's rate limit holds the run up: the status line says for how long.
    options.onWait = [&](const HostWait& wait) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                controls_.ShowStatus(Utf8ToLocal(HostWaitText(wait)));
                waitShown = true;
            }
        });
    };
    ShorteningSession session(std::move(options));
    size_t next = 0;
    Utf8Text shortAddresses;  // one a line
    session.Run(
        [&]() -> std::optional<ShortenJob> {
            if (!IsLatest(run) || next == lines.size()) {
                return std::nullopt;
            }
            // The choice is read anew for every line, in one step with its row.
            std::optional<ShortenJob> job;
            controls_.RunAsOneStep([&] { job = BatchJob(lines[next]); });
            choiceTaken = !job;
            ++next;
            return job;
        },
        [&](const ShortenResult& result) {
            if (result.shortened) {
                // The results come in the order of the lines.
                shortAddresses += (shortAddresses.empty() ? "" : "\n");
                shortAddresses += TrimAsciiSpace(result.text);
            }
            controls_.RunAsOneStep([&] {
                if (IsLatest(run)) {
                    AddResultRow(result);
                }
            });
            // A superseded run ends by its source: stopping it would end the newer run's calls.
            return true;
        });
    controls_.RunAsOneStep([&] {
        if (!IsLatest(run)) {
            return;
        }
        if (copyWhenDone && !shortAddresses.empty()) {
            controls_.CopyToClipboard(shortAddresses);
        }
        if (choiceTaken) {
            controls_.ShowStatus(StatusText(status::kChooseBatchPlugin));
        } else if (waitShown) {
            controls_.ShowStatus({});
        }
    });
}

}  // namespace brevix
