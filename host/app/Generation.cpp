#include "Generation.h"

#include <mutex>
#include <optional>

#include "Charset.h"
#include "Lanes.h"
#include "ServiceCall.h"
#include "ShownText.h"
#include "StatusTexts.h"
#include "TextSearch.h"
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
    Text text;
    std::vector<Target> targets;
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
        lanes = controls_.Settings().threads;
        text = controls_.EditText(Control::LongUrlBox);
        // Single mode works on the list as it is now: a refresh meanwhile
        // cannot pair one row's path with another row's name.
        if (!batch) {
            targets = SwitchedOnTargets();
        }
        started = true;
    });
    if (!started) {
        return;
    }
    if (batch) {
        RunBatch(run, text, lanes);
    } else {
        RunSingle(run, LineOf(text, 1), targets, lanes);
    }
}

std::vector<Generation::Target> Generation::SwitchedOnTargets() {
    std::vector<Target> targets;
    const int rowCount = controls_.RowCount(Control::PluginList);
    for (int row = 0; row < rowCount; ++row) {
        if (controls_.IsRowChecked(Control::PluginList, row)) {
            targets.push_back({controls_.CellText(Control::PluginList, row, kPluginColumnApi),
                               controls_.ServiceAt(row).value_or(ServiceEntry())});
        }
    }
    return targets;
}

bool Generation::ReadBatchTarget(Target& target) {
    const int index = controls_.CurrentIndex(Control::BatchPlugin);
    const int row = controls_.ItemRow(Control::BatchPlugin, index);
    if (index < 0 || row < 0 || row >= controls_.RowCount(Control::PluginList)) {
        return false;
    }
    target = {controls_.ItemText(Control::BatchPlugin, index),
              controls_.ServiceAt(row).value_or(ServiceEntry())};
    return true;
}

Generation::Answer Generation::Shorten(const Target& target, const Text& longUrl, int lane,
                                       const WaitObserver& onWait) {
    const ServiceEntry& entry = target.entry;
    const ServiceAnswer answer =
        ShortenThrough(entry.path, entry.HasConfiguration(), longUrl, lane, onWait);
    return {target.service, longUrl, ShownText(answer.text), answer.shortened};
}

void Generation::AddResultRow(const Answer& answer) {
    const int row = controls_.AddRow(Control::ResultList);
    controls_.SetCellText(Control::ResultList, row, kResultColumnService, answer.service);
    controls_.SetCellText(Control::ResultList, row, kResultColumnText, answer.shown);
    if (answer.shortened) {
        controls_.RecordShortAddress(answer.service, answer.longUrl, answer.shown);
    }
}

void Generation::RunSingle(uint64_t run, const Text& longUrl, const std::vector<Target>& targets,
                           int lanes) {
    if (targets.empty()) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                controls_.ShowStatus(StatusText(status::kAllSwitchedOff));
            }
        });
        return;
    }
    // Every plug-in is a library of its own, so each is called in its first
    // lane; the rows come in the order the answers do.
    RunOnLanes(targets.size(), lanes, [&](size_t index, int /*lane*/) {
        if (!IsLatest(run)) {
            return;
        }
        const Answer answer = Shorten(targets[index], longUrl, 0);
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                AddResultRow(answer);
            }
        });
    });
    controls_.RunAsOneStep([&] {
        if (IsLatest(run)) {
            controls_.ShowStatus(StatusText(status::kAllGenerated));
        }
    });
}

void Generation::RunBatch(uint64_t run, const Text& text, int lanes) {
    const TextList lines = SplitLines(text);
    // Shared by the lanes; never held across a plug-in call or while waiting
    // for a step (it is taken inside steps, so the other way round would
    // deadlock).
    std::mutex mutex;
    std::vector<std::optional<Answer>> answers(lines.size());
    size_t written = 0;
    size_t end = lines.size();  // the first line without a chosen plug-in
    bool stopReported = false;
    std::atomic<bool> waitShown = false;

    // A service's rate limit holds the run up: the status line says for how long.
    const WaitObserver showWait = [&](const HostWait& wait) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run)) {
                controls_.ShowStatus(Utf8ToLocal(HostWaitText(wait)));
                waitShown = true;
            }
        });
    };

    const auto writeReadyRows = [&] {
        if (!IsLatest(run)) {
            return;
        }
        std::lock_guard lock(mutex);
        for (; written < end && answers[written]; ++written) {
            AddResultRow(*answers[written]);
        }
        if (written == end && end < lines.size() && !stopReported) {
            // A refresh or a switch took the choice away: the run ends here.
            controls_.ShowStatus(StatusText(status::kChooseBatchPlugin));
            stopReported = true;
        }
    };

    RunOnLanes(lines.size(), lanes, [&](size_t index, int lane) {
        {
            std::lock_guard lock(mutex);
            if (!IsLatest(run) || index >= end) {
                return;
            }
        }
        // The choice is read anew for every line, in one step with its row.
        Target target;
        bool chosen = false;
        controls_.RunAsOneStep([&] { chosen = ReadBatchTarget(target); });
        if (chosen) {
            Answer answer = Shorten(target, lines[index], lane, showWait);
            std::lock_guard lock(mutex);
            answers[index] = std::move(answer);
        } else {
            std::lock_guard lock(mutex);
            end = std::min(end, index);
        }
        controls_.RunAsOneStep(writeReadyRows);
    });
    if (waitShown) {
        controls_.RunAsOneStep([&] {
            if (IsLatest(run) && !stopReported) {
                controls_.ShowStatus({});
            }
        });
    }
}

}  // namespace brevix
