#pragma once

#include "TabPage.h"

class QScrollBar;
class QSizeF;
class QTextBrowser;
class QUrl;

namespace brevix {

// The page "关于": the About document in a group box, moved by its own scroll bar. The
// document holds its text from the start and is laid out when the page is first shown. The
// wheel over the document and the keys in it (arrows, Page Up/Down, Home/End) move the same
// scroll bar: a few lines a notch or press of an arrow, a view's height a page.
class AboutPage : public TabPage {
    Q_OBJECT
  public:
    explicit AboutPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QTextBrowser* Document() const { return document_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }

  signals:
    void linkClicked(const QUrl& address);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FitToDocument(const QSizeF& size);
    void ScrollDocument(int position);

    QTextBrowser* document_;
    QScrollBar* scrollBar_;
    bool laidOut_ = false;
};

}  // namespace brevix
