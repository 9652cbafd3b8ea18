#pragma once

#include <array>
#include <atomic>

#include "WindowControls.h"

class QWidget;

namespace brevix {

class MainWindow;

// The window's controls for the logic. Texts cross as GBK and become QStrings here; every
// operation runs on the GUI thread, and a worker waits for it.
class QtControls : public WindowControls {
  public:
    // `window` must outlive this object; for workers still running when it closes, see Detach.
    explicit QtControls(MainWindow& window);

    Text EditText(Control edit) override;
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
    void OpenWithAssociatedProgram(const Text& path, const Text& failure) override;
    PageSettings Settings() override;
    void RememberPluginSwitch(const Text& fileName, bool on) override;
    bool AskYesNo(const Text& question) override;
    std::optional<Utf8Text> AskForText(const Utf8Text& title, const Utf8Text& initial) override;
    bool MoveToTrash(const Text& path) override;
    void RunAsOneStep(const std::function<void()>& step) override;

    // The window is closing (GUI thread): from now on no operation reaches it. Each returns
    // at once as on a missing control (empty, -1, false; a step does not run), also one that a
    // worker queued before and the GUI thread carries out after, so that a late worker
    // finishes without the window.
    void Detach();

  private:
    // Runs `work` on the window's thread and returns its result; `fallback` once detached.
    template <typename Result, typename Work>
    Result OnWindow(Result fallback, Work&& work);
    template <typename Work>
    void OnWindow(Work&& work);

    template <typename Kind>
    Kind* Find(Control control) const;

    MainWindow& window_;
    std::atomic<bool> closing_{false};
    std::array<QWidget*, static_cast<size_t>(Control::PluginList) + 1> controls_{};
};

}  // namespace brevix
