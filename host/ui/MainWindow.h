#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QStatusBar;
class QTabWidget;

namespace brevix {

class LinkVerifier;

class AboutPage;
class HistoryKeeper;
class GeneratePage;
class HistoryPage;
class Opener;
class PluginPage;
class ResultMenu;
class SettingsPage;
class StatusLine;

// The program's one window: the tab control with its four pages and the status line. It owns
// the handlers that only touch the window (result menu, always on top, About page, the settings
// that shape the window); generation and the plug-in list are wired to it from outside through
// its pages' signals. The settings are read when it is made: a settings file that cannot be
// read says so in the status line, and with "自动加载插件" the window presses "刷新" itself
// once it is first shown.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // The window's outer size, and the client area that holds the layout inside a frame of
    // 3 pixels at the sides and bottom and a 26-pixel title bar.
    static constexpr QSize kOuterSize{300, 400};
    static constexpr QSize kClientSize{294, 371};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QTabWidget* Tabs() const { return tabs_; }
    GeneratePage* GenerateTab() const { return generate_; }
    PluginPage* PluginTab() const { return plugins_; }
    SettingsPage* Settings() const { return settings_; }
    AboutPage* About() const { return about_; }
    HistoryPage* History() const { return history_; }
    ResultMenu* Menu() const { return menu_; }

    // Replaces the status line's text; GUI thread only.
    void ShowStatus(const QString& text);
    QString StatusText() const;

    // The browser and file opener; the desktop's by default.
    void SetOpener(std::unique_ptr<Opener> opener);
    Opener& GetOpener() const { return *opener_; }

    void SetAlwaysOnTop(bool onTop);

    // Opens a local file (a plug-in's configuration) with the desktop's opener; `failure` goes
    // to the status line when it cannot be opened, once the opener has said so.
    void OpenFileReporting(const QString& path, const QString& failure);

    // The result list's pop-up commands, on its selected row; on a failed row they do nothing
    // (the menu does not offer them).
    void CopyCurrentResult();
    void OpenCurrentResult();
    // Every row of the result list as "SERVICE<TAB>LONG<TAB>TEXT" lines.
    void CopyAllResults();
    // The QR code of the selected row's short address, in a dialog of its own.
    void ShowCurrentResultQr();

    // Keeps a short address just made in the history, unless "保存历史记录" is off. Written on
    // a thread of its own: the window never waits for the disk. A history that cannot be kept
    // is said once in the status line; the result is shown as always.
    void RecordShortAddress(const QString& service, const QString& longUrl, const QString& shortUrl,
                            const QString& verdict);
    // Waits until every short address recorded so far is written (tests).
    void FlushHistory();

    // Puts the window's outer frame in the middle of the primary screen.
    void CentreOnScreen();

    // The window is closing: a "验证短网址" under way ends at once and none starts any more.
    void StopVerifying();

  signals:
    // The history could not be kept (said once; shown in the status line as well).
    void historyProblem(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowResultMenu();
    // Whether the selected result row is a failure (its text is a message, no address).
    bool SelectedResultFailed() const;
    void OpenIfWebAddress(const QString& text, bool reportOutcome);
    void ShowQr(const QString& address);
    // The page "历史" and its menu.
    void SearchHistory(const QString& text);
    // The next page of the history's rows, below those shown.
    void ShowOlderHistory();
    void DeleteHistoryEntry();
    // Asks `shortUrl` where it leads and says so in the status line.
    void VerifyLink(const std::string& shortUrl, const std::string& longUrl);
    void ClearHistory();
    // After a removal: its outcome in the status line and the page searched again.
    void ShowHistoryChange(const std::optional<QString>& outcome, const QString& problem);

    QTabWidget* tabs_;
    GeneratePage* generate_;
    PluginPage* plugins_;
    SettingsPage* settings_;
    AboutPage* about_;
    HistoryPage* history_;
    QStatusBar* statusBar_;
    StatusLine* status_;
    ResultMenu* menu_;
    std::unique_ptr<Opener> opener_;
    std::unique_ptr<LinkVerifier> verifier_;
    bool shownOnce_ = false;
    // Last: its writer ends first, while everything its reports reach is still there.
    std::unique_ptr<HistoryKeeper> historyKeeper_;
};

}  // namespace brevix
