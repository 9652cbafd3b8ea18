#include "Generation.h"

#include <optional>

#include "ServiceCall.h"
#include "StatusTexts.h"
#include "TextSearch.h"
#include "Workers.h"

namespace brevix {

Generation::Generation(WindowControls& controls) : controls_(controls) {}

void Generation::OnGenerateClicked() {
    if (controls_.RowCount(Control::PluginList) == 0) {
        controls_.ShowStatus(StatusText(status::kNoPluginsLoaded));
        return;
    }
    StartWorker([this] { GenerateShortUrls(); });
}

void Generation::GenerateShortUrls() {
    const uint64_t run = ++latestRun_;
    bool batch = false;
    Text text;
    {
        std::lock_guard step(stepMutex_);
        if (!IsLatest(run)) {
            return;
        }
        controls_.ClearRows(Control::ResultList);
        batch = controls_.IsChecked(Control::BatchSwitch);
        if (batch && controls_.CurrentIndex(Control::BatchPlugin) == -1) {
            controls_.ShowStatus(StatusText(status::kChooseBatchPlugin));
            return;
        }
        text = controls_.EditText(Control::LongUrlBox);
    }
    if (batch) {
        RunBatch(run, text);
    } else {
        RunSingle(run, LineOf(text, 1));
    }
}

void Generation::RunSingle(uint64_t run, const Text& longUrl) {
    const int rowCount = controls_.RowCount(Control::PluginList);
    for (int row = 0; row < rowCount; ++row) {
        std::lock_guard step(stepMutex_);
        if (!IsLatest(run)) {
            return;
        }
        std::optional<Target> target;
        controls_.RunAsOneStep([&] {
            // A refresh may have left fewer rows than were counted.
            if (row < controls_.RowCount(Control::PluginList)) {
                target = Target{controls_.CellText(Control::PluginList, row, kPluginColumnApi),
                                controls_.CellText(Control::PluginList, row, kPluginColumnDeploy),
                                controls_.CellText(Control::PluginList, row, kPluginColumnPath)};
            }
        });
        if (target) {
            ShortenInto(*target, longUrl);
        }
    }
    std::lock_guard step(stepMutex_);
    if (rowCount > 0 && IsLatest(run)) {
        controls_.ShowStatus(StatusText(status::kAllGenerated));
    }
}

void Generation::RunBatch(uint64_t run, const Text& text) {
    const TextList lines = SplitLines(text);
    for (const Text& line : lines) {
        std::lock_guard step(stepMutex_);
        if (!IsLatest(run)) {
            return;
        }
        // The choice is read anew for every line, as one step with its row.
        std::optional<Target> target;
        controls_.RunAsOneStep([&] {
            const int index = controls_.CurrentIndex(Control::BatchPlugin);
            if (index < 0 || index >= controls_.RowCount(Control::PluginList)) {
                return;
            }
            target = Target{controls_.ItemText(Control::BatchPlugin, index),
                            controls_.CellText(Control::PluginList, index, kPluginColumnDeploy),
                            controls_.CellText(Control::PluginList, index, kPluginColumnPath)};
        });
        if (!target) {
            // A refresh replaced the drop-down and with it the choice.
            controls_.ShowStatus(StatusText(status::kChooseBatchPlugin));
            return;
        }
        ShortenInto(*target, line);
    }
}

void Generation::ShortenInto(const Target& target, const Text& longUrl) {
    const Text answer = ShortenThrough(target.pluginPath, target.deploy == "true", longUrl).text;
    controls_.RunAsOneStep([&] {
        const int row = controls_.AddRow(Control::ResultList);
        controls_.SetCellText(Control::ResultList, row, kResultColumnService, target.service);
        controls_.SetCellText(Control::ResultList, row, kResultColumnText, answer);
    });
}

}  // namespace brevix
