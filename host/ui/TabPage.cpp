#include "TabPage.h"

#include <QTabWidget>

namespace brevix {

TabPage::TabPage(const QSize& tabControlSize, QWidget* parent)
    : QWidget(parent), canvas_(new QWidget(this)) {
    canvas_->resize(tabControlSize);
}

void TabPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignCanvas();
}

void TabPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AlignCanvas();
}

void TabPage::AlignCanvas() {
    QWidget* tabControl = parentWidget();
    while (tabControl != nullptr && qobject_cast<QTabWidget*>(tabControl) == nullptr) {
        tabControl = tabControl->parentWidget();
    }
    if (tabControl == nullptr) {
        return;
    }
    canvas_->move(-mapTo(tabControl, QPoint(0, 0)));
}

}  // namespace brevix
