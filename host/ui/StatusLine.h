#pragma once

#include <QLabel>

namespace brevix {

// The window's one-line status text. A text wider than the line shows whole as a tooltip.
class StatusLine : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    // True when the text does not fit the line.
    bool IsCut() const;

  protected:
    bool event(QEvent* event) override;
};

}  // namespace brevix
