#pragma once

#include "TabPage.h"

class QPushButton;

namespace brevix {

class ReportList;

// The page "插件": refresh, the hidden load and delete buttons, configure, the plug-in list.
class PluginPage : public TabPage {
    Q_OBJECT
  public:
    explicit PluginPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* ConfigureButton() const { return configure_; }
    QPushButton* DeleteButton() const { return delete_; }
    ReportList* Plugins() const { return plugins_; }

  signals:
    void refreshClicked();
    void deleteClicked();
    void configureClicked();
    void pluginListClicked();

  private:
    QPushButton* refresh_;
    QPushButton* load_;
    QPushButton* delete_;
    QPushButton* configure_;
    ReportList* plugins_;
};

}  // namespace brevix
