/*
 * Shows the user settings as widgets and writes each change to the store at once. A widget's
 * handler calls Change, which edits a copy of the values, saves it and then refills the widgets
 * through ShowValues, so the page shows what Values() holds. Text boxes are checked first by the
 * Take methods, which put back the stored value when the input is not acceptable. Refuse and
 * Accept pair a status message with its withdrawal, with one remembered text for the folder and
 * one for the threads.
 */
#include "SettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "Charset.h"
#include "FsPath.h"
#include "PluginFiles.h"
#include "ServicePlaces.h"
#include "StatusTexts.h"
#include "UiFonts.h"

namespace brevix {

namespace {

const QString kNote = QStringLiteral(
    "有些功能目前不太想做\n有需要的话我再做\n\n但是有些功能我做不了\n所以你们得自己提交代码");
// What 编辑框1 shows while the plug-ins come from the folder beside the program.
const QString kProgramFolderText = QStringLiteral("运行目录/DLL");
// What 编辑框2 shows while "自定义线程" is unchecked.
const QString kNoThreadsText = QStringLiteral("0");

QString Window(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The store keeps UTF-8; the widgets speak QString.
std::string Kept(const QString& text) {
    return text.toStdString();
}

// The thread count a box's text gives: a whole number from 1 to 16, blanks around it allowed.
std::optional<int> ThreadCountOf(const QString& text) {
    // toInt fails on empty text, on "3.5" and on a number too large for int, so these are refused
    // along with values out of range; " 8 " gives 8.
    bool isNumber = false;
    const int threads = text.trimmed().toInt(&isNumber);
    if (!isNumber || threads < kMinThreads || threads > kMaxThreads) {
        return std::nullopt;
    }
    return threads;
}

// What the status line says when a change was not written; nothing when it was.
std::optional<std::string_view> FailureText(SettingsStore::SaveOutcome outcome) {
    switch (outcome) {
        case SettingsStore::SaveOutcome::Failed:
            return status::kSettingsUnwritable;
        case SettingsStore::SaveOutcome::ReadOnly:
            return status::kSettingsReadOnly;
        case SettingsStore::SaveOutcome::TooLarge:
            return status::kSettingsTooLarge;
        // Replaced is no failure to write; Change reports it with a message of its own.
        case SettingsStore::SaveOutcome::Saved:
        case SettingsStore::SaveOutcome::Replaced:
            break;
    }
    return std::nullopt;
}

}  // namespace

SettingsPage::SettingsPage(const QSize& tabControlSize, QWidget* parent)
    : TabPage(tabControlSize, parent),
      alwaysOnTop_(Place(new QCheckBox(QStringLiteral("总在最前显示")),
                         QStringLiteral("设定_总在最前"), {72, 36, 104, 20})),
      autoLoad_(Place(new QCheckBox(QStringLiteral("自动加载插件")),
                      QStringLiteral("设定_自动加载"), {72, 58, 104, 20})),
      directDelete_(Place(new QCheckBox(QStringLiteral("可直接删除插件")),
                          QStringLiteral("设定_自动加载1"), {72, 80, 120, 20})),
      customFolder_(Place(new QCheckBox(QStringLiteral("自定义插件路径")),
                          QStringLiteral("设定_自动加载2"), {72, 102, 128, 20})),
      folderEdit_(Place(new QLineEdit, QStringLiteral("编辑框1"), {72, 125, 160, 24})),
      folderButton_(Place(new QPushButton(QStringLiteral("浏览")), QStringLiteral("设定_浏览"),
                          {236, 125, 50, 24})),
      customThreads_(Place(new QCheckBox(QStringLiteral("自定义线程")),
                           QStringLiteral("设定_自动加载3"), {72, 153, 128, 20})),
      threadsEdit_(Place(new QLineEdit, QStringLiteral("编辑框2"), {72, 176, 160, 24})),
      saveHistory_(Place(new QCheckBox(QStringLiteral("保存历史记录")),
                         QStringLiteral("设定_保存历史"), {72, 202, 110, 20})),
      clearHistory_(Place(new QPushButton(QStringLiteral("清除历史")),
                          QStringLiteral("设定_清除历史"), {206, 200, 80, 22})),
      verifyLinks_(Place(new QCheckBox(QStringLiteral("生成后验证短网址")),
                         QStringLiteral("设定_验证短网址"), {176, 58, 120, 20})),
      copyWhenDone_(Place(new QCheckBox(QStringLiteral("生成后自动复制")),
                          QStringLiteral("设定_自动复制"), {176, 36, 120, 20})),
      clipboardService_(
          Place(new QComboBox, QStringLiteral("设定_剪贴板服务"), {84, 224, 148, 24})),
      pickFolder_([this](const QString& current) {
          return QFileDialog::getExistingDirectory(this, QStringLiteral("选择插件路径"), current);
      }) {
    Place(new QLabel(QStringLiteral("软件设置：")), QStringLiteral("设定_标签"), {9, 36, 63, 20});
    Place(new QLabel(QStringLiteral("当前为：")), QStringLiteral("设定_标签1"), {8, 128, 63, 20});
    Place(new QLabel(QStringLiteral("线程数：")), QStringLiteral("设定_标签2"), {8, 178, 63, 20});
    Place(new QLabel(QStringLiteral("剪贴板服务：")), QStringLiteral("设定_标签3"),
          {8, 226, 76, 20});

    auto* note = Place(new QLabel(kNote), QStringLiteral("透明标签1"), {16, 252, 256, 96});
    note->setFont(WindowFont(kNoteFontPixels));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets mouse events pass through the label to what lies beneath it.
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Editable: a name typed by hand still counts, for a service that comes into the folder
    // later or a folder that is not there now.
    clipboardService_->setEditable(true);
    // Pressing Enter on a typed name would otherwise add it to the list, which is meant to hold
    // the files found in the folder.
    clipboardService_->setInsertPolicy(QComboBox::NoInsert);

    ShowValues();

    // The check boxes are connected to clicked, not toggled: ShowValues calls setChecked, and
    // toggled would fire then and start another save.
    connect(alwaysOnTop_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.alwaysOnTop = checked; });
        // Emitted after Change, so a slot that reads the settings finds the change already
        // applied.
        emit alwaysOnTopClicked(checked);
    });
    connect(autoLoad_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.autoLoad = checked; });
    });
    connect(directDelete_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.directDelete = checked; });
        emit directDeleteChanged(checked);
    });
    connect(customFolder_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.customFolder = checked; });
        // With the custom folder off, a complaint about a folder name no longer concerns anything
        // in use.
        if (!checked) {
            Accept(folderRefusal_);
        }
    });
    // Comes with Enter and again when the box loses focus, so TakeFolder has to cope with being
    // called twice for one text.
    connect(folderEdit_, &QLineEdit::editingFinished, this,
            [this] { TakeFolder(folderEdit_->text()); });
    connect(folderButton_, &QPushButton::clicked, this, [this] {
        const QString chosen = pickFolder_(Window(Values().folder));
        // The dialog gives an empty string when it is cancelled, and the folder then stays as it
        // is.
        if (!chosen.isEmpty()) {
            TakeFolder(chosen);
        }
    });
    connect(customThreads_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.customThreads = checked; });
        if (!checked) {
            Accept(threadsRefusal_);
        }
    });
    connect(threadsEdit_, &QLineEdit::editingFinished, this, &SettingsPage::TakeThreads);
    // A refusal goes as soon as the box holds a number that would be taken.
    connect(threadsEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (ThreadCountOf(text)) {
            Accept(threadsRefusal_);
        }
    });
    connect(saveHistory_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.saveHistory = checked; });
    });
    connect(clearHistory_, &QPushButton::clicked, this, &SettingsPage::clearHistoryClicked);
    connect(verifyLinks_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.verifyLinks = checked; });
    });
    connect(copyWhenDone_, &QCheckBox::clicked, this, [this](bool checked) {
        Change([&](UserSettings& values) { values.copyWhenDone = checked; });
    });
    // The line edit reports typed names and activated reports a choice from the list; both end in
    // the same check.
    connect(clipboardService_->lineEdit(), &QLineEdit::editingFinished, this,
            &SettingsPage::TakeClipboardService);
    connect(clipboardService_, &QComboBox::activated, this, &SettingsPage::TakeClipboardService);
}

// Refills all the widgets from Values(). The folder and thread boxes show a fixed text and are
// disabled while their check boxes are off, so what they display is then not a stored value.
void SettingsPage::ShowValues() {
    const UserSettings& values = Values();
    alwaysOnTop_->setChecked(values.alwaysOnTop);
    autoLoad_->setChecked(values.autoLoad);
    directDelete_->setChecked(values.directDelete);
    customFolder_->setChecked(values.customFolder);
    folderEdit_->setText(values.customFolder ? Window(values.folder) : kProgramFolderText);
    folderEdit_->setEnabled(values.customFolder);
    folderButton_->setEnabled(values.customFolder);
    customThreads_->setChecked(values.customThreads);
    threadsEdit_->setText(values.customThreads ? QString::number(values.threads) : kNoThreadsText);
    threadsEdit_->setEnabled(values.customThreads);
    saveHistory_->setChecked(values.saveHistory);
    verifyLinks_->setChecked(values.verifyLinks);
    copyWhenDone_->setChecked(values.copyWhenDone);
    ListClipboardServices();
    // Has to follow ListClipboardServices, because refilling the list changes the text in the edit
    // field.
    clipboardService_->setEditText(Window(values.clipboardService));
}

void SettingsPage::ListClipboardServices() {
    const UserSettings& values = Values();
    // The stored folder is UTF-8 while the plug-in functions take local-encoded paths, hence the
    // conversion.
    const Text folder = values.customFolder ? Utf8ToLocal(values.folder) : DefaultPluginFolder();
    QStringList names;
    for (const Text& path : PluginFiles(folder)) {
        names.push_back(Window(ShownFileName(path)));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Drops the edit text as well, and the first item added may take its place; the caller must
    // set the text again.
    clipboardService_->clear();
    clipboardService_->addItems(names);
}

void SettingsPage::Change(const std::function<void(UserSettings&)>& change) {
    // The change is made on a copy, so the store sees it through Save alone, with the other
    // settings carried along unchanged.
    UserSettings values = Values();
    change(values);
    const SettingsStore::SaveOutcome outcome = store_.Save(values);
    // Runs whatever the outcome, so a widget the user has just clicked goes back if the value did
    // not change. It also reads the plug-in folder anew, which brings in the services of a folder
    // just chosen.
    ShowValues();
    if (outcome == SettingsStore::SaveOutcome::Replaced) {
        emit statusMessage(Window(status::kSettingsReplaced));
    } else if (const std::optional<std::string_view> failure = FailureText(outcome);
               failure && std::ranges::find(failuresShown_, outcome) == failuresShown_.end()) {
        failuresShown_.push_back(outcome);
        emit statusMessage(Window(*failure));
    }
}

void SettingsPage::SetPluginSwitch(const QString& fileName, bool on) {
    Change([&](UserSettings& values) {
        const std::string name = Kept(fileName);
        // Erasing first keeps a name from being listed twice when it is switched off again; for
        // switching on, the erasure is all that is needed.
        std::erase(values.switchedOff, name);
        if (!on) {
            values.switchedOff.push_back(name);
        }
    });
}

void SettingsPage::TakeFolder(const QString& typed) {
    // A relative path would depend on where the program was started.
    const QString folder = typed.isEmpty() ? typed : QFileInfo(typed).absoluteFilePath();
    // While the custom folder is off the box holds kProgramFolderText, and a late editingFinished,
    // for instance when the box is disabled with the focus in it, must not store that as a path.
    if (!Values().customFolder) {
        return;
    }
    // The logic works in GBK: a folder it cannot name would be another folder.
    if (!ExactUtf8ToLocal(Kept(folder))) {
        // Puts the last stored folder back in the box before the refusal is reported.
        ShowValues();
        Refuse(folderRefusal_, Window(status::kBadFolderName));
        return;
    }
    Accept(folderRefusal_);
    // Leaving the box without a change would otherwise write the settings again.
    if (Kept(folder) != Values().folder) {
        Change([&](UserSettings& values) { values.folder = Kept(folder); });
    }
}

void SettingsPage::TakeThreads() {
    // The box shows kNoThreadsText while this is off, which would be taken for a wrong entry.
    if (!Values().customThreads) {
        return;
    }
    const std::optional<int> threads = ThreadCountOf(threadsEdit_->text());
    if (!threads) {
        ShowValues();  // back to the last valid number
        Refuse(threadsRefusal_, Window(status::kBadThreadCount));
        return;
    }
    Accept(threadsRefusal_);
    // The comparison is between numbers, so " 8 " with 8 stored saves nothing.
    if (*threads != Values().threads) {
        Change([&](UserSettings& values) { values.threads = *threads; });
    }
}

// Remembers the text in the caller's field, because Accept needs the same text to name the message
// it withdraws.
void SettingsPage::Refuse(QString& refusal, const QString& text) {
    refusal = text;
    emit statusMessage(text);
}

void SettingsPage::Accept(QString& refusal) {
    if (!refusal.isEmpty()) {
        // The field is emptied before the signal goes out, so a second Accept, even one made from
        // a slot, finds nothing to withdraw.
        emit statusWithdrawn(std::exchange(refusal, QString()));
    }
}

void SettingsPage::TakeClipboardService() {
    const std::string name = Kept(clipboardService_->currentText().trimmed());
    // No service goes by an empty name: the last name stays.
    if (name.empty()) {
        // Brings the stored name back into the edit field.
        ShowValues();
        return;
    }
    // Choosing from the list and then leaving the field leads here twice; the second call finds
    // the name already stored and saves nothing.
    if (name != Values().clipboardService) {
        Change([&](UserSettings& values) { values.clipboardService = name; });
    }
}

}  // namespace brevix
