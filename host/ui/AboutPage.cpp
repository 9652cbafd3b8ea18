#include "AboutPage.h"

#include <QGroupBox>
#include <QScrollBar>
#include <QTextBrowser>

#include "AboutDocument.h"

namespace brevix {

namespace {

// The document's top inside the group box at the start.
constexpr int kDocumentTop = 5;
const QRect kDocumentPlace{0, kDocumentTop, 260, 620};

}  // namespace

AboutPage::AboutPage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      document_(new QTextBrowser),
      scrollBar_(
          Place(new QScrollBar(Qt::Vertical), QStringLiteral("关于_滚动条"), {273, 34, 16, 310})) {
    auto* group = Place(new QGroupBox, QStringLiteral("关于_分组框"), {8, 34, 260, 310});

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

    scrollBar_->setRange(1, 300);
    scrollBar_->setValue(1);
    scrollBar_->setPageStep(10);
    scrollBar_->setSingleStep(1);
    scrollBar_->setTracking(true);

    connect(scrollBar_, &QScrollBar::valueChanged, this, &AboutPage::ScrollDocument);
    connect(document_, &QTextBrowser::anchorClicked, this, &AboutPage::linkClicked);
}

void AboutPage::ScrollDocument(int position) {
    document_->move(document_->x(), kDocumentTop - position);
}

}  // namespace brevix
