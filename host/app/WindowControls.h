#pragma once

// The control operations that generation, discovery, removal and configuration
// need from the main window. The Qt window implements this interface; tests use
// InMemoryControls.
//
// Threading contract (every implementation keeps it):
// - Every operation may be called from the GUI thread or from a worker thread.
// - Every operation is synchronous: when called from a worker, the GUI thread
//   carries it out and the caller waits until it is done (in Qt: a blocking
//   queued call; a direct call when already on the GUI thread).
// - One operation is one step: no other control access happens in the middle of
//   it. RunAsOneStep widens that to a short sequence of operations.
// - An operation on a control of the wrong kind, a row or column out of range,
//   or an index out of range does nothing and reads as empty / -1 / false.
//
// Texts are GBK (see Text.h); the implementation converts at its edge.
// Rows, columns and items count from 0; -1 means "none".

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "ServiceEntry.h"
#include "Text.h"

namespace brevix {

// The controls the logic reaches, each known by its layout name (LayoutName).
enum class Control {
    LongUrlBox,       // 生成_长网址: multi-line edit box
    BatchSwitch,      // 生成_批量开关: check box
    BatchPlugin,      // 生成_批量接口: drop-down list
    GenerateButton,   // 生成_生成按钮: button
    ResultList,       // 生成_结果列表: list view, 2 columns
    RefreshButton,    // 插件_刷新: button
    DeleteButton,     // 插件_删除: button
    ConfigureButton,  // 插件_配置: button
    PluginList,       // 插件_插件列表: list view, 7 columns
};

// The control's name in the window layout, UTF-8 (the Qt objectName).
std::string_view LayoutName(Control control);

// Columns of 插件_插件列表.
inline constexpr int kPluginColumnApi = 0;
inline constexpr int kPluginColumnVersion = 1;
inline constexpr int kPluginColumnDate = 2;
inline constexpr int kPluginColumnAuthor = 3;
inline constexpr int kPluginColumnDeploy = 4;
inline constexpr int kPluginColumnFileName = 5;
inline constexpr int kPluginColumnPath = 6;
inline constexpr int kPluginColumnCount = 7;

// Columns of 生成_结果列表.
inline constexpr int kResultColumnService = 0;
inline constexpr int kResultColumnText = 1;
inline constexpr int kResultColumnCount = 2;

// What a cell's mark says of its row at a glance: nothing, a short address found to lead
// where it should, one to look at (through a page, or not checked), or a failure.
enum class RowMark { kNone, kVerified, kWarning, kFailed };

// One list row: its cells, column 0 first.
using RowCells = TextList;

// One item of a drop-down list and the row of the list it stands for.
struct DropDownItem {
    Text text;
    int row = -1;
    bool operator==(const DropDownItem&) const = default;
};

// What the page "设定" holds that the logic works with.
struct PageSettings {
    // Plug-in calls that may run at once: 1 unless "自定义线程" is checked.
    int threads = 1;
    // "自定义插件路径": search `folder` (GBK) instead of the folder beside the program.
    bool customFolder = false;
    Text folder;
    // File names of the plug-ins whose switch is off.
    std::set<Text> switchedOff;
    // "生成后验证短网址": every short address is asked where it leads.
    bool verifyLinks = false;
    // "生成后自动复制": a run that ends puts its short addresses on the clipboard.
    bool copyWhenDone = false;
};

class WindowControls {
  public:
    virtual ~WindowControls() = default;

    // Edit box: the whole text (lines joined by CR LF).
    virtual Text EditText(Control edit) = 0;
    // Edit box: the whole text as the user typed it, in UTF-8 (lines joined by CR LF), for
    // the addresses the services are given.
    virtual Utf8Text LongAddressText(Control edit) = 0;
    // Check box: whether it is checked.
    virtual bool IsChecked(Control checkBox) = 0;

    // Drop-down list: index of the current item, -1 when none.
    virtual int CurrentIndex(Control dropDown) = 0;
    // Drop-down list: an item's text; empty when there is no such item.
    virtual Text ItemText(Control dropDown, int index) = 0;

    // List view: number of rows.
    virtual int RowCount(Control list) = 0;
    // List view: index of the current (selected) row, -1 when none.
    virtual int CurrentRow(Control list) = 0;
    // List view: a cell's text; empty when the row or column does not exist
    // (so row -1 reads as empty).
    virtual Text CellText(Control list, int row, int column) = 0;
    // List view: delete all rows.
    virtual void ClearRows(Control list) = 0;
    // List view: add an empty row at the end and return its index.
    virtual int AddRow(Control list) = 0;
    // List view: set a cell's text.
    virtual void SetCellText(Control list, int row, int column, const Text& text) = 0;
    // A note shown beside a cell's text when the pointer rests on it (UTF-8); empty: none.
    virtual void SetCellNote(Control list, int row, int column, const Utf8Text& note) = 0;
    // List view: the mark shown beside a cell's text; its text stays as it is.
    virtual void SetCellMark(Control list, int row, int column, RowMark mark) = 0;
    // List view: the long address (UTF-8, as the user typed it) that a row of results was made
    // from; kept beside the row's cells, for its tooltip and for copying.
    virtual void SetRowLongAddress(Control list, int row, const Utf8Text& longUrl) = 0;

    // List view: whether the switch (the check box in column 0) of a row is
    // on; false for a row that does not exist.
    virtual bool IsRowChecked(Control list, int row) = 0;

    // Drop-down list: number of items.
    virtual int ItemCount(Control dropDown) = 0;
    // Drop-down list: the list row that an item stands for; -1 when there is
    // no such item.
    virtual int ItemRow(Control dropDown, int index) = 0;

    // Replaces all rows of `list` by `rows` (switch of row i on when
    // `switchedOn[i]`; missing entries are on) and all items of `dropDown` by
    // `items`, in one step. Afterwards neither has a current row or item (-1);
    // a cell missing from a short row is empty, extra cells are dropped.
    virtual void ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows,
                                     const std::vector<bool>& switchedOn, Control dropDown,
                                     const std::vector<DropDownItem>& items) = 0;
    // The same with every switch on and item i standing for row i.
    void ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows, Control dropDown,
                             const TextList& items);

    // 插件_插件列表 and 生成_批量接口 filled from the discovery's entries, as
    // ReplaceRowsAndItems does: one row per entry (PluginRow), its switch on when
    // `switchedOn` says so (missing entries are on), and one drop-down item per switched-on
    // row, named as the row. The entries are kept beside the rows for generation,
    // configuration and removal to read. Call inside a step.
    void ReplaceServices(const std::vector<ServiceEntry>& entries,
                         const std::vector<bool>& switchedOn = {});
    // The entry behind a row of 插件_插件列表; nothing for a row that does not exist.
    std::optional<ServiceEntry> ServiceAt(int row);

    // Drop-down list: replaces the items and makes `current` the current one
    // (-1: none).
    virtual void ReplaceItems(Control dropDown, const std::vector<DropDownItem>& items,
                              int current) = 0;

    // Any control: enable or disable it.
    virtual void SetEnabled(Control control, bool enabled) = 0;

    // Puts `text` into the status line, replacing what was there.
    virtual void ShowStatus(const Text& text) = 0;

    // Keeps a short address that a plug-in just made in the history, with where it was found
    // to lead (empty: not asked). Returns at once; the history's fate never touches the result.
    virtual void RecordShortAddress(const Utf8Text& service, const Utf8Text& longUrl,
                                    const Utf8Text& shortUrl, const Utf8Text& verdict) = 0;

    // Puts `text` (UTF-8) on the desktop's clipboard, replacing what was there.
    virtual void CopyToClipboard(const Utf8Text& text) = 0;

    // Opens a local file with the program the desktop associates with it
    // (never through a shell). `path` is a GBK file path. Returns at once; when nothing takes
    // the file (a path that names no file, no opener, or one that ends with a failure),
    // `failure` goes to the status line, at once or once the opener has ended.
    virtual void OpenWithAssociatedProgram(const Text& path, const Text& failure) = 0;

    // The page "设定" as it stands.
    virtual PageSettings Settings() = 0;
    // Remembers a plug-in's switch with the other settings, by file name.
    virtual void RememberPluginSwitch(const Text& fileName, bool on) = 0;

    // Asks the user a Yes/No question (GUI thread only); true for Yes.
    virtual bool AskYesNo(const Text& question) = 0;
    // Asks the user for a line of text in a small dialog titled `title`, with `initial` filled
    // in (both UTF-8); nothing when the dialog is cancelled. From a worker the caller waits
    // until the user has answered.
    virtual std::optional<Utf8Text> AskForText(const Utf8Text& title, const Utf8Text& initial) = 0;
    // Moves a local file (GBK path) to the desktop's trash. False, with the
    // file left where it is, when there is no trash or the move fails.
    [[nodiscard]] virtual bool MoveToTrash(const Text& path) = 0;

    // Runs `step` as one step: its control operations happen with no other
    // control access in between (in Qt: the whole function runs on the GUI
    // thread, and the operations it calls there are direct). Keep `step` short:
    // control operations only, nothing that waits on another thread.
    virtual void RunAsOneStep(const std::function<void()>& step) = 0;

  private:
    std::mutex servicesMutex_;
    std::vector<ServiceEntry> services_;  // row i of 插件_插件列表 shows services_[i]
};

}  // namespace brevix
