#pragma once

#include <QMenu>

namespace brevix {

// The pop-up menu "列表菜单" of the result list.
class ResultMenu : public QMenu {
    Q_OBJECT
  public:
    explicit ResultMenu(QWidget* parent);

  signals:
    void copyChosen();
    void openChosen();
};

}  // namespace brevix
