#pragma once

#include "TabPage.h"

class QScrollBar;
class QSizeF;
class QTextBrowser;
class QUrl;

namespace brevix {

// The page "关于": the About document in a group box, moved by its own scroll bar.
class AboutPage : public TabPage {
    Q_OBJECT
  public:
    explicit AboutPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QTextBrowser* Document() const { return document_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }

  signals:
    void linkClicked(const QUrl& address);

  private:
    void FitToDocument(const QSizeF& size);
    void ScrollDocument(int position);

    QTextBrowser* document_;
    QScrollBar* scrollBar_;
};

}  // namespace brevix
