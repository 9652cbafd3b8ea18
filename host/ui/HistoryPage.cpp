#include "HistoryPage.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include "ReportList.h"
#include "UiFonts.h"

namespace brevix {

QString ShortMadeTime(const QDateTime& made, const QDate& today) {
    return made.toString(made.date().year() == today.year() ? QStringLiteral("MM-dd HH:mm")
                                                            : QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString WholeMadeTime(const QDateTime& made) {
    return made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

HistoryPage::HistoryPage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      search_(Place(new QLineEdit, QStringLiteral("历史_搜索"), {6, 38, 204, 25})),
      count_(Place(new QLabel, QStringLiteral("历史_数量"), {214, 38, 76, 25})),
      entries_(Place(new ReportList({{QStringLiteral("接口"), 60},
                                     {QStringLiteral("短网址"), 120},
                                     {QStringLiteral("长网址"), 200},
                                     {QStringLiteral("时间"), 122}},
                                    ReportList::Selection::kKeptWithoutFocus),
                     QStringLiteral("历史_列表"), {6, 70, 284, 274})),
      menu_(new QMenu(this)) {
    search_->setPlaceholderText(QStringLiteral("搜索网址或接口"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(search_, &QLineEdit::textChanged, this, &HistoryPage::searchRequested);

    menu_->setObjectName(QStringLiteral("历史菜单"));
    // A pop-up is a window of its own and takes no font from its parent.
    menu_->setFont(WindowFont(kControlFontPixels));
    menu_->addAction(QStringLiteral("复制网址"), this, &HistoryPage::copyChosen);
    menu_->addAction(QStringLiteral("打开网址"), this, &HistoryPage::openChosen);
    menu_->addAction(QStringLiteral("二维码"), this, &HistoryPage::qrChosen);
    menu_->addAction(QStringLiteral("验证短网址"), this, &HistoryPage::verifyChosen);
    menu_->addAction(QStringLiteral("删除记录"), this, &HistoryPage::deleteChosen);
    connect(entries_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == entries_->verticalScrollBar()->maximum()) {
            emit moreRequested();
        }
    });
    entries_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(entries_, &ReportList::customContextMenuRequested, this, [this](const QPoint& at) {
        if (entries_->SelectedRow() != -1) {
            menu_->popup(entries_->viewport()->mapToGlobal(at));
        }
    });
}

void HistoryPage::Show(const std::vector<history::HistoryEntry>& entries) {
    shown_.clear();
    entries_->setRowCount(0);
    Append(entries);
}

void HistoryPage::ShowCount(std::optional<int64_t> count) {
    count_->setText(count ? QStringLiteral("共 %1 条").arg(*count) : QString());
}

void HistoryPage::Append(const std::vector<history::HistoryEntry>& entries) {
    shown_.insert(shown_.end(), entries.begin(), entries.end());
    const QDate today = QDate::currentDate();
    for (const history::HistoryEntry& entry : entries) {
        const int row = entries_->AppendRow();
        entries_->SetCellText(row, kColumnService, QString::fromStdString(entry.service));
        entries_->SetCellText(row, kColumnShort, QString::fromStdString(entry.shortUrl));
        entries_->SetCellNote(row, kColumnShort, QString::fromStdString(entry.verdict));
        entries_->SetCellText(row, kColumnLong, QString::fromStdString(entry.longUrl));
        const QDateTime made = QDateTime::fromSecsSinceEpoch(entry.madeAt);
        entries_->SetCellText(row, kColumnMade, ShortMadeTime(made, today));
        entries_->SetCellToolTip(row, kColumnMade, WholeMadeTime(made));
    }
}

std::optional<int64_t> HistoryPage::OldestShownId() const {
    return shown_.empty() ? std::nullopt : std::optional<int64_t>(shown_.back().id);
}

const history::HistoryEntry* HistoryPage::SelectedEntry() const {
    const int row = entries_->SelectedRow();
    return row >= 0 && static_cast<size_t>(row) < shown_.size() ? &shown_[static_cast<size_t>(row)]
                                                                : nullptr;
}

void HistoryPage::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // The clear button's icon is read from the style's files: not before anyone can type.
    search_->setClearButtonEnabled(true);
    emit searchRequested(search_->text());
}

}  // namespace brevix
