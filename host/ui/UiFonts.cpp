#include "UiFonts.h"

namespace brevix {

QFont WindowFont(int pixelSize) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace brevix
