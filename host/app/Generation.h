#pragma once

// Generation: shortens the long address(es) of 生成_长网址 through the listed
// plug-ins and fills 生成_结果列表.
//
// Runs may overlap (the button stays enabled); the newest run supersedes:
// once it has cleared the result list, an older run writes no further row and
// makes no further plug-in call. Each call reads the cells it needs from one
// plug-in list row in one step, so a refresh in the middle cannot pair one
// row's path with another row's flag.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class Generation {
  public:
    explicit Generation(WindowControls& controls);

    // Click of 生成_生成按钮 (GUI thread): with no plug-in listed shows a status
    // text, otherwise starts a worker that runs GenerateShortUrls.
    void OnGenerateClicked();

    // One run: single mode (first line through every plug-in) or batch mode
    // (every line through the chosen plug-in). For a worker thread only: it
    // waits for control operations that the GUI thread carries out.
    void GenerateShortUrls();

  private:
    struct Target {
        Text service;     // the name written into the result row
        Text deploy;      // column "配置"; only "true" passes the configuration file
        Text pluginPath;  // column "路径"
    };

    void RunSingle(uint64_t run, const Text& longUrl);
    void RunBatch(uint64_t run, const Text& text);
    bool IsLatest(uint64_t run) const { return latestRun_.load() == run; }
    // Calls the plug-in and writes the result row; the caller holds stepMutex_.
    void ShortenInto(const Target& target, const Text& longUrl);

    WindowControls& controls_;
    std::atomic<uint64_t> latestRun_{0};
    // Held by a run from its superseded-check through its call and its row, so
    // a newer run clears the list only between two such steps. Only worker
    // threads take it.
    std::mutex stepMutex_;
};

}  // namespace brevix
