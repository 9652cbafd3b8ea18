// The settings file as another program, an older version or a hand in an editor left it:
// read, one setting changed and saved, and read again. What was saved must read back as the
// values saved, every one of them. Input: CHANGE NUL FILE; the change's first byte picks the
// setting, the rest is its new text (a list is split at commas).
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "SettingsStore.h"
#include "Utf8Sequence.h"

namespace {

using brevix::UserSettings;

// The window's controls only ever hold UTF-8.
std::string AsUtf8(std::string_view text) {
    return brevix::IsWellFormedUtf8(text) ? std::string(text)
                                          : brevix::WithReplacementCharacters(text);
}

std::vector<std::string> SplitAtCommas(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const size_t comma = std::min(text.find(','), text.size());
        items.push_back(AsUtf8(text.substr(0, comma)));
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return items;
}

void Change(UserSettings& values, std::string_view change) {
    const unsigned pick = change.empty() ? 0 : static_cast<unsigned char>(change.front());
    const std::string_view text = change.empty() ? change : change.substr(1);
    switch (pick % 12) {
        case 0:
            values.alwaysOnTop = !values.alwaysOnTop;
            break;
        case 1:
            values.autoLoad = !values.autoLoad;
            break;
        case 2:
            values.directDelete = !values.directDelete;
            break;
        case 3:
            values.customFolder = !values.customFolder;
            break;
        case 4:
            values.folder = AsUtf8(text);
            break;
        case 5:
            values.switchedOff = SplitAtCommas(text);
            break;
        case 6:
            values.customThreads = !values.customThreads;
            break;
        case 7:
            values.threads =
                brevix::kMinThreads + static_cast<int>(pick / 12) % brevix::kMaxThreads;
            break;
        case 8:
            values.saveHistory = !values.saveHistory;
            break;
        case 9:
            values.verifyLinks = !values.verifyLinks;
            break;
        case 10:
            values.copyWhenDone = !values.copyWhenDone;
            break;
        default:
            values.clipboardService = AsUtf8(text);
            break;
    }
}

// The settings live in the scratch folder for the whole run.
const std::string& SettingsPath() {
    static const std::string path = [] {
        const std::string& folder = brevix::fuzz::ScratchFolder();
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        std::filesystem::create_directories(folder + "/brevix");
        return brevix::SettingsStore::FilePath();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 2);
    BREVIX_FUZZ_CHECK(brevix::fuzz::WriteWholeFile(SettingsPath(), parts[1]));

    brevix::SettingsStore store;
    UserSettings values = store.Values();
    BREVIX_FUZZ_CHECK(values.threads >= brevix::kMinThreads &&
                      values.threads <= brevix::kMaxThreads);
    // Read twice, the file gives the same.
    BREVIX_FUZZ_CHECK(brevix::SettingsStore().Values() == values);

    Change(values, parts[0]);
    const brevix::SettingsStore::SaveOutcome saved = store.Save(values);
    using Outcome = brevix::SettingsStore::SaveOutcome;
    BREVIX_FUZZ_CHECK(saved != Outcome::ReadOnly);
    if (saved == Outcome::Saved || saved == Outcome::Replaced) {
        const brevix::SettingsStore reread;
        BREVIX_FUZZ_CHECK(!reread.ReadFailed());
        BREVIX_FUZZ_CHECK(reread.Values() == values);
    }
    return 0;
}
