#include "AboutPage.h"

#include <QAbstractTextDocumentLayout>
#include <QGroupBox>
#include <QScrollBar>
#include <QTextBrowser>
#include <algorithm>
#include <cmath>

#include "AboutDocument.h"

namespace brevix {

namespace {

// The document's top inside the group box at the start.
constexpr int kDocumentTop = 5;
const QRect kDocumentPlace{0, kDocumentTop, 260, 620};
const QRect kGroupPlace{8, 34, 260, 310};
constexpr int kFirstPosition = 1;
constexpr int kLastPosition = 300;

}  // namespace

AboutPage::AboutPage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      document_(new QTextBrowser),
      scrollBar_(
          Place(new QScrollBar(Qt::Vertical), QStringLiteral("关于_滚动条"), {273, 34, 16, 310})) {
    auto* group = Place(new QGroupBox, QStringLiteral("关于_分组框"), kGroupPlace);

    // The group box clips the taller document; the scroll bar moves it, not the view's own.
    document_->setParent(group);
    document_->setObjectName(QStringLiteral("关于_说明"));
    document_->setGeometry(kDocumentPlace);
    document_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document_->setFrameShape(QFrame::NoFrame);
    document_->setOpenLinks(false);
    document_->document()->setDefaultStyleSheet(AboutStyleSheet());
    document_->setHtml(AboutHtml());

    scrollBar_->setRange(kFirstPosition, kLastPosition);
    scrollBar_->setValue(kFirstPosition);
    scrollBar_->setPageStep(10);
    scrollBar_->setSingleStep(1);
    scrollBar_->setTracking(true);

    connect(scrollBar_, &QScrollBar::valueChanged, this, &AboutPage::ScrollDocument);
    connect(document_, &QTextBrowser::anchorClicked, this, &AboutPage::linkClicked);
}

void AboutPage::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    if (laidOut_) {
        return;
    }
    laidOut_ = true;
    // Laying the document out in its fonts is most of what the page costs: it waits until the
    // page is first seen, so the window's start does not pay for it. The laid-out document is
    // taller than the view's 620 pixels once its lines wrap: the view and the scroll range grow
    // with it so that the end of the document can be reached.
    document_->document()->setTextWidth(kDocumentPlace.width());
    FitToDocument(document_->document()->size());
    connect(document_->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this, &AboutPage::FitToDocument);
}

void AboutPage::FitToDocument(const QSizeF& size) {
    const int contentHeight = static_cast<int>(std::ceil(size.height()));
    document_->resize(kDocumentPlace.width(), std::max(kDocumentPlace.height(), contentHeight));
    // At the last position the document's end meets the group box's bottom.
    scrollBar_->setMaximum(
        std::max(kLastPosition, kDocumentTop + contentHeight - kGroupPlace.height()));
}

void AboutPage::ScrollDocument(int position) {
    document_->move(document_->x(), kDocumentTop - position);
}

}  // namespace brevix
