#pragma once

// The window's history of short addresses: kept by a writer on a thread of its own, so that
// the window never waits for the disk, and read for the page "历史" through a store opened on
// first use, only for reading. Texts are UTF-8 inside QStrings; problems come back as status-line
// texts.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "HistoryEntry.h"

class QObject;

namespace brevix {

namespace history {
class HistoryStore;
class HistoryWriter;
}  // namespace history

class HistoryKeeper {
  public:
    // `onWriteProblem` hears, on the thread of `context`, that an address could not be kept.
    HistoryKeeper(QObject* context, std::function<void(const QString&)> onWriteProblem);
    ~HistoryKeeper();
    HistoryKeeper(const HistoryKeeper&) = delete;
    HistoryKeeper& operator=(const HistoryKeeper&) = delete;

    // Keeps one short address; returns at once.
    void Record(const QString& service, const QString& longUrl, const QString& shortUrl,
                const QString& verdict);
    // Waits until everything recorded so far is written.
    void Flush();

    // The page shows this many entries at first, and this many more each time it is scrolled
    // to its end.
    static constexpr size_t kPageEntries = 1000;

    // The entries that hold `text`, newest first, kPageEntries at most; with `olderThan`, only
    // those older than that entry (the next page). Nothing when the history cannot be read;
    // `problem` then says why, unless it was said before.
    std::optional<std::vector<history::HistoryEntry>> Search(
        const QString& text, QString& problem, std::optional<int64_t> olderThan = std::nullopt);
    // How many entries hold `text`, all pages together. Nothing when the history cannot be
    // read, as for Search.
    std::optional<int64_t> Count(const QString& text, QString& problem);
    // The status text after removing one entry. Nothing when the history cannot be opened
    // for writing; `problem` then says why.
    std::optional<QString> Remove(int64_t id, QString& problem);
    // Empties the history once everything recorded is written, and returns at once; `done`
    // hears the status text on the thread of `context`.
    void Clear(std::function<void(const QString& status)> done);

  private:
    history::HistoryWriter& Writer();
    // The reading store, opened on first use; nullptr when it cannot be (the first such
    // problem goes to `problem`).
    history::HistoryStore* Reader(QString& problem);
    // No history file yet, and none opened: an empty history, not a problem.
    bool NothingKeptYet() const;

    QObject* context_;
    std::function<void(const QString&)> onWriteProblem_;
    std::unique_ptr<history::HistoryStore> reader_;
    bool readProblemSaid_ = false;
    // Last: ended first, while everything its reports reach is still there.
    std::unique_ptr<history::HistoryWriter> writer_;
};

}  // namespace brevix
