#include "ReportList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>

namespace brevix {

namespace {

constexpr int kRowHeight = 18;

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

    if (selection == Selection::kKeptWithoutFocus) {
        QPalette colours = palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
        }
        setPalette(colours);
    } else {
        QPalette colours = palette();
        colours.setColor(QPalette::Inactive, QPalette::Highlight,
                         colours.color(QPalette::Inactive, QPalette::Base));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         colours.color(QPalette::Inactive, QPalette::Text));
        setPalette(colours);
    }
}

int ReportList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString ReportList::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell == nullptr ? QString() : cell->text();
}

int ReportList::AppendRow() {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column) {
        auto* cell = new QTableWidgetItem();
        if (column == 0 && checkable_) {
            cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
            cell->setCheckState(Qt::Checked);
        }
        setItem(row, column, cell);
    }
    return row;
}

bool ReportList::IsRowChecked(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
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

void ReportList::mousePressEvent(QMouseEvent* event) {
    QTableWidget::mousePressEvent(event);
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit leftClicked();
    }
}

}  // namespace brevix
