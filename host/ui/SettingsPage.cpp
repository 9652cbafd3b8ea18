#include "SettingsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "UiFonts.h"

namespace brevix {

namespace {

const QString kNote = QStringLiteral(
    "有些功能目前不太想做\n有需要的话我再做\n\n但是有些功能我做不了\n所以你们得自己提交代码");

}  // namespace

SettingsPage::SettingsPage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      alwaysOnTop_(Place(new QCheckBox(QStringLiteral("总在最前显示")),
                         QStringLiteral("设定_总在最前"), {72, 36, 104, 20})) {
    Place(new QLabel(QStringLiteral("软件设置：")), QStringLiteral("设定_标签"), {9, 36, 63, 20});

    struct Placeholder {
        const char16_t* caption;
        const char16_t* name;
        QRect place;
    };
    const Placeholder placeholders[] = {
        {u"自动加载插件", u"设定_自动加载", {72, 58, 104, 20}},
        {u"可直接删除插件", u"设定_自动加载1", {72, 80, 120, 20}},
        {u"自定义插件路径", u"设定_自动加载2", {72, 102, 128, 20}},
        {u"自定义线程", u"设定_自动加载3", {72, 153, 128, 20}},
    };
    for (const Placeholder& box : placeholders) {
        Place(new QCheckBox(QString::fromUtf16(box.caption)), QString::fromUtf16(box.name),
              box.place)
            ->setEnabled(false);
    }

    Place(new QLabel(QStringLiteral("当前为：")), QStringLiteral("设定_标签1"), {8, 128, 63, 20});
    Place(new QLineEdit(QStringLiteral("运行目录/DLL")), QStringLiteral("编辑框1"),
          {72, 125, 160, 24})
        ->setEnabled(false);
    Place(new QLabel(QStringLiteral("线程数：")), QStringLiteral("设定_标签2"), {8, 178, 63, 20});
    Place(new QLineEdit(QStringLiteral("0")), QStringLiteral("编辑框2"), {72, 176, 160, 24})
        ->setEnabled(false);

    auto* note = Place(new QLabel(kNote), QStringLiteral("透明标签1"), {16, 222, 256, 112});
    note->setFont(WindowFont(kNoteFontPixels));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(alwaysOnTop_, &QCheckBox::clicked, this, &SettingsPage::alwaysOnTopClicked);
}

}  // namespace brevix
