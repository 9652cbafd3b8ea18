#pragma once

// Generation: shortens the long address(es) of 生成_长网址 through the listed
// plug-ins and fills 生成_结果列表.
//
// Runs may overlap (the button stays enabled); the newest run supersedes: once
// it has cleared the result list, an older run writes no further row and makes
// no further plug-in call. No lock is held across a plug-in call: an older run
// that waits on a plug-in that never answers does not hold up a newer one, and
// its late answer is dropped by the run check inside the step that would write
// its row.
//
// With "自定义线程" at N, up to N calls run at once: single mode writes each
// row as its call returns, batch mode keeps the rows in the order of the lines.

#include <atomic>
#include <cstdint>
#include <vector>

#include "HostWaits.h"
#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class Generation {
  public:
    explicit Generation(WindowControls& controls);

    // Click of 生成_生成按钮 (GUI thread): with no plug-in listed shows a status
    // text, otherwise starts a worker that runs GenerateShortUrls.
    void OnGenerateClicked();

    // One run: single mode (first line through every switched-on plug-in) or
    // batch mode (every line through the chosen plug-in). For a worker thread
    // only: it waits for control operations that the GUI thread carries out.
    void GenerateShortUrls();

    // The window is closing: the run under way makes no further call and writes nothing more,
    // and no run starts any more.
    void Stop();

  private:
    struct Target {
        Text service;  // the name written into the result row, as the list shows it
        ServiceEntry entry;
    };

    void RunSingle(uint64_t run, const Text& longUrl, const std::vector<Target>& targets,
                   int lanes);
    void RunBatch(uint64_t run, const Text& text, int lanes);
    bool IsLatest(uint64_t run) const { return !stopped_ && latestRun_.load() == run; }
    // The switched-on rows of the plug-in list; call inside a step.
    std::vector<Target> SwitchedOnTargets();
    // The plug-in chosen in the drop-down, through the item's row; call inside a step.
    bool ReadBatchTarget(Target& target);
    // One answer: the result row's text, and whether it is a short address.
    struct Answer {
        Text service;
        Text longUrl;
        Text shown;
        bool shortened = false;
    };
    // The plug-in's answer for one long address.
    static Answer Shorten(const Target& target, const Text& longUrl, int lane,
                          const WaitObserver& onWait = {});
    // Adds a result row, and keeps a short address in the history; call inside a step.
    void AddResultRow(const Answer& answer);

    WindowControls& controls_;
    std::atomic<uint64_t> latestRun_{0};
    std::atomic<bool> stopped_{false};
};

}  // namespace brevix
