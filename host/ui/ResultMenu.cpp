#include "ResultMenu.h"

#include "UiFonts.h"

namespace brevix {

ResultMenu::ResultMenu(QWidget* parent) : QMenu(QStringLiteral("列表菜单"), parent) {
    setObjectName(QStringLiteral("列表菜单"));
    // A pop-up is a window of its own and takes no font from its parent.
    setFont(WindowFont(kControlFontPixels));
    addAction(QStringLiteral("复制网址"), this, &ResultMenu::copyChosen);
    addAction(QStringLiteral("打开网址"), this, &ResultMenu::openChosen);
}

}  // namespace brevix
