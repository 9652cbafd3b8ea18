#pragma once

// Generation: shortens the long address(es) of 生成_长网址 through the listed
// plug-ins and fills 生成_结果列表, on the shortening session both front ends share.
//
// Runs may overlap (the button stays enabled); the newest run supersedes: as it
// starts, the older run is stopped (its calls end at once, even one inside a
// plug-in that hangs), writes no further row and makes no further plug-in call.
// Each run makes its calls on a ServiceContext of its own, so that stopping the
// older run leaves the newer one's calls alone. No lock is held across a plug-in
// call, and an answer that still arrives is dropped by the run check inside the
// step that would write its row.
//
// With "自定义线程" at N, up to N calls run at once: single mode writes each
// row as its call returns, batch mode keeps the rows in the order of the lines.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "LongAddress.h"
#include "ServiceContext.h"
#include "ShorteningSession.h"
#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class UnlimitedHostNotes;

class Generation {
  public:
    explicit Generation(WindowControls& controls);
    ~Generation();
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    // Click of 生成_生成按钮 (GUI thread): with no plug-in listed shows a status
    // text, otherwise starts a worker that runs GenerateShortUrls.
    void OnGenerateClicked();

    // One run: single mode (first line through every switched-on plug-in) or
    // batch mode (every line through the chosen plug-in). A line that cannot be an address
    // is refused before any call ("网址无效"); of a line of chat only its one web address
    // goes. When a chosen description needs a text of the user's ({prompt} without a
    // default), the user is asked once and the answer goes with every call; a cancelled
    // question starts nothing. For a
    // worker thread only: it waits for control operations that the GUI thread carries out.
    void GenerateShortUrls();

    // The window is closing: the run under way is stopped (its calls end at once) and writes
    // nothing more, and no run starts any more. Returns once its calls have ended.
    void Stop();

    // The hosts the run under way waits for now, the soonest to end first.
    std::vector<HostWait> CurrentWaits();

  private:
    // The status line counts the answers as they come and ends with the tally of failures. With
    // "生成后自动复制" the first verified short address (verification off or none verified: the
    // first to arrive) goes on the clipboard at the end, and the status line names its service.
    // `line` is the first line as it was used: the status line says when only its web address
    // was taken.
    void RunSingle(uint64_t run, ServiceContext& services, std::vector<ShortenJob> jobs,
                   const PageSettings& settings, const LineAddress& line);
    // Every line through the chosen plug-in, each job with `promptAnswer`; with "生成后自动复制"
    // one line for each line at the end, the short address or empty for a failure, so that
    // the copied lines match the long ones.
    void RunBatch(uint64_t run, ServiceContext& services, const Utf8Text& text,
                  const PageSettings& settings, const std::optional<Utf8Text>& promptAnswer,
                  const std::vector<ServiceEntry>& chosen);
    bool IsLatest(uint64_t run) const { return !stopped_ && latestRun_.load() == run; }
    // The session's options for a run of the window: its history, the run check, the notes,
    // and the services whose runners start ahead.
    ShorteningSession::Options SessionOptions(uint64_t run, const PageSettings& settings,
                                              std::vector<ServiceEntry> startAhead);
    // The context of run `run`, which supersedes the run under way: that one is stopped.
    // Nothing when a newer run started meanwhile or the window is closing.
    std::shared_ptr<ServiceContext> TakeOver(uint64_t run);
    // Run `services` has ended: its context goes with its runners, unless a newer run took over.
    void Finish(const std::shared_ptr<ServiceContext>& services);
    // One job for `longUrl` through each switched-on row of the plug-in list; call inside a
    // step.
    std::vector<ShortenJob> SwitchedOnJobs(const Utf8Text& longUrl);
    // `longUrl` through the plug-in chosen in the drop-down, through the item's row; nothing
    // when none is chosen. Call inside a step.
    std::optional<ShortenJob> BatchJob(const Utf8Text& longUrl);
    // Adds a result row; call inside a step.
    void AddResultRow(const ShortenResult& result);

    WindowControls& controls_;
    std::atomic<uint64_t> latestRun_{0};
    std::atomic<bool> stopped_{false};
    std::mutex runGuard_;
    std::shared_ptr<ServiceContext> currentRun_;  // guarded by runGuard_
    // Hosts whose requests ran without the limit: said at the end of the run.
    std::unique_ptr<UnlimitedHostNotes> unlimitedHosts_;
};

}  // namespace brevix
