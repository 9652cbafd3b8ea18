#include "PluginPage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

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
                     QStringLiteral("插件_插件列表"), {6, 70, 284, 274})),
      listMenu_(new QMenu(this)) {
    // "加载" is never shown; "删除" only while deletion is allowed.
    load_->hide();
    delete_->hide();
    configure_->setEnabled(false);
    plugins_->SetFirstColumnCheckable(true);

    // An empty label over the list's top edge; clicks pass through it.
    auto* overlay = Place(new QLabel, QStringLiteral("透明标签"), {3, 71, 290, 25});
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAttribute(Qt::WA_NoSystemBackground);

    connect(refresh_, &QPushButton::clicked, this, &PluginPage::refreshClicked);
    connect(delete_, &QPushButton::clicked, this, &PluginPage::deleteClicked);
    connect(configure_, &QPushButton::clicked, this, &PluginPage::configureClicked);
    connect(plugins_, &ReportList::leftClicked, this, &PluginPage::pluginListClicked);
    // Rows are filled with the list's signals blocked, so a change here is the user's.
    connect(plugins_, &ReportList::itemChanged, this, [this](const QTableWidgetItem* item) {
        if (item->column() == 0) {
            emit pluginListClicked();
        }
    });

    listMenu_->setObjectName(QStringLiteral("插件菜单"));
    listMenu_->addAction(QStringLiteral("删除"), this, &PluginPage::deleteClicked);
    plugins_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plugins_, &ReportList::customContextMenuRequested, this, [this](const QPoint& at) {
        if (deleteAllowed_ && plugins_->SelectedRow() != -1) {
            listMenu_->popup(plugins_->viewport()->mapToGlobal(at));
        }
    });
    auto* deleteKey = new QShortcut(QKeySequence::Delete, plugins_);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (deleteAllowed_) {
            emit deleteClicked();
        }
    });
}

void PluginPage::SetDeleteAllowed(bool allowed) {
    deleteAllowed_ = allowed;
    delete_->setVisible(allowed);
}

}  // namespace brevix
