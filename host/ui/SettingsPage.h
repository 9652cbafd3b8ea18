#pragma once

#include "TabPage.h"

class QCheckBox;

namespace brevix {

// The page "设定": only "总在最前显示" acts; the other controls are fixed texts and disabled
// placeholders.
class SettingsPage : public TabPage {
    Q_OBJECT
  public:
    explicit SettingsPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QCheckBox* AlwaysOnTop() const { return alwaysOnTop_; }

  signals:
    void alwaysOnTopClicked(bool checked);

  private:
    QCheckBox* alwaysOnTop_;
};

}  // namespace brevix
