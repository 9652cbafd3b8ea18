#pragma once

#include <QMenu>

namespace brevix {

// The pop-up menu "列表菜单" of the result list.
class ResultMenu : public QMenu {
    Q_OBJECT
  public:
    explicit ResultMenu(QWidget* parent);

    // "复制网址" and "打开网址" are offered only for a row that is no failure: a failure's
    // text is no address to copy or open.
    void SetCopyAndOpenOffered(bool offered);
    // "二维码" is offered only for a row that holds a web address.
    void SetQrOffered(bool offered);
    // "验证短网址" is offered only for a short address whose long address is known.
    void SetVerifyOffered(bool offered);

  private:
    QAction* copy_;
    QAction* open_;
    QAction* qr_;
    QAction* verify_;

  signals:
    void copyChosen();
    void openChosen();
    void copyAllChosen();
    void qrChosen();
    void verifyChosen();
};

}  // namespace brevix
