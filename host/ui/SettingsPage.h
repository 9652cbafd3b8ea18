#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "SettingsStore.h"
#include "TabPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace brevix {

// The page "设定": every control acts and is remembered in the user's settings the moment it
// changes (SettingsStore). "自动加载插件" and "可直接删除插件" are read by the window;
// "自定义插件路径" with 编辑框1 and its folder button, and "自定义线程" with 编辑框2 (a whole
// number from 1 to 16), by the window's logic through Values(); "生成后自动复制" by the window's
// logic too, and "剪贴板服务" (a service's name or file name, offered from the plug-in folder) by
// `brevix --shorten-clipboard`.
class SettingsPage : public TabPage {
    Q_OBJECT
  public:
    // Reads the settings file; the controls start as it says.
    explicit SettingsPage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QCheckBox* AlwaysOnTop() const { return alwaysOnTop_; }
    QCheckBox* AutoLoad() const { return autoLoad_; }
    QCheckBox* DirectDelete() const { return directDelete_; }
    QCheckBox* CustomFolder() const { return customFolder_; }
    QLineEdit* FolderEdit() const { return folderEdit_; }
    QPushButton* FolderButton() const { return folderButton_; }
    QCheckBox* CustomThreads() const { return customThreads_; }
    QLineEdit* ThreadsEdit() const { return threadsEdit_; }
    QCheckBox* SaveHistory() const { return saveHistory_; }
    QCheckBox* VerifyLinks() const { return verifyLinks_; }
    QPushButton* ClearHistoryButton() const { return clearHistory_; }
    QCheckBox* CopyWhenDone() const { return copyWhenDone_; }
    QComboBox* ClipboardServiceBox() const { return clipboardService_; }

    // The settings in force.
    const UserSettings& Values() const { return store_.Values(); }
    // Whether the settings file could not be read at start (the defaults are in force).
    bool ReadFailed() const { return store_.ReadFailed(); }

    // Remembers a plug-in's switch by its file name.
    void SetPluginSwitch(const QString& fileName, bool on);

    // What the folder button asks for a folder, given the current one; an empty answer
    // keeps the folder. A folder dialog unless a test puts something else here.
    using FolderPicker = std::function<QString(const QString& current)>;
    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }

  signals:
    void alwaysOnTopClicked(bool checked);
    void directDeleteChanged(bool allowed);
    void clearHistoryClicked();
    // A text for the status line (a refused entry, settings that cannot be written).
    void statusMessage(const QString& text);
    // A refused entry's text no longer holds: its box now holds a valid entry, or is off.
    void statusWithdrawn(const QString& text);

  private:
    void ShowValues();
    void Change(const std::function<void(UserSettings&)>& change);
    void TakeFolder(const QString& typed);
    void TakeThreads();
    // A box's entry was refused with `text`, or (empty `text`) it holds a valid one again.
    void Refuse(QString& refusal, const QString& text);
    void Accept(QString& refusal);
    void TakeClipboardService();
    // The drop-down of "剪贴板服务": the service files of the folder the clipboard key uses.
    void ListClipboardServices();

    SettingsStore store_;
    QCheckBox* alwaysOnTop_;
    QCheckBox* autoLoad_;
    QCheckBox* directDelete_;
    QCheckBox* customFolder_;
    QLineEdit* folderEdit_;
    QPushButton* folderButton_;
    QCheckBox* customThreads_;
    QLineEdit* threadsEdit_;
    QCheckBox* saveHistory_;
    QPushButton* clearHistory_;
    QCheckBox* verifyLinks_;
    QCheckBox* copyWhenDone_;
    QComboBox* clipboardService_;
    FolderPicker pickFolder_;
    // Each way a change can fail to be written is said once.
    std::vector<SettingsStore::SaveOutcome> failuresShown_;
    // The refusal each box last gave, until it holds a valid entry.
    QString folderRefusal_;
    QString threadsRefusal_;
};

}  // namespace brevix
