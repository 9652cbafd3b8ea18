#include "PluginPage.h"

#include <QLabel>
#include <QPushButton>

#include "ReportList.h"

namespace brevix {

PluginPage::PluginPage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      refresh_(Place(new QPushButton(QStringLiteral("刷新")), QStringLiteral("插件_刷新"),
                     {6, 38, 65, 25})),
      load_(Place(new QPushButton(QStringLiteral("加载")), QStringLiteral("插件_加载"),
                  {79, 38, 65, 25})),
      delete_(Place(new QPushButton(QStringLiteral("删除")), QStringLiteral("插件_删除"),
                    {152, 38, 65, 25})),
      configure_(Place(new QPushButton(QStringLiteral("配置")), QStringLiteral("插件_配置"),
                       {225, 38, 65, 25})),
      plugins_(Place(new ReportList({{QStringLiteral("接口"), 90},
                                     {QStringLiteral("版本"), 90},
                                     {QStringLiteral("更新日期"), 100},
                                     {QStringLiteral("作者"), 70},
                                     {QStringLiteral("配置"), 50},
                                     {QStringLiteral("文件名"), 150},
                                     {QStringLiteral("路径"), 0}},
                                    ReportList::Selection::kKeptWithoutFocus),
                     QStringLiteral("插件_插件列表"), {6, 70, 284, 274})) {
    // Neither button is ever shown; "删除" still has its handler.
    load_->hide();
    delete_->hide();
    configure_->setEnabled(false);

    // An empty label over the list's top edge; clicks pass through it.
    auto* overlay = Place(new QLabel, QStringLiteral("透明标签"), {3, 71, 290, 25});
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAttribute(Qt::WA_NoSystemBackground);

    connect(refresh_, &QPushButton::clicked, this, &PluginPage::refreshClicked);
    connect(delete_, &QPushButton::clicked, this, &PluginPage::deleteClicked);
    connect(configure_, &QPushButton::clicked, this, &PluginPage::configureClicked);
    connect(plugins_, &ReportList::leftClicked, this, &PluginPage::pluginListClicked);
}

}  // namespace brevix
