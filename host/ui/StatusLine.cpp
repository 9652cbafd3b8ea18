#include "StatusLine.h"

#include <QHelpEvent>
#include <QToolTip>

namespace brevix {

bool StatusLine::IsCut() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool StatusLine::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QLabel::event(event);
    }
    if (IsCut()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

}  // namespace brevix
