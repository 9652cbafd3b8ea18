#pragma once

#include <QString>
#include <QTableWidget>
#include <vector>

#include "WindowControls.h"

namespace brevix {

struct ReportColumn {
    QString header;
    int width;
};

// A report-style list: a visible header that does not sort, grid lines, whole-row single
// selection, no editing, left-aligned text columns. Clicking below the last row leaves no row
// selected, as in a native list view.
class ReportList : public QTableWidget {
    Q_OBJECT
  public:
    enum class Selection { kHiddenWithoutFocus, kKeptWithoutFocus };

    ReportList(const std::vector<ReportColumn>& columns, Selection selection,
               QWidget* parent = nullptr);

    // The selected row, -1 when none.
    int SelectedRow() const;
    // The cell's text; empty for a row or column that does not exist.
    QString CellText(int row, int column) const;
    // The cell's whole text when the cell is too narrow to show it all, else empty: what the
    // cell's tooltip shows.
    QString CutCellText(int row, int column) const;
    // What a row's tooltip shows at a cell: the cell's own tooltip, else its whole text when
    // it is cut; then the row's long address when it has one. Empty when none of these.
    QString ToolTipAt(int row, int column) const;
    // Appends a row of empty cells and returns its index.
    int AppendRow();
    void SetCellText(int row, int column, const QString& text);
    // A tooltip of the cell's own, shown in place of its whole text.
    void SetCellToolTip(int row, int column, const QString& text);
    // A note the cell's tooltip shows under its text.
    void SetCellNote(int row, int column, const QString& note);

    // A mark beside the cell's text (RowMarkIcon); the text stays as it is.
    void SetCellMark(int row, int column, RowMark mark);
    // The cell's mark; kNone for a cell without one or that does not exist.
    RowMark CellMark(int row, int column) const;

    // The long address a row of results was made from; empty for a row without one.
    void SetRowLongAddress(int row, const QString& longUrl);
    QString RowLongAddress(int row) const;

    // Rows appended from now on get a check box in column 0, checked.
    void SetFirstColumnCheckable(bool checkable) { checkable_ = checkable; }
    // The check box of a row; false for a row without one.
    bool IsRowChecked(int row) const;
    void SetRowChecked(int row, bool checked);

  signals:
    // A left click anywhere in the list, on a row or below the last one.
    void leftClicked();

  protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool checkable_ = false;
};

}  // namespace brevix
