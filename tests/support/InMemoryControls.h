#pragma once

// A plain in-memory window for tests and benchmarks: every control of
// WindowControls as data, one mutex standing in for the GUI thread, and a
// record of what was shown and opened.

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "WindowControls.h"

namespace brevix {

class InMemoryControls : public WindowControls {
  public:
    InMemoryControls();

    // WindowControls
    Text EditText(Control edit) override;
    // The edit's (GBK) text in UTF-8.
    Utf8Text LongAddressText(Control edit) override;
    bool IsChecked(Control checkBox) override;
    int CurrentIndex(Control dropDown) override;
    Text ItemText(Control dropDown, int index) override;
    int RowCount(Control list) override;
    int CurrentRow(Control list) override;
    Text CellText(Control list, int row, int column) override;
    void ClearRows(Control list) override;
    int AddRow(Control list) override;
    void SetCellText(Control list, int row, int column, const Text& text) override;
    void SetCellNote(Control list, int row, int column, const Utf8Text& note) override;
    void SetCellMark(Control list, int row, int column, RowMark mark) override;
    void SetRowLongAddress(Control list, int row, const Utf8Text& longUrl) override;
    bool IsRowChecked(Control list, int row) override;
    int ItemCount(Control dropDown) override;
    int ItemRow(Control dropDown, int index) override;
    using WindowControls::ReplaceRowsAndItems;
    void ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows,
                             const std::vector<bool>& switchedOn, Control dropDown,
                             const std::vector<DropDownItem>& items) override;
    void ReplaceItems(Control dropDown, const std::vector<DropDownItem>& items,
                      int current) override;
    void SetEnabled(Control control, bool enabled) override;
    void ShowStatus(const Text& text) override;
    void RecordShortAddress(const Utf8Text& service, const Utf8Text& longUrl,
                            const Utf8Text& shortUrl, const Utf8Text& verdict) override;
    void CopyToClipboard(const Utf8Text& text) override;
    // Records the path; without a program for it, `failure` goes to the status line.
    void OpenWithAssociatedProgram(const Text& path, const Text& failure) override;
    PageSettings Settings() override;
    void RememberPluginSwitch(const Text& fileName, bool on) override;
    bool AskYesNo(const Text& question) override;
    std::optional<Utf8Text> AskForText(const Utf8Text& title, const Utf8Text& initial) override;
    bool MoveToTrash(const Text& path) override;
    void RunAsOneStep(const std::function<void()>& step) override;

    // What the user does.
    void SetEditText(Control edit, const Text& text);
    void SetChecked(Control checkBox, bool checked);
    void SetCurrentIndex(Control dropDown, int index);
    void SetCurrentRow(Control list, int row);
    // Every switch on.
    void SetRows(Control list, const std::vector<RowCells>& rows);
    void SetRowChecked(Control list, int row, bool checked);
    void SetSettings(const PageSettings& settings);
    // The answer to every question from now on.
    void SetAnswer(bool yes);
    // Whether the desktop has a program for the files opened from now on (it has by default).
    void SetOpenable(bool openable);
    // The answer to every text dialog from now on; nothing: cancelled. Unset, the dialog is
    // accepted with its initial text.
    void SetTextAnswer(std::optional<Utf8Text> answer);
    // Where MoveToTrash puts files (a UTF-8 folder path); empty: no trash.
    void SetTrashFolder(const std::string& folder);

    // What the user sees.
    std::vector<RowCells> Rows(Control list);
    TextList Items(Control dropDown);
    std::vector<DropDownItem> MappedItems(Control dropDown);
    std::vector<bool> RowChecks(Control list);
    // The note of a cell; empty when it has none.
    Utf8Text CellNote(Control list, int row, int column);
    // The mark of a cell; kNone when it has none.
    RowMark CellMark(Control list, int row, int column);
    // The long address of each row (empty where none was set).
    std::vector<Utf8Text> LongAddresses(Control list);
    TextList Questions();
    // The titles of the text dialogs asked for (UTF-8).
    std::vector<Utf8Text> TextQuestions();
    bool IsEnabled(Control control);
    Text Status();
    TextList StatusHistory();
    TextList OpenedPaths();
    // Every text put on the clipboard (UTF-8), the oldest first.
    std::vector<Utf8Text> Copied();
    // Every short address recorded for the history: service, long and short address (UTF-8).
    std::vector<RowCells> Recorded();

    // Called after every request of the logic (one WindowControls operation,
    // or one RunAsOneStep), on the requesting thread, once the request is
    // done: where a real window could handle other events. Tests use it to
    // act between two steps of a run. Requests the hook makes call no hook.
    using StepHook = std::function<void(InMemoryControls&)>;
    void SetBetweenStepsHook(StepHook hook);

  private:
    struct State {
        Text text;
        bool checked = false;
        bool enabled = true;
        int current = -1;
        std::vector<DropDownItem> items;
        std::vector<RowCells> rows;
        std::vector<bool> rowChecks;                    // the switch of each row
        std::map<std::pair<int, int>, Utf8Text> notes;  // by row and column
        std::map<std::pair<int, int>, RowMark> marks;   // by row and column
        std::map<int, Utf8Text> longAddresses;          // by row
    };

    class Request;

    State& Of(Control control);  // callers hold mutex_
    static int ColumnCount(Control list);
    void BetweenSteps();

    std::recursive_mutex mutex_;
    std::map<Control, State> states_;
    TextList statusHistory_;
    TextList openedPaths_;
    bool openable_ = true;
    std::vector<Utf8Text> copied_;
    std::vector<RowCells> recorded_;
    PageSettings settings_;
    bool answer_ = true;
    TextList questions_;
    std::optional<std::optional<Utf8Text>> textAnswer_;
    std::vector<Utf8Text> textQuestions_;
    std::string trashFolder_;
    StepHook hook_;
};

}  // namespace brevix
