#include "GeneratePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ReportList.h"

namespace brevix {

namespace {

const QString kInitialLongAddress = QStringLiteral(
    "https://www.example.com/articles/2020/03/25/how-a-long-address-becomes-a-short-one\n"
    "\n"
    "Brevix 发布于项目的代码仓库，欢迎提交代码");

}  // namespace

GeneratePage::GeneratePage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      longAddress_(Place(new QPlainTextEdit, QStringLiteral("生成_长网址"), {5, 34, 284, 96})),
      batchSwitch_(Place(new QCheckBox(QStringLiteral("批量生成")), QStringLiteral("生成_批量开关"),
                         {5, 138, 72, 25})),
      batchPlugin_(Place(new QComboBox, QStringLiteral("生成_批量接口"), {83, 138, 130, 28})),
      generateButton_(Place(new QPushButton(QStringLiteral("生成")),
                            QStringLiteral("生成_生成按钮"), {219, 137, 70, 28})),
      results_(Place(new ReportList({{QStringLiteral("接口"), 84}, {QStringLiteral("短网址"), 170}},
                                    ReportList::Selection::kHiddenWithoutFocus),
                     QStringLiteral("生成_结果列表"), {5, 172, 284, 173})) {
    longAddress_->setPlainText(kInitialLongAddress);
    longAddress_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    longAddress_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    longAddress_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    batchPlugin_->setEditable(false);
    batchPlugin_->setEnabled(false);

    results_->setContextMenuPolicy(Qt::CustomContextMenu);

    // The drop-down is only for batch mode; its items and current item stay as they are.
    connect(batchSwitch_, &QCheckBox::clicked, batchPlugin_, &QComboBox::setEnabled);
    connect(generateButton_, &QPushButton::clicked, this, &GeneratePage::generateClicked);
    connect(results_, &ReportList::customContextMenuRequested, this,
            &GeneratePage::resultMenuRequested);
}

}  // namespace brevix
