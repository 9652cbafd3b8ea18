#include "SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "IniText.h"
#include "IniValue.h"
#include "SettingsLock.h"

namespace brevix {

namespace {

using settings::IniText;
using settings::IniValue;

// Every value of the file with its key: `visit(key, member)` with a pointer to the member of
// UserSettings that the key holds. The keys are those QSettings wrote for earlier versions.
template <typename Visit>
void ForEachKey(Visit&& visit) {
    visit("window/alwaysOnTop", &UserSettings::alwaysOnTop);
    visit("plugins/autoLoad", &UserSettings::autoLoad);
    visit("plugins/directDelete", &UserSettings::directDelete);
    visit("plugins/customFolder", &UserSettings::customFolder);
    visit("plugins/folder", &UserSettings::folder);
    visit("plugins/switchedOff", &UserSettings::switchedOff);
    visit("threads/custom", &UserSettings::customThreads);
    visit("threads/count", &UserSettings::threads);
    visit("history/save", &UserSettings::saveHistory);
    visit("links/verify", &UserSettings::verifyLinks);
    visit("generate/copyWhenDone", &UserSettings::copyWhenDone);
    visit("clipboard/service", &UserSettings::clipboardService);
}

std::string IniForm(bool value) {
    return value ? "true" : "false";
}
std::string IniForm(int value) {
    return std::to_string(value);
}
std::string IniForm(const std::string& value) {
    return settings::IniStringText(value);
}
std::string IniForm(const std::vector<std::string>& value) {
    return settings::IniListText(value);
}

// Each reader leaves `into` as it is and says false for a value it cannot take.
bool Read(const IniValue& value, bool& into) {
    std::string text;
    if (!settings::IniValueAsText(value, text) || (text != "true" && text != "false")) {
        return false;
    }
    into = text == "true";
    return true;
}

// The thread count: a whole number as QString::toInt reads it, within the bounds.
bool Read(const IniValue& value, int& into) {
    std::string text;
    if (!settings::IniValueAsText(value, text)) {
        return false;
    }
    std::string_view digits = text;
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    digits.remove_prefix(std::min(digits.find_first_not_of(kSpace), digits.size()));
    digits.remove_suffix(digits.size() -
                         std::min(digits.find_last_not_of(kSpace) + 1, digits.size()));
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    if (negative || digits.size() > 2) {
        return false;  // below or far above the bounds
    }
    const int number = digits.empty() ? 0 : std::stoi(std::string(digits));
    if (number < kMinThreads || number > kMaxThreads) {
        return false;
    }
    into = number;
    return true;
}

bool Read(const IniValue& value, std::string& into) {
    return settings::IniValueAsText(value, into);
}

bool Read(const IniValue& value, std::vector<std::string>& into) {
    return settings::IniValueAsList(value, into);
}

// An absolute folder named by the variable; empty when it is unset, empty or relative.
std::string AbsoluteFolder(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string SettingsStore::FilePath() {
    if (const std::string config = AbsoluteFolder("XDG_CONFIG_HOME"); !config.empty()) {
        return config + "/brevix/brevix.ini";
    }
    if (const std::string home = AbsoluteFolder("HOME"); !home.empty()) {
        return home + "/.config/brevix/brevix.ini";
    }
    return {};
}

SettingsStore::SettingsStore() {
    const std::string path = FilePath();
    if (path.empty()) {
        return;
    }
    std::string text;
    switch (settings::ReadSettingsFile(path, text)) {
        case SettingsFile::Missing:
            return;
        case SettingsFile::NoFile:
            readFailed_ = true;
            return;
        case SettingsFile::Unparsable:
            readFailed_ = true;
            replaceOnSave_ = true;
            return;
        case SettingsFile::Usable:
            break;
    }
    const IniText file(std::move(text));
    if (file.Malformed()) {
        readFailed_ = true;
        replaceOnSave_ = true;
        return;
    }
    ForEachKey([&](std::string_view key, auto member) {
        const std::optional<std::string_view> raw = file.RawValue(key);
        if (raw && !Read(settings::ParseIniValue(*raw), values_.*member)) {
            unreadKeys_.emplace_back(key);
        }
    });
    onFile_ = values_;
    readFailed_ = !unreadKeys_.empty();
}

SettingsStore::SaveOutcome SettingsStore::Save(const UserSettings& values) {
    values_ = values;
    const std::string path = FilePath();
    if (path.empty()) {
        return SaveOutcome::Failed;
    }
    const std::optional<settings::SettingsLock> lock = settings::SettingsLock::Take(path);
    if (!lock) {
        return SaveOutcome::Failed;
    }
    std::string text;
    const SettingsFile state = settings::ReadSettingsFile(path, text);
    if (state == SettingsFile::NoFile) {
        return SaveOutcome::Failed;
    }
    if (settings::IsReadOnlyFile(path)) {
        return SaveOutcome::ReadOnly;
    }
    IniText file(std::move(text));
    // A file that cannot be read is replaced whole, and only now, when the user changed
    // something: until then it stays as it is, for the user to look at.
    const bool replace = replaceOnSave_ || state == SettingsFile::Unparsable || file.Malformed();
    if (replace) {
        file = IniText();
    }
    // Only what differs from what reached the file (and what could not be read) is written,
    // over the file as it is now: what another window wrote meanwhile stays.
    bool changed = false;
    ForEachKey([&](std::string_view key, auto member) {
        if (replace || values_.*member != onFile_.*member ||
            std::ranges::find(unreadKeys_, key) != unreadKeys_.end()) {
            file.Set(key, IniForm(values_.*member));
            changed = true;
        }
    });
    // A file the next start would throw away is never written.
    if (changed && file.Text().size() > settings::kLargestFile) {
        return SaveOutcome::TooLarge;
    }
    if (changed && (!settings::IsReadableSettingsText(file.Text()) ||
                    !settings::ReplaceSettingsFile(path, file.Text()))) {
        return SaveOutcome::Failed;
    }
    onFile_ = values_;
    replaceOnSave_ = false;
    unreadKeys_.clear();
    return replace ? SaveOutcome::Replaced : SaveOutcome::Saved;
}

bool HistoryIsKept() {
    return SettingsStore().Values().saveHistory;
}

}  // namespace brevix
