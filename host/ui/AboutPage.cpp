#include "AboutPage.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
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
// One line of the document's text: an arrow key moves this much, a wheel notch the desktop's
// lines (three by default) of it. A page keeps one line of the view before it in sight.
constexpr int kLineStep = 20;
constexpr int kPageStep = 310 - kLineStep;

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
    scrollBar_->setPageStep(kPageStep);
    scrollBar_->setSingleStep(kLineStep);
    scrollBar_->setTracking(true);

    // The view's own scroll bars are off and it is as tall as its text: its wheel and keys
    // would move nothing.
    document_->installEventFilter(this);
    document_->viewport()->installEventFilter(this);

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

bool AboutPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(scrollBar_, event);
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return TabPage::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key->key()) {
        case Qt::Key_Up:
            action = QAbstractSlider::SliderSingleStepSub;
            break;
        case Qt::Key_Down:
            action = QAbstractSlider::SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = QAbstractSlider::SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            action = QAbstractSlider::SliderPageStepAdd;
            break;
        case Qt::Key_Home:
            action = QAbstractSlider::SliderToMinimum;
            break;
        case Qt::Key_End:
            action = QAbstractSlider::SliderToMaximum;
            break;
        default:
            return TabPage::eventFilter(watched, event);
    }
    scrollBar_->triggerAction(action);
    return true;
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
