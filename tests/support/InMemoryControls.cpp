#include "InMemoryControls.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Charset.h"

namespace brevix {

using Lock = std::lock_guard<std::recursive_mutex>;

namespace {
thread_local int requestDepth = 0;
thread_local bool inHook = false;
}  // namespace

// One request of the logic: holds the window for its duration and, when it is
// the outermost one, gives the hook its turn afterwards.
class InMemoryControls::Request {
  public:
    explicit Request(InMemoryControls& controls) : controls_(controls), lock_(controls.mutex_) {
        ++requestDepth;
    }
    ~Request() {
        --requestDepth;
        lock_.unlock();
        if (requestDepth == 0) {
            controls_.BetweenSteps();
        }
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

  private:
    InMemoryControls& controls_;
    std::unique_lock<std::recursive_mutex> lock_;
};

InMemoryControls::InMemoryControls() {
    // The start state of the window.
    states_[Control::BatchPlugin].enabled = false;
    states_[Control::ConfigureButton].enabled = false;
}

InMemoryControls::State& InMemoryControls::Of(Control control) {
    return states_[control];
}

int InMemoryControls::ColumnCount(Control list) {
    switch (list) {
        case Control::PluginList:
            return kPluginColumnCount;
        case Control::ResultList:
            return kResultColumnCount;
        default:
            return 0;
    }
}

void InMemoryControls::BetweenSteps() {
    if (inHook) {
        return;
    }
    StepHook hook;
    {
        Lock lock(mutex_);
        hook = hook_;
    }
    if (hook) {
        inHook = true;
        hook(*this);
        inHook = false;
    }
}

Text InMemoryControls::EditText(Control edit) {
    Request request(*this);
    return Of(edit).text;
}

Utf8Text InMemoryControls::LongAddressText(Control edit) {
    Request request(*this);
    return LocalToUtf8(Of(edit).text);
}

bool InMemoryControls::IsChecked(Control checkBox) {
    Request request(*this);
    return Of(checkBox).checked;
}

int InMemoryControls::CurrentIndex(Control dropDown) {
    Request request(*this);
    return Of(dropDown).current;
}

Text InMemoryControls::ItemText(Control dropDown, int index) {
    Request request(*this);
    const auto& items = Of(dropDown).items;
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return {};
    }
    return items[static_cast<size_t>(index)].text;
}

int InMemoryControls::ItemCount(Control dropDown) {
    Request request(*this);
    return static_cast<int>(Of(dropDown).items.size());
}

int InMemoryControls::ItemRow(Control dropDown, int index) {
    Request request(*this);
    const auto& items = Of(dropDown).items;
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return -1;
    }
    return items[static_cast<size_t>(index)].row;
}

bool InMemoryControls::IsRowChecked(Control list, int row) {
    Request request(*this);
    const auto& checks = Of(list).rowChecks;
    return row >= 0 && row < static_cast<int>(checks.size()) && checks[static_cast<size_t>(row)];
}

int InMemoryControls::RowCount(Control list) {
    Request request(*this);
    return static_cast<int>(Of(list).rows.size());
}

int InMemoryControls::CurrentRow(Control list) {
    Request request(*this);
    return Of(list).current;
}

Text InMemoryControls::CellText(Control list, int row, int column) {
    Request request(*this);
    const auto& rows = Of(list).rows;
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return {};
    }
    const RowCells& cells = rows[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) {
        return {};
    }
    return cells[static_cast<size_t>(column)];
}

void InMemoryControls::ClearRows(Control list) {
    Request request(*this);
    Of(list).rows.clear();
    Of(list).rowChecks.clear();
    Of(list).notes.clear();
    Of(list).marks.clear();
    Of(list).longAddresses.clear();
    Of(list).current = -1;
}

int InMemoryControls::AddRow(Control list) {
    Request request(*this);
    if (ColumnCount(list) == 0) {
        return -1;
    }
    auto& rows = Of(list).rows;
    rows.emplace_back(static_cast<size_t>(ColumnCount(list)));
    Of(list).rowChecks.push_back(true);
    return static_cast<int>(rows.size()) - 1;
}

void InMemoryControls::SetCellText(Control list, int row, int column, const Text& text) {
    Request request(*this);
    auto& rows = Of(list).rows;
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 ||
        column >= ColumnCount(list)) {
        return;
    }
    rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

void InMemoryControls::SetCellNote(Control list, int row, int column, const Utf8Text& note) {
    Request request(*this);
    Of(list).notes[{row, column}] = note;
}

void InMemoryControls::SetCellMark(Control list, int row, int column, RowMark mark) {
    Request request(*this);
    Of(list).marks[{row, column}] = mark;
}

RowMark InMemoryControls::CellMark(Control list, int row, int column) {
    Lock lock(mutex_);
    const auto& marks = Of(list).marks;
    const auto found = marks.find({row, column});
    return found == marks.end() ? RowMark::kNone : found->second;
}

Utf8Text InMemoryControls::CellNote(Control list, int row, int column) {
    Lock lock(mutex_);
    const auto& notes = Of(list).notes;
    const auto found = notes.find({row, column});
    return found != notes.end() ? found->second : Utf8Text();
}

void InMemoryControls::SetRowLongAddress(Control list, int row, const Utf8Text& longUrl) {
    Request request(*this);
    State& state = Of(list);
    if (row >= 0 && row < static_cast<int>(state.rows.size())) {
        state.longAddresses[row] = longUrl;
    }
}

void InMemoryControls::ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows,
                                           const std::vector<bool>& switchedOn, Control dropDown,
                                           const std::vector<DropDownItem>& items) {
    Request request(*this);
    SetRows(list, rows);
    for (size_t row = 0; row < rows.size() && row < switchedOn.size(); ++row) {
        Of(list).rowChecks[row] = switchedOn[row];
    }
    Of(dropDown).items = items;
    Of(dropDown).current = -1;
}

void InMemoryControls::ReplaceItems(Control dropDown, const std::vector<DropDownItem>& items,
                                    int current) {
    Request request(*this);
    State& state = Of(dropDown);
    state.items = items;
    state.current = current >= 0 && current < static_cast<int>(items.size()) ? current : -1;
}

void InMemoryControls::SetEnabled(Control control, bool enabled) {
    Request request(*this);
    Of(control).enabled = enabled;
}

void InMemoryControls::ShowStatus(const Text& text) {
    Request request(*this);
    statusHistory_.push_back(text);
}

void InMemoryControls::RecordShortAddress(const Utf8Text& service, const Utf8Text& longUrl,
                                          const Utf8Text& shortUrl, const Utf8Text& verdict) {
    Request request(*this);
    recorded_.push_back({service, longUrl, shortUrl});
    if (!verdict.empty()) {
        recorded_.back().push_back(verdict);
    }
}

void InMemoryControls::CopyToClipboard(const Utf8Text& text) {
    Request request(*this);
    copied_.push_back(text);
}

std::vector<Utf8Text> InMemoryControls::Copied() {
    Request request(*this);
    return copied_;
}

void InMemoryControls::OpenWithAssociatedProgram(const Text& path, const Text& failure) {
    Request request(*this);
    openedPaths_.push_back(path);
    if (!openable_) {
        statusHistory_.push_back(failure);
    }
}

PageSettings InMemoryControls::Settings() {
    Request request(*this);
    return settings_;
}

void InMemoryControls::RememberPluginSwitch(const Text& fileName, bool on) {
    Request request(*this);
    if (on) {
        settings_.switchedOff.erase(fileName);
    } else {
        settings_.switchedOff.insert(fileName);
    }
}

bool InMemoryControls::AskYesNo(const Text& question) {
    Request request(*this);
    questions_.push_back(question);
    return answer_;
}

std::optional<Utf8Text> InMemoryControls::AskForText(const Utf8Text& title,
                                                     const Utf8Text& initial) {
    Request request(*this);
    textQuestions_.push_back(title);
    return textAnswer_ ? *textAnswer_ : std::optional<Utf8Text>(initial);
}

bool InMemoryControls::MoveToTrash(const Text& path) {
    Request request(*this);
    if (trashFolder_.empty()) {
        return false;
    }
    const std::filesystem::path from(path);
    std::error_code failed;
    std::filesystem::rename(from, std::filesystem::path(trashFolder_) / from.filename(), failed);
    return !failed;
}

void InMemoryControls::RunAsOneStep(const std::function<void()>& step) {
    Request request(*this);
    step();
}

void InMemoryControls::SetEditText(Control edit, const Text& text) {
    Lock lock(mutex_);
    Of(edit).text = text;
}

void InMemoryControls::SetChecked(Control checkBox, bool checked) {
    Lock lock(mutex_);
    Of(checkBox).checked = checked;
}

void InMemoryControls::SetCurrentIndex(Control dropDown, int index) {
    Lock lock(mutex_);
    State& state = Of(dropDown);
    state.current = index >= 0 && index < static_cast<int>(state.items.size()) ? index : -1;
}

void InMemoryControls::SetCurrentRow(Control list, int row) {
    Lock lock(mutex_);
    State& state = Of(list);
    state.current = row >= 0 && row < static_cast<int>(state.rows.size()) ? row : -1;
}

void InMemoryControls::SetRows(Control list, const std::vector<RowCells>& rows) {
    Lock lock(mutex_);
    State& state = Of(list);
    state.rows = rows;
    for (RowCells& cells : state.rows) {
        cells.resize(static_cast<size_t>(ColumnCount(list)));
    }
    state.rowChecks.assign(rows.size(), true);
    state.longAddresses.clear();
    state.current = -1;
}

void InMemoryControls::SetOpenable(bool openable) {
    Lock lock(mutex_);
    openable_ = openable;
}

void InMemoryControls::SetRowChecked(Control list, int row, bool checked) {
    Lock lock(mutex_);
    auto& checks = Of(list).rowChecks;
    if (row >= 0 && row < static_cast<int>(checks.size())) {
        checks[static_cast<size_t>(row)] = checked;
    }
}

void InMemoryControls::SetSettings(const PageSettings& settings) {
    Lock lock(mutex_);
    settings_ = settings;
}

void InMemoryControls::SetAnswer(bool yes) {
    Lock lock(mutex_);
    answer_ = yes;
}

void InMemoryControls::SetTextAnswer(std::optional<Utf8Text> answer) {
    Lock lock(mutex_);
    textAnswer_ = std::move(answer);
}

void InMemoryControls::SetTrashFolder(const std::string& folder) {
    Lock lock(mutex_);
    trashFolder_ = folder;
}

std::vector<RowCells> InMemoryControls::Rows(Control list) {
    Lock lock(mutex_);
    return Of(list).rows;
}

TextList InMemoryControls::Items(Control dropDown) {
    Lock lock(mutex_);
    TextList texts;
    for (const DropDownItem& item : Of(dropDown).items) {
        texts.push_back(item.text);
    }
    return texts;
}

std::vector<DropDownItem> InMemoryControls::MappedItems(Control dropDown) {
    Lock lock(mutex_);
    return Of(dropDown).items;
}

std::vector<bool> InMemoryControls::RowChecks(Control list) {
    Lock lock(mutex_);
    return Of(list).rowChecks;
}

TextList InMemoryControls::Questions() {
    Lock lock(mutex_);
    return questions_;
}

std::vector<Utf8Text> InMemoryControls::TextQuestions() {
    Lock lock(mutex_);
    return textQuestions_;
}

bool InMemoryControls::IsEnabled(Control control) {
    Lock lock(mutex_);
    return Of(control).enabled;
}

Text InMemoryControls::Status() {
    Lock lock(mutex_);
    return statusHistory_.empty() ? Text{} : statusHistory_.back();
}

TextList InMemoryControls::StatusHistory() {
    Lock lock(mutex_);
    return statusHistory_;
}

std::vector<Utf8Text> InMemoryControls::LongAddresses(Control list) {
    Lock lock(mutex_);
    State& state = Of(list);
    std::vector<Utf8Text> addresses(state.rows.size());
    for (const auto& [row, longUrl] : state.longAddresses) {
        if (row < static_cast<int>(addresses.size())) {
            addresses[static_cast<size_t>(row)] = longUrl;
        }
    }
    return addresses;
}

TextList InMemoryControls::OpenedPaths() {
    Lock lock(mutex_);
    return openedPaths_;
}

std::vector<RowCells> InMemoryControls::Recorded() {
    Lock lock(mutex_);
    return recorded_;
}

void InMemoryControls::SetBetweenStepsHook(StepHook hook) {
    Lock lock(mutex_);
    hook_ = std::move(hook);
}

}  // namespace brevix
