#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QStatusBar;
class QTabWidget;

namespace brevix {

class AboutPage;
class GeneratePage;
class Opener;
class PluginPage;
class ResultMenu;
class SettingsPage;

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
    ResultMenu* Menu() const { return menu_; }

    // Replaces the status line's text; GUI thread only.
    void ShowStatus(const QString& text);
    QString StatusText() const;

    // The browser and file opener; the desktop's by default.
    void SetOpener(std::unique_ptr<Opener> opener);
    Opener& GetOpener() const { return *opener_; }

    void SetAlwaysOnTop(bool onTop);

    // The result list's pop-up commands, on its selected row.
    void CopyCurrentResult();
    void OpenCurrentResult();

    // Puts the window's outer frame in the middle of the primary screen.
    void CentreOnScreen();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowResultMenu();
    void OpenIfWebAddress(const QString& text, bool reportOutcome);

    QTabWidget* tabs_;
    GeneratePage* generate_;
    PluginPage* plugins_;
    SettingsPage* settings_;
    AboutPage* about_;
    QStatusBar* statusBar_;
    QLabel* status_;
    ResultMenu* menu_;
    std::unique_ptr<Opener> opener_;
    bool shownOnce_ = false;
};

}  // namespace brevix
