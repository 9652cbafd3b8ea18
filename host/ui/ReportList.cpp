/*
 * Builds a row-based table view on QTableWidget and keeps the extra facts of a row inside its
 * cells. Notes, marks and long addresses are stored under item data roles, so they need no list
 * kept in step with the rows. AppendRow has to come first: it creates the items, and the setters
 * do nothing for a cell without one. Tooltips are put together by ToolTipAt when the pointer rests
 * on a cell, so they follow the current text and column width. The mouse handlers let the base
 * class act first and then adjust or report the result.
 */
#include "ReportList.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include "RowMarkIcon.h"

namespace brevix {

namespace {

constexpr int kRowHeight = 18;
// Where a row keeps its long address: beside the text of its first cell.
constexpr int kLongAddressRole = Qt::UserRole + 1;
// Where a cell keeps its note.
constexpr int kNoteRole = Qt::UserRole + 2;
// Where a cell keeps its mark, beside the icon that shows it.
constexpr int kMarkRole = Qt::UserRole + 3;

}  // namespace

ReportList::ReportList(const std::vector<ReportColumn>& columns, Selection selection,
                       QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent) {
    setShowGrid(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The style's own minimum would otherwise widen a column whose requested width is smaller.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    QStringList labels;
    for (const ReportColumn& column : columns) {
        labels << column.header;
    }
    setHorizontalHeaderLabels(labels);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        header->resizeSection(i, columns[static_cast<size_t>(i)].width);
    }

    // Qt draws the selection of a view without focus in the palette's Inactive colours, so copying
    // the Active pair there keeps the row looking the same when focus goes elsewhere.
    if (selection == Selection::kKeptWithoutFocus) {
        QPalette colours = palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
        }
        setPalette(colours);
    } else {
        QPalette colours = palette();
        // Painted in the plain background and text colours, a selected row looks like the others
        // while the list has no focus. The selection itself stays, and SelectedRow still returns
        // it.
        colours.setColor(QPalette::Inactive, QPalette::Highlight,
                         colours.color(QPalette::Inactive, QPalette::Base));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         colours.color(QPalette::Inactive, QPalette::Text));
        setPalette(colours);
    }
}

// Single selection of whole rows leaves at most one entry here, so the first is the answer.
int ReportList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString ReportList::CellText(int row, int column) const {
    // item() gives null both for a position outside the table and for a cell that was never given
    // an item. The other accessors rely on the same test.
    const QTableWidgetItem* cell = item(row, column);
    return cell == nullptr ? QString() : cell->text();
}

QString ReportList::CutCellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr || cell->text().isEmpty()) {
        return {};
    }
    // The width the delegate would need for the whole cell (check box and margins included)
    // beside the width it has: anything less, and it draws the text cut with an ellipsis.
    const QModelIndex index = indexFromItem(cell);
    // The option carries the view's font and icon size, without which the size hint would be
    // measured for other settings than the ones the cell is painted with.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    // A cell that needs 130 pixels in a column of 100 gives its text; one that needs exactly 100
    // is not cut and gives an empty string.
    return needed > columnWidth(column) ? cell->text() : QString();
}

// Collects up to three parts in a fixed order: the cell's text or own tooltip, its note, and the
// long address of the row. Empty parts are skipped, so the joined text has no blank lines for
// them. The long address is read from column 0, so it appears whichever column the pointer is
// over.
QString ReportList::ToolTipAt(int row, int column) const {
    QStringList lines;
    const QTableWidgetItem* cell = item(row, column);
    const QString own = cell == nullptr ? QString() : cell->toolTip();
    const QString whole = own.isEmpty() ? CutCellText(row, column) : own;
    if (!whole.isEmpty()) {
        lines << whole;
    }
    const QString note = cell == nullptr ? QString() : cell->data(kNoteRole).toString();
    if (!note.isEmpty()) {
        lines << note;
    }
    const QString longUrl = RowLongAddress(row);
    if (!longUrl.isEmpty()) {
        lines << QStringLiteral("长网址：") + longUrl;
    }
    return lines.join(u'\n');
}

void ReportList::SetCellNote(int row, int column, const QString& note) {
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setData(kNoteRole, note);
    }
}

void ReportList::SetCellMark(int row, int column, RowMark mark) {
    if (QTableWidgetItem* cell = item(row, column)) {
        // The mark is stored as a number because it cannot be read back from the icon; CellMark
        // depends on this value.
        cell->setData(kMarkRole, static_cast<int>(mark));
        cell->setIcon(RowMarkIcon(mark));
    }
}

RowMark ReportList::CellMark(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    const QVariant mark = cell == nullptr ? QVariant() : cell->data(kMarkRole);
    // A cell that was never marked has no data under this role, and the invalid QVariant tells it
    // apart from a stored zero.
    return mark.isValid() ? static_cast<RowMark>(mark.toInt()) : RowMark::kNone;
}

void ReportList::SetRowLongAddress(int row, const QString& longUrl) {
    if (QTableWidgetItem* cell = item(row, 0)) {
        cell->setData(kLongAddressRole, longUrl);
    }
}

QString ReportList::RowLongAddress(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    return cell == nullptr ? QString() : cell->data(kLongAddressRole).toString();
}

// Fills every column with an item, because insertRow alone leaves the cells null and the setters
// would then skip them. The return value is the row count before the insertion: with 3 rows
// present, the new one is row 3.
int ReportList::AppendRow() {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column) {
        auto* cell = new QTableWidgetItem();
        if (column == 0 && checkable_) {
            cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
            // A view draws a check box once the item holds a check state, so rows appended while
            // checkable_ is false show none.
            cell->setCheckState(Qt::Checked);
        }
        // The table takes ownership of the item.
        setItem(row, column, cell);
    }
    return row;
}

bool ReportList::IsRowChecked(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    // A cell that was never given a check state reads as unchecked, so a row without a box comes
    // out false.
    return cell != nullptr && (cell->flags() & Qt::ItemIsUserCheckable) &&
           cell->checkState() == Qt::Checked;
}

void ReportList::SetRowChecked(int row, bool checked) {
    QTableWidgetItem* cell = item(row, 0);
    if (cell != nullptr && (cell->flags() & Qt::ItemIsUserCheckable)) {
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void ReportList::SetCellText(int row, int column, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (cell != nullptr) {
        cell->setText(text);
    }
}

void ReportList::SetCellToolTip(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setToolTip(text);
    }
}

// Answers tooltip requests itself, since the default handling would show nothing but the cell's
// own tooltip. Other events go on to the base class.
bool ReportList::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTableWidget::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? ToolTipAt(index.row(), index.column()) : QString();
    if (tip.isEmpty()) {
        // Removes a tip still showing from the cell the pointer was over before.
        QToolTip::hideText();
        event->ignore();
    } else {
        // The cell's rectangle lets Qt hide the tip as soon as the pointer leaves that cell.
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    }
    return true;
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    QTableWidget::mousePressEvent(event);
    // Runs after the base class has dealt with the press. Clearing the current index as well as
    // the selection keeps the old row from staying current for the keyboard.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

// The selection was already settled by the press, so a slot on leftClicked that calls SelectedRow
// gets the row just clicked, or -1 for the empty area.
void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit leftClicked();
    }
}

}  // namespace brevix
