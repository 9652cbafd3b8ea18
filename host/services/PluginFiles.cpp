/*
 * Finds a folder's service files by their endings and tells description files from libraries.
 */
#include "PluginFiles.h"

#include <algorithm>

#include "FileSearch.h"

namespace brevix {

TextList PluginFiles(const Text& folder, std::vector<std::string>* unnamable) {
    TextList paths;
    // FindFiles would take an empty folder text for "/".
    if (!folder.empty()) {
        FindFilesMatchingAny(folder, {"*.dll", "*.sxcu"}, paths, true, unnamable);
    }
    return paths;
}

bool IsDescriptionFile(std::string_view path) {
    constexpr std::string_view kEnding = ".sxcu";
    // For a shorter path the subtraction below would wrap around and substr would throw.
    if (path.size() < kEnding.size()) {
        return false;
    }
    const std::string_view end = path.substr(path.size() - kEnding.size());
    // Only A to Z are folded, whatever the locale: ".SXCU" matches.
    return std::equal(end.begin(), end.end(), kEnding.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
    });
}

}  // namespace brevix
