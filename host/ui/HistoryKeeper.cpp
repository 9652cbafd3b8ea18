#include "HistoryKeeper.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <string>
#include <utility>

#include "HistoryStore.h"
#include "HistoryWriter.h"

namespace brevix {

namespace {}  // namespace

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
        std::string opening;
        const std::string path = history::DefaultHistoryPath();
        reader_ = history::HistoryStore::Open(path, &opening);
        if (!reader_) {
            // A history that cannot be written can still be shown and searched.
            std::string ignored;
            reader_ = history::HistoryStore::Open(path, &ignored, history::HistoryStore::kBusyWait,
                                                  history::HistoryStore::Access::kReadOnly);
        }
        if (!reader_ && !readProblemSaid_) {
            readProblemSaid_ = true;
            problem = QString::fromStdString(opening);
        }
    }
    return reader_.get();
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
    history::HistoryStore* store = Reader(problem);
    if (store == nullptr) {
        return std::nullopt;
    }
    std::string removing;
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
