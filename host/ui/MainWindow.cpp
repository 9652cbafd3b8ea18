#include "MainWindow.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include "AboutPage.h"
#include "BrevixVersion.h"
#include "GeneratePage.h"
#include "HistoryKeeper.h"
#include "HistoryPage.h"
#include "LinkVerifier.h"
#include "Opener.h"
#include "PluginPage.h"
#include "ProgramLook.h"
#include "QrDialog.h"
#include "ReportList.h"
#include "ResultMenu.h"
#include "SettingsPage.h"
#include "StatusLine.h"
#include "StatusTexts.h"
#include "UiFonts.h"
#include "WebAddress.h"
#include "WindowControls.h"

namespace brevix {

namespace {

const QRect kTabPlace{0, 0, 296, 372};
const QRect kStatusPlace{0, 351, 294, 20};
const QString kWelcome = QStringLiteral("欢迎使用 Brevix 短网址生成");
const QString kNoMatch = QStringLiteral("没有匹配的记录");

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      tabs_(new QTabWidget(this)),
      generate_(new GeneratePage(kTabPlace.size())),
      plugins_(new PluginPage(kTabPlace.size())),
      settings_(new SettingsPage(kTabPlace.size())),
      about_(new AboutPage(kTabPlace.size())),
      history_(new HistoryPage(kTabPlace.size())),
      statusBar_(new QStatusBar(this)),
      status_(new StatusLine(kWelcome)),
      menu_(new ResultMenu(this)),
      opener_(std::make_unique<DesktopOpener>()),
      verifier_(std::make_unique<LinkVerifier>()),
      historyKeeper_(std::make_unique<HistoryKeeper>(this, [this](const QString& problem) {
          ShowStatus(problem);
          emit historyProblem(problem);
      })) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Brevix v") + QString::fromUtf8(version::kDisplayVersion));
    // Dialogs made with the window as parent take its icon.
    setWindowIcon(ProgramIcon());
    setFont(WindowFont(kControlFontPixels));
    setFixedSize(kClientSize);

    tabs_->setObjectName(QStringLiteral("功能选择"));
    tabs_->setGeometry(kTabPlace);
    tabs_->tabBar()->setFont(WindowFont(kTabFontPixels));
    tabs_->addTab(generate_, QStringLiteral("生成"));
    tabs_->addTab(plugins_, QStringLiteral("插件"));
    tabs_->addTab(settings_, QStringLiteral("设定"));
    tabs_->addTab(about_, QStringLiteral("关于"));
    tabs_->addTab(history_, QStringLiteral("历史"));
    tabs_->setCurrentIndex(0);

    statusBar_->setObjectName(QStringLiteral("状态条"));
    statusBar_->setGeometry(kStatusPlace);
    statusBar_->setSizeGripEnabled(false);
    statusBar_->addWidget(status_, 1);

    connect(generate_, &GeneratePage::resultMenuRequested, this, &MainWindow::ShowResultMenu);
    connect(menu_, &ResultMenu::copyChosen, this, &MainWindow::CopyCurrentResult);
    connect(menu_, &ResultMenu::openChosen, this, &MainWindow::OpenCurrentResult);
    connect(menu_, &ResultMenu::copyAllChosen, this, &MainWindow::CopyAllResults);
    connect(menu_, &ResultMenu::qrChosen, this, &MainWindow::ShowCurrentResultQr);
    connect(menu_, &ResultMenu::verifyChosen, this, [this] {
        if (SelectedResultFailed()) {
            return;
        }
        const ReportList* results = generate_->Results();
        const int row = results->SelectedRow();
        VerifyLink(results->CellText(row, kResultColumnText).trimmed().toStdString(),
                   results->RowLongAddress(row).toStdString());
    });
    connect(settings_, &SettingsPage::alwaysOnTopClicked, this, &MainWindow::SetAlwaysOnTop);
    connect(settings_, &SettingsPage::directDeleteChanged, plugins_, &PluginPage::SetDeleteAllowed);
    connect(settings_, &SettingsPage::statusMessage, this, &MainWindow::ShowStatus);
    connect(settings_, &SettingsPage::statusWithdrawn, this, [this](const QString& text) {
        // Only while it is still the text shown: a later text stays.
        if (StatusText() == text) {
            ShowStatus(QString());
        }
    });
    connect(settings_, &SettingsPage::clearHistoryClicked, this, &MainWindow::ClearHistory);
    connect(history_, &HistoryPage::searchRequested, this, &MainWindow::SearchHistory);
    connect(history_, &HistoryPage::moreRequested, this, &MainWindow::ShowOlderHistory);
    connect(history_, &HistoryPage::copyChosen, this, [this] {
        if (const history::HistoryEntry* entry = history_->SelectedEntry()) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(entry->shortUrl));
            ShowStatus(QStringLiteral("网址已复制到剪辑板"));
        }
    });
    connect(history_, &HistoryPage::openChosen, this, [this] {
        if (const history::HistoryEntry* entry = history_->SelectedEntry()) {
            OpenIfWebAddress(QString::fromStdString(entry->shortUrl), true);
        }
    });
    connect(history_, &HistoryPage::qrChosen, this, [this] {
        if (const history::HistoryEntry* entry = history_->SelectedEntry()) {
            ShowQr(QString::fromStdString(entry->shortUrl));
        }
    });
    connect(history_, &HistoryPage::deleteChosen, this, &MainWindow::DeleteHistoryEntry);
    connect(history_, &HistoryPage::verifyChosen, this, [this] {
        if (const history::HistoryEntry* entry = history_->SelectedEntry()) {
            VerifyLink(entry->shortUrl, entry->longUrl);
        }
    });

    const UserSettings& settings = settings_->Values();
    SetAlwaysOnTop(settings.alwaysOnTop);
    plugins_->SetDeleteAllowed(settings.directDelete);
    if (settings_->ReadFailed()) {
        const std::string_view text = status::kSettingsUnreadable;
        ShowStatus(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    connect(about_, &AboutPage::linkClicked, this,
            [this](const QUrl& address) { OpenIfWebAddress(address.toString(), false); });
}

MainWindow::~MainWindow() {
    StopVerifying();
}

void MainWindow::StopVerifying() {
    verifier_->Stop();
}

void MainWindow::ShowStatus(const QString& text) {
    status_->setText(text);
}

QString MainWindow::StatusText() const {
    return status_->text();
}

void MainWindow::SetOpener(std::unique_ptr<Opener> opener) {
    if (opener != nullptr) {
        opener_ = std::move(opener);
    }
}

void MainWindow::SetAlwaysOnTop(bool onTop) {
    // Told to the window system directly: setWindowFlags() would hide and re-create the window.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle()) {
        window->setFlags(flags);
    }
}

bool MainWindow::SelectedResultFailed() const {
    const ReportList* results = generate_->Results();
    return results->CellMark(results->SelectedRow(), kResultColumnText) == RowMark::kFailed;
}

void MainWindow::CopyCurrentResult() {
    if (SelectedResultFailed()) {
        return;
    }
    const ReportList* results = generate_->Results();
    QGuiApplication::clipboard()->setText(
        results->CellText(results->SelectedRow(), kResultColumnText));
    ShowStatus(QStringLiteral("网址已复制到剪辑板"));
}

void MainWindow::CopyAllResults() {
    // A tab or line break inside a field becomes a blank, so each row stays one line of three
    // fields.
    const auto field = [](QString text) {
        for (QChar& character : text) {
            if (character == u'\t' || character == u'\n' || character == u'\r') {
                character = u' ';
            }
        }
        return text;
    };
    const ReportList* results = generate_->Results();
    QString lines;
    for (int row = 0; row < results->rowCount(); ++row) {
        lines += field(results->CellText(row, kResultColumnService)) + u'\t' +
                 field(results->RowLongAddress(row)) + u'\t' +
                 field(results->CellText(row, kResultColumnText)) + u'\n';
    }
    QGuiApplication::clipboard()->setText(lines);
    ShowStatus(QStringLiteral("全部网址已复制到剪辑板"));
}

void MainWindow::ShowCurrentResultQr() {
    if (SelectedResultFailed()) {
        return;
    }
    const ReportList* results = generate_->Results();
    ShowQr(results->CellText(results->SelectedRow(), kResultColumnText));
}

void MainWindow::ShowQr(const QString& address) {
    if (!WebAddressOf(address)) {
        return;
    }
    auto* dialog = new QrDialog(address.trimmed(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QrDialog::statusMessage, this, &MainWindow::ShowStatus);
    dialog->show();
}

void MainWindow::RecordShortAddress(const QString& service, const QString& longUrl,
                                    const QString& shortUrl, const QString& verdict) {
    if (settings_->Values().saveHistory) {
        historyKeeper_->Record(service, longUrl, shortUrl, verdict);
    }
}

void MainWindow::VerifyLink(const std::string& shortUrl, const std::string& longUrl) {
    ShowStatus(QStringLiteral("正在验证短网址…"));
    // On a worker: the window stays usable, and closing it ends the request (StopVerifying).
    const bool started = verifier_->Verify(shortUrl, longUrl, [this](const std::string& said) {
        QMetaObject::invokeMethod(
            this, [this, said] { ShowStatus(QString::fromStdString(said)); }, Qt::QueuedConnection);
    });
    if (!started) {
        ShowStatus(QStringLiteral("无法验证：无法启动线程"));
    }
}

void MainWindow::FlushHistory() {
    historyKeeper_->Flush();
}

void MainWindow::SearchHistory(const QString& text) {
    QString problem;
    const std::optional<std::vector<history::HistoryEntry>> entries =
        historyKeeper_->Search(text, problem);
    history_->Show(entries.value_or(std::vector<history::HistoryEntry>{}));
    // A page that is not full holds every match: only a full one needs counting.
    std::optional<int64_t> count;
    if (entries) {
        count = entries->size() < HistoryKeeper::kPageEntries
                    ? std::optional<int64_t>(static_cast<int64_t>(entries->size()))
                    : historyKeeper_->Count(text, problem);
    }
    history_->ShowCount(count);
    if (!problem.isEmpty()) {
        ShowStatus(problem);
    } else if (entries && entries->empty() && !text.isEmpty()) {
        ShowStatus(kNoMatch);
    } else if (StatusText() == kNoMatch) {
        // Said of an earlier search text.
        ShowStatus(QString());
    }
}

void MainWindow::ShowOlderHistory() {
    const std::optional<int64_t> oldest = history_->OldestShownId();
    if (!oldest) {
        return;
    }
    QString problem;
    const std::optional<std::vector<history::HistoryEntry>> entries =
        historyKeeper_->Search(history_->SearchBox()->text(), problem, oldest);
    if (entries) {
        history_->Append(*entries);
    }
    if (!problem.isEmpty()) {
        ShowStatus(problem);
    }
}

void MainWindow::DeleteHistoryEntry() {
    const history::HistoryEntry* entry = history_->SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    // Asked first, as for clearing the history: a record deleted is gone from the file that
    // brevix-cli shares, and no later step could put it back as it was.
    const int64_t id = entry->id;
    if (QMessageBox::question(this, windowTitle(), QStringLiteral("删除这条记录？"),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    QString problem;
    ShowHistoryChange(historyKeeper_->Remove(id, problem), problem);
}

void MainWindow::ClearHistory() {
    if (QMessageBox::question(this, windowTitle(), QStringLiteral("清除全部历史记录？"),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    historyKeeper_->Clear([this](const QString& status) {
        ShowStatus(status);
        SearchHistory(history_->SearchBox()->text());
    });
}

void MainWindow::ShowHistoryChange(const std::optional<QString>& outcome, const QString& problem) {
    if (!outcome) {
        // The history could not be opened: said once, and the page stays as it is.
        if (!problem.isEmpty()) {
            ShowStatus(problem);
        }
        return;
    }
    ShowStatus(*outcome);
    SearchHistory(history_->SearchBox()->text());
}

void MainWindow::OpenCurrentResult() {
    if (SelectedResultFailed()) {
        return;
    }
    const ReportList* results = generate_->Results();
    OpenIfWebAddress(results->CellText(results->SelectedRow(), kResultColumnText), true);
}

void MainWindow::OpenIfWebAddress(const QString& text, bool reportOutcome) {
    const std::optional<QUrl> address = WebAddressOf(text);
    if (!address) {
        if (reportOutcome) {
            ShowStatus(QStringLiteral("不是网址，未打开"));
        }
        return;
    }
    if (!reportOutcome) {
        opener_->OpenWebAddress(*address, [](bool) {});
        return;
    }
    // The opener's answer may come late (it ends when the browser has taken the address):
    // a failure is always said, a success only over the text that waits for it.
    const QString opening = QStringLiteral("正在打开浏览器…");
    ShowStatus(opening);
    opener_->OpenWebAddress(*address, [this, opening](bool opened) {
        if (!opened) {
            ShowStatus(QStringLiteral("无法打开浏览器"));
        } else if (StatusText() == opening) {
            ShowStatus(QStringLiteral("已打开短网址"));
        }
    });
}

void MainWindow::OpenFileReporting(const QString& path, const QString& failure) {
    opener_->OpenFile(path, [this, failure](bool opened) {
        if (!opened) {
            ShowStatus(failure);
        }
    });
}

void MainWindow::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect outer(QPoint(0, 0), kOuterSize);
    move(screen->availableGeometry().center() - outer.center());
}

void MainWindow::ShowResultMenu() {
    const ReportList* results = generate_->Results();
    const int row = results->SelectedRow();
    const bool failed = SelectedResultFailed();
    const bool webAddress =
        !failed && WebAddressOf(results->CellText(row, kResultColumnText)).has_value();
    menu_->SetCopyAndOpenOffered(!failed);
    menu_->SetQrOffered(webAddress);
    menu_->SetVerifyOffered(webAddress && !results->RowLongAddress(row).isEmpty());
    menu_->popup(QCursor::pos());
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    if (settings_->Values().autoLoad) {
        // Once the window is on screen, exactly as if the user had pressed "刷新".
        QTimer::singleShot(0, plugins_->RefreshButton(), &QPushButton::click);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Only keys that the focused control left alone arrive here.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace brevix
