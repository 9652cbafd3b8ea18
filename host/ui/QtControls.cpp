#include "QtControls.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "Charset.h"
#include "DesktopTrash.h"
#include "GuiThread.h"
#include "LocalAddress.h"
#include "MainWindow.h"
#include "Opener.h"
#include "ReportList.h"
#include "SettingsPage.h"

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

// Fills a drop-down with items that carry their list rows.
void FillItems(QComboBox& box, const std::vector<DropDownItem>& items, int current) {
    const QSignalBlocker quiet(box);
    box.clear();
    for (const DropDownItem& item : items) {
        box.addItem(FromLocal(item.text), item.row);
    }
    // A native drop-down selects nothing when items are added; Qt selects the first.
    box.setCurrentIndex(current >= 0 && current < box.count() ? current : -1);
}

}  // namespace

template <typename Result, typename Work>
Result QtControls::OnWindow(Result fallback, Work&& work) {
    if (closing_) {
        return fallback;
    }
    // Checked again on the window's thread: the step may have been queued before Detach.
    return RunOnThreadOf(&window_, [&] { return closing_ ? fallback : work(); });
}

template <typename Work>
void QtControls::OnWindow(Work&& work) {
    if (!closing_) {
        RunOnThreadOf(&window_, [&] {
            if (!closing_) {
                work();
            }
        });
    }
}

void QtControls::Detach() {
    closing_ = true;
}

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
    return OnWindow(Text(), [&]() -> Text {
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

Utf8Text QtControls::LongAddressText(Control edit) {
    return OnWindow(Utf8Text(), [&]() -> Utf8Text {
        const QPlainTextEdit* box = Find<QPlainTextEdit>(edit);
        if (box == nullptr) {
            return {};
        }
        QString text = box->toPlainText();
        text.replace(u'\n', QStringLiteral("\r\n"));
        return text.toStdString();
    });
}

bool QtControls::IsChecked(Control checkBox) {
    return OnWindow(false, [&] {
        const QCheckBox* box = Find<QCheckBox>(checkBox);
        return box != nullptr && box->isChecked();
    });
}

int QtControls::CurrentIndex(Control dropDown) {
    return OnWindow(-1, [&] {
        const QComboBox* box = Find<QComboBox>(dropDown);
        return box == nullptr ? -1 : box->currentIndex();
    });
}

Text QtControls::ItemText(Control dropDown, int index) {
    return OnWindow(Text(), [&]() -> Text {
        const QComboBox* box = Find<QComboBox>(dropDown);
        if (box == nullptr || index < 0 || index >= box->count()) {
            return {};
        }
        return ToLocal(box->itemText(index));
    });
}

int QtControls::RowCount(Control list) {
    return OnWindow(0, [&] {
        const ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? 0 : rows->rowCount();
    });
}

int QtControls::CurrentRow(Control list) {
    return OnWindow(-1, [&] {
        const ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? -1 : rows->SelectedRow();
    });
}

Text QtControls::CellText(Control list, int row, int column) {
    return OnWindow(Text(), [&]() -> Text {
        const ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? Text() : ToLocal(rows->CellText(row, column));
    });
}

void QtControls::ClearRows(Control list) {
    OnWindow([&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->setRowCount(0);
        }
    });
}

int QtControls::AddRow(Control list) {
    return OnWindow(-1, [&] {
        ReportList* rows = Find<ReportList>(list);
        return rows == nullptr ? -1 : rows->AppendRow();
    });
}

void QtControls::SetCellText(Control list, int row, int column, const Text& text) {
    OnWindow([&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->SetCellText(row, column, FromLocal(text));
        }
    });
}

void QtControls::SetCellNote(Control list, int row, int column, const Utf8Text& note) {
    OnWindow([&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->SetCellNote(row, column, QString::fromStdString(note));
        }
    });
}

void QtControls::SetCellMark(Control list, int row, int column, RowMark mark) {
    OnWindow([&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->SetCellMark(row, column, mark);
        }
    });
}

void QtControls::SetRowLongAddress(Control list, int row, const Utf8Text& longUrl) {
    OnWindow([&] {
        if (ReportList* rows = Find<ReportList>(list)) {
            rows->SetRowLongAddress(row, QString::fromStdString(longUrl));
        }
    });
}

bool QtControls::IsRowChecked(Control list, int row) {
    return OnWindow(false, [&] {
        const ReportList* rows = Find<ReportList>(list);
        return rows != nullptr && rows->IsRowChecked(row);
    });
}

int QtControls::ItemCount(Control dropDown) {
    return OnWindow(0, [&] {
        const QComboBox* box = Find<QComboBox>(dropDown);
        return box == nullptr ? 0 : box->count();
    });
}

int QtControls::ItemRow(Control dropDown, int index) {
    return OnWindow(-1, [&] {
        const QComboBox* box = Find<QComboBox>(dropDown);
        if (box == nullptr || index < 0 || index >= box->count()) {
            return -1;
        }
        bool isRow = false;
        const int row = box->itemData(index).toInt(&isRow);
        return isRow ? row : -1;
    });
}

void QtControls::ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows,
                                     const std::vector<bool>& switchedOn, Control dropDown,
                                     const std::vector<DropDownItem>& items) {
    OnWindow([&] {
        if (ReportList* table = Find<ReportList>(list)) {
            // The list's own signals would take the filling for the user's switching.
            const QSignalBlocker quiet(table);
            table->setRowCount(0);
            for (size_t index = 0; index < rows.size(); ++index) {
                const RowCells& cells = rows[index];
                const int row = table->AppendRow();
                const int filled = std::min(static_cast<int>(cells.size()), table->columnCount());
                for (int column = 0; column < filled; ++column) {
                    table->SetCellText(row, column, FromLocal(cells[static_cast<size_t>(column)]));
                }
                table->SetRowChecked(row, index >= switchedOn.size() || switchedOn[index]);
            }
        }
        if (QComboBox* box = Find<QComboBox>(dropDown)) {
            FillItems(*box, items, -1);
        }
    });
}

void QtControls::ReplaceItems(Control dropDown, const std::vector<DropDownItem>& items,
                              int current) {
    OnWindow([&] {
        if (QComboBox* box = Find<QComboBox>(dropDown)) {
            FillItems(*box, items, current);
        }
    });
}

void QtControls::SetEnabled(Control control, bool enabled) {
    OnWindow([&] {
        if (QWidget* widget = Find<QWidget>(control)) {
            widget->setEnabled(enabled);
        }
    });
}

void QtControls::ShowStatus(const Text& text) {
    OnWindow([&] { window_.ShowStatus(FromLocal(text)); });
}

void QtControls::RecordShortAddress(const Utf8Text& service, const Utf8Text& longUrl,
                                    const Utf8Text& shortUrl, const Utf8Text& verdict) {
    OnWindow([&] {
        window_.RecordShortAddress(QString::fromStdString(service), QString::fromStdString(longUrl),
                                   QString::fromStdString(shortUrl),
                                   QString::fromStdString(verdict));
    });
}

void QtControls::CopyToClipboard(const Utf8Text& text) {
    OnWindow([&] { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });
}

void QtControls::OpenWithAssociatedProgram(const Text& path, const Text& failure) {
    // A path that does not convert exactly would name another file: open nothing then.
    const std::optional<std::string> utf8 = ExactLocalToUtf8(path);
    OnWindow([&] {
        if (!utf8 || utf8->empty()) {
            window_.ShowStatus(FromLocal(failure));
            return;
        }
        window_.OpenFileReporting(QString::fromStdString(*utf8), FromLocal(failure));
    });
}

PageSettings QtControls::Settings() {
    return OnWindow(PageSettings(), [&] {
        const UserSettings& values = window_.Settings()->Values();
        PageSettings settings;
        settings.threads = values.customThreads ? values.threads : 1;
        settings.customFolder = values.customFolder;
        settings.copyWhenDone = values.copyWhenDone;
        settings.folder = Utf8ToLocal(values.folder);
        settings.verifyLinks = values.verifyLinks;
        for (const std::string& fileName : values.switchedOff) {
            settings.switchedOff.insert(Utf8ToLocal(fileName));
        }
        return settings;
    });
}

void QtControls::RememberPluginSwitch(const Text& fileName, bool on) {
    OnWindow([&] { window_.Settings()->SetPluginSwitch(FromLocal(fileName), on); });
}

bool QtControls::AskYesNo(const Text& question) {
    return OnWindow(false, [&] {
        return QMessageBox::question(&window_, window_.windowTitle(), FromLocal(question),
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    });
}

std::optional<Utf8Text> QtControls::AskForText(const Utf8Text& title, const Utf8Text& initial) {
    std::optional<Utf8Text> answer;  // stays empty when the window closes first
    OnWindow([&] {
        const QString shownTitle = QString::fromStdString(title);
        bool accepted = false;
        const QString text =
            QInputDialog::getText(&window_, shownTitle, shownTitle + QStringLiteral("："),
                                  QLineEdit::Normal, QString::fromStdString(initial), &accepted);
        if (accepted) {
            answer = text.toStdString();
        }
    });
    return answer;
}

bool QtControls::MoveToTrash(const Text& path) {
    // A path that does not convert exactly would name another file.
    const std::optional<std::string> utf8 = ExactLocalToUtf8(path);
    if (!utf8 || utf8->empty()) {
        return false;
    }
    return MoveFileToTrash(QString::fromStdString(*utf8));
}

void QtControls::RunAsOneStep(const std::function<void()>& step) {
    OnWindow([&] { step(); });
}

}  // namespace brevix
