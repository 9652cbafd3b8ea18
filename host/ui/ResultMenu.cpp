/*
 * Builds a pop-up menu whose entries do no work of their own: choosing one emits a signal for the
 * owner to act on. The setters grey entries out, and "复制全部" has no member because nothing here
 * disables it.
 */
#include "ResultMenu.h"

#include "UiFonts.h"

namespace brevix {

ResultMenu::ResultMenu(QWidget* parent)
    : QMenu(QStringLiteral("列表菜单"), parent),
      copy_(new QAction(QStringLiteral("复制网址"), this)),
      open_(new QAction(QStringLiteral("打开网址"), this)),
      qr_(new QAction(QStringLiteral("二维码"), this)),
      verify_(new QAction(QStringLiteral("验证短网址"), this)) {
    setObjectName(QStringLiteral("列表菜单"));
    // A pop-up is a window of its own and takes no font from its parent.
    setFont(WindowFont(kControlFontPixels));
    addAction(copy_);
    connect(copy_, &QAction::triggered, this, &ResultMenu::copyChosen);
    addAction(open_);
    connect(open_, &QAction::triggered, this, &ResultMenu::openChosen);
    addAction(QStringLiteral("复制全部"), this, &ResultMenu::copyAllChosen);
    addAction(qr_);
    connect(qr_, &QAction::triggered, this, &ResultMenu::qrChosen);
    addAction(verify_);
    connect(verify_, &QAction::triggered, this, &ResultMenu::verifyChosen);
}

// Disabled entries stay visible in their places. Actions start out enabled and keep their last
// setting, so the owner has to set them again when the menu is opened for another row.
void ResultMenu::SetCopyAndOpenOffered(bool offered) {
    copy_->setEnabled(offered);
    open_->setEnabled(offered);
}

void ResultMenu::SetQrOffered(bool offered) {
    qr_->setEnabled(offered);
}

void ResultMenu::SetVerifyOffered(bool offered) {
    verify_->setEnabled(offered);
}

}  // namespace brevix
