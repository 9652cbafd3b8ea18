#include "HistoryKeeper.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <filesystem>
#include <string>
#include <utility>

#include "HistoryStore.h"
#include "HistoryWriter.h"

namespace brevix {

HistoryKeeper::HistoryKeeper(QObject* context, std::function<void(const QString&)> onWriteProblem)
    : context_(context), onWriteProblem_(std::move(onWriteProblem)) {}

HistoryKeeper::~HistoryKeeper() = default;

history::HistoryWriter& HistoryKeeper::Writer() {
    if (!writer_) {
        writer_ = std::make_unique<history::HistoryWriter>(
            history::DefaultHistoryPath(), [this](const std::string& problem) {
                // Said from the writer's thread; heard on the window's.
                QMetaObject::invokeMethod(
                    context_,
                    [this, text = QString::fromStdString(problem)] { onWriteProblem_(text); },
                    Qt::QueuedConnection);
            });
    }
    return *writer_;
}

void HistoryKeeper::Record(const QString& service, const QString& longUrl, const QString& shortUrl,
                           const QString& verdict) {
    Writer().Post({0, QDateTime::currentSecsSinceEpoch(), service.toStdString(),
                   longUrl.toStdString(), shortUrl.trimmed().toStdString(), verdict.toStdString()});
}

void HistoryKeeper::Flush() {
    if (writer_) {
        writer_->Flush();
    }
}

history::HistoryStore* HistoryKeeper::Reader(QString& problem) {
    if (!reader_) {
        // Only read: a history that cannot be written is shown and searched all the same.
        std::string opening;
        reader_ = history::HistoryStore::Open(history::DefaultHistoryPath(), &opening,
                                              history::HistoryStore::kBusyWait,
                                              history::HistoryStore::Access::kReadOnly);
        if (!reader_ && !readProblemSaid_) {
            readProblemSaid_ = true;
            problem = QString::fromStdString(opening);
        }
    }
    return reader_.get();
}

bool HistoryKeeper::NothingKeptYet() const {
    // The writer makes the file with the first entry; until then there is nothing to read.
    std::error_code ignored;
    const std::string path = history::DefaultHistoryPath();
    return !reader_ && !path.empty() && !std::filesystem::exists(path, ignored) &&
           !std::filesystem::is_symlink(path, ignored);
}

std::optional<std::vector<history::HistoryEntry>> HistoryKeeper::Search(
    const QString& text, QString& problem, std::optional<int64_t> olderThan) {
    history::HistoryStore* reader = Reader(problem);
    if (reader == nullptr) {
        return std::nullopt;
    }
    std::string searching;
    // Newest first: the newer entries, shown already, are passed over as they stream by.
    std::optional<std::vector<history::HistoryEntry>> entries(std::in_place);
    const bool read = reader->Search(
        text.toStdString(), -1,
        [&](const history::HistoryEntry& entry) {
            if (!olderThan || entry.id < *olderThan) {
                entries->push_back(entry);
            }
            return entries->size() < kPageEntries;
        },
        &searching);
    if (!read) {
        entries.reset();
        reader_.reset();  // opened afresh next time
        problem = QString::fromStdString(searching);
    }
    return entries;
}

std::optional<int64_t> HistoryKeeper::Count(const QString& text, QString& problem) {
    if (NothingKeptYet()) {
        return 0;
    }
    history::HistoryStore* reader = Reader(problem);
    if (reader == nullptr) {
        return std::nullopt;
    }
    std::string counting;
    std::optional<int64_t> count = reader->Count(text.toStdString(), &counting);
    if (!count) {
        reader_.reset();  // opened afresh next time
        problem = QString::fromStdString(counting);
    }
    return count;
}

std::optional<QString> HistoryKeeper::Remove(int64_t id, QString& problem) {
    // The one change made on the window's thread, through a store of its own that writes;
    // the page's reader only reads.
    std::string removing;
    const std::unique_ptr<history::HistoryStore> store =
        history::HistoryStore::Open(history::DefaultHistoryPath(), &removing);
    if (!store) {
        problem = QString::fromStdString(removing);
        return std::nullopt;
    }
    return store->Remove(id, &removing) ? QStringLiteral("记录已删除")
                                        : QString::fromStdString(removing);
}

void HistoryKeeper::Clear(std::function<void(const QString&)> done) {
    // On the writer's thread, after everything recorded before: a locked history holds up
    // the writer, never the window.
    Writer().Clear([this, done = std::move(done)](const std::string& problem) {
        const QString outcome =
            problem.empty() ? QStringLiteral("历史记录已清除") : QString::fromStdString(problem);
        QMetaObject::invokeMethod(
            context_, [done, outcome] { done(outcome); }, Qt::QueuedConnection);
    });
}

}  // namespace brevix
