#include "QtControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <algorithm>

#include "Charset.h"
#include "GuiThread.h"
#include "LocalAddress.h"
#include "MainWindow.h"
#include "Opener.h"
#include "ReportList.h"

namespace brevix {

namespace {

constexpr Control kAllControls[] = {
    Control::LongUrlBox,     Control::BatchSwitch,     Control::BatchPlugin,
    Control::GenerateButton, Control::ResultList,      Control::RefreshButton,
    Control::DeleteButton,   Control::ConfigureButton, Control::PluginList,
};

QString FromLocal(const Text& text) {
    return QString::fromStdString(LocalToUtf8(text));
}

Text ToLocal(const QString& text) {
    return Utf8ToLocal(text.toStdString());
}

}  // namespace

QtControls::QtControls(MainWindow& window) : window_(window) {
    for (const Control control : kAllControls) {
        const std::string_view name = LayoutName(control);
        controls_[static_cast<size_t>(control)] = window.findChild<QWidget*>(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
}

template <typename Kind>
Kind* QtControls::Find(Control control) const {
    const auto slot = static_cast<size_t>(control);
    return slot < controls_.size() ? qobject_cast<Kind*>(controls_[slot]) : nullptr;
}

Text QtControls::EditText(Control edit) {
    return RunOnThreadOf(&window_, [&]() -> Text {
        const QPlainTextEdit* box = Find<QPlainTextEdit>(edit);
        if (box == nullptr) {
            return {};
        }
        // Lines are joined by CR LF, as the generation splits them; what GBK cannot hold is
        // kept percent-encoded.
        QString text = box->toPlainText();
        text.replace(u'\n', QStringLiteral("\r\n"));
        return ToLocalAddress(text.toStdString());
    });
}

bool QtControls::IsChecked(Control checkBox) {
    return RunOnThreadOf(&window_, [&] {
        const QCheckBox* box = Find<QCheckBox>(checkBox);
        return box != nullptr && box->isChecked();
    });
}

int QtControls::CurrentIndex(Control dropDown) {
    return RunOnThreadOf(&window_, [&] {
        const QComboBox* box = Find<QComboBox>(dropDown);
        return box == nullptr ? -1 : box->currentIndex();
    });
}

Text QtControls::ItemText(Control dropDown, int index) {
    return RunOnThreadOf(&window_, [&]() -> Text {
        const QComboBox* box = Find<QComboBox>(dropDown);
        if (box == nullptr || index < 0 || index >= box->count()) {
            return {};
        }
        return ToLocal(box->itemText(index));
    });
}

int QtControls::RowCount(Control list) {
    return RunOnThreadOf(&window_, [&] {
        const ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? 0 : rows->rowCount();
    });
}

int QtControls::CurrentRow(Control list) {
    return RunOnThreadOf(&window_, [&] {
        const ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? -1 : rows->SelectedRow();
    });
}

Text QtControls::CellText(Control list, int row, int column) {
    return RunOnThreadOf(&window_, [&]() -> Text {
        const ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? Text() : ToLocal(rows->CellText(row, column));
    });
}

void QtControls::ClearRows(Control list) {
    RunOnThreadOf(&window_, [&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->setRowCount(0);
        }
    });
}

int QtControls::AddRow(Control list) {
    return RunOnThreadOf(&window_, [&] {
        ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? -1 : rows->AppendRow();
    });
}

void QtControls::SetCellText(Control list, int row, int column, const Text& text) {
    RunOnThreadOf(&window_, [&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->SetCellText(row, column, FromLocal(text));
        }
    });
}

void QtControls::ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows,
                                     Control dropDown, const TextList& items) {
    RunOnThreadOf(&window_, [&] {
        if (ReportList* table = Find<ReportList>(list)) {
            table->setRowCount(0);
            for (const RowCells& cells : rows) {
                const int row = table->AppendRow();
                const int filled = std::min(static_cast<int>(cells.size()), table->columnCount());
                for (int column = 0; column < filled; ++column) {
                    table->SetCellText(row, column, FromLocal(cells[static_cast<size_t>(column)]));
                }
            }
        }
        if (QComboBox* box = Find<QComboBox>(dropDown)) {
            box->clear();
            for (const Text& item : items) {
                box->addItem(FromLocal(item));
            }
            // A native drop-down selects nothing when items are added; Qt selects the first.
            box->setCurrentIndex(-1);
        }
    });
}

void QtControls::SetEnabled(Control control, bool enabled) {
    RunOnThreadOf(&window_, [&] {
        if (QWidget* widget = Find<QWidget>(control)) {
            widget->setEnabled(enabled);
        }
    });
}

void QtControls::ShowStatus(const Text& text) {
    RunOnThreadOf(&window_, [&] { window_.ShowStatus(FromLocal(text)); });
}

void QtControls::OpenWithAssociatedProgram(const Text& path) {
    // A path that does not convert exactly would name another file: open nothing then.
    const std::optional<std::string> utf8 = ExactLocalToUtf8(path);
    if (!utf8 || utf8->empty()) {
        return;
    }
    RunOnThreadOf(&window_, [&] { window_.GetOpener().OpenFile(QString::fromStdString(*utf8)); });
}

void QtControls::RunAsOneStep(const std::function<void()>& step) {
    RunOnThreadOf(&window_, [&] { step(); });
}

}  // namespace brevix
