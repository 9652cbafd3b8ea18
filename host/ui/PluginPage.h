#pragma once

#include "TabPage.h"

class QMenu;
class QPushButton;

namespace brevix {

class ReportList;

// The page "插件": refresh, the hidden load button, delete (shown only while deletion is
// allowed), configure, and the plug-in list with a switch (check box) in column 0 of each row.
class PluginPage : public TabPage {
    Q_OBJECT
  public:
    explicit PluginPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* ConfigureButton() const { return configure_; }
    QPushButton* DeleteButton() const { return delete_; }
    ReportList* PluginList() const { return plugins_; }
    QMenu* ListMenu() const { return listMenu_; }

    // "可直接删除插件": shows "删除" and lets the list's menu and the Delete key offer it.
    void SetDeleteAllowed(bool allowed);
    bool DeleteAllowed() const { return deleteAllowed_; }

  signals:
    void refreshClicked();
    void deleteClicked();
    void configureClicked();
    // A click in the list, or a row's switch changed by the user.
    void pluginListClicked();

  private:
    QPushButton* refresh_;
    QPushButton* load_;
    QPushButton* delete_;
    QPushButton* configure_;
    ReportList* plugins_;
    QMenu* listMenu_;
    bool deleteAllowed_ = false;
};

}  // namespace brevix
