#pragma once

#include <QRect>
#include <QWidget>

namespace brevix {

// One page of the tab control whose controls are placed in the tab control's own coordinates,
// as the window layout gives them. Qt puts a page below the tab bar, so the controls sit on a
// canvas that is shifted back by the page's offset inside the tab control.
class TabPage : public QWidget {
    Q_OBJECT
  public:
    TabPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    // Makes `control` a child of this page at `layoutRect` (tab control coordinates).
    template <typename Control>
    Control* Place(Control* control, const QString& name, const QRect& layoutRect) {
        control->setParent(canvas_);
        control->setObjectName(name);
        control->setGeometry(layoutRect);
        return control;
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void AlignCanvas();

    QWidget* canvas_;
};

}  // namespace brevix
