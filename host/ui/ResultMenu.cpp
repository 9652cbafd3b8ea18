#include "ResultMenu.h"

namespace brevix {

ResultMenu::ResultMenu(QWidget* parent) : QMenu(QStringLiteral("列表菜单"), parent) {
    setObjectName(QStringLiteral("列表菜单"));
    addAction(QStringLiteral("复制网址"), this, &ResultMenu::copyChosen);
    addAction(QStringLiteral("打开网址"), this, &ResultMenu::openChosen);
}

}  // namespace brevix
