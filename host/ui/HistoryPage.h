#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "HistoryEntry.h"
#include "TabPage.h"

class QLabel;
class QLineEdit;
class QMenu;

namespace brevix {

class ReportList;

// A history entry's time as its row shows it: "12-15 18:27" within the year `today` falls in,
// "2025-12-15 18:27" otherwise.
QString ShortMadeTime(const QDateTime& made, const QDate& today);
// The whole time, seconds included, for the row's tooltip: "2025-12-15 18:27:05".
QString WholeMadeTime(const QDateTime& made);

// The page "历史": the short addresses made, newest first, narrowed by a search box (any
// part of the service, the long or the short address). Its menu copies, opens or shows the
// QR code of a row's short address, or deletes the row's entry. The page shows what it is
// given; the window reads and changes the history.
class HistoryPage : public TabPage {
    Q_OBJECT
  public:
    static constexpr int kColumnService = 0;
    static constexpr int kColumnShort = 1;
    static constexpr int kColumnLong = 2;
    static constexpr int kColumnMade = 3;

    explicit HistoryPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QLineEdit* SearchBox() const { return search_; }
    ReportList* Entries() const { return entries_; }
    QMenu* Menu() const { return menu_; }
    QLabel* CountLabel() const { return count_; }

    // Replaces the rows.
    void Show(const std::vector<history::HistoryEntry>& entries);
    // "共 N 条" beside the search box: the entries that match, on every page; empty when the
    // history could not be counted.
    void ShowCount(std::optional<int64_t> count);
    // Adds rows below the ones shown (the next, older page).
    void Append(const std::vector<history::HistoryEntry>& entries);
    // The oldest entry shown: the next page lies below it. Nothing when none is shown.
    std::optional<int64_t> OldestShownId() const;
    // The entry of the selected row, nothing when none is selected.
    const history::HistoryEntry* SelectedEntry() const;

  signals:
    // The search text changed, or the page came into view: the rows should be read again.
    void searchRequested(const QString& text);
    void copyChosen();
    void openChosen();
    void qrChosen();
    void deleteChosen();
    void verifyChosen();
    // The list was scrolled to its end: older entries may follow.
    void moreRequested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* search_;
    QLabel* count_;
    ReportList* entries_;
    QMenu* menu_;
    std::vector<history::HistoryEntry> shown_;
};

}  // namespace brevix
