#pragma once

// What the front ends need of the layers below the services, and nothing more: where the
// plug-ins live, what counts as a short address, and keeping a window alive while a folder
// is searched on its thread.

#include <functional>
#include <optional>
#include <string_view>

#include "Text.h"

namespace brevix {

// The folder "DLL" beside the program (GBK); empty when the program's folder is unknown.
Text DefaultPluginFolder();

// The text without the blanks around it when it is one short address (an absolute http(s)
// address with a host), by the one rule every answer is judged by.
std::optional<std::string_view> ShortAddressIn(std::string_view text);
inline bool IsShortAddress(std::string_view text) {
    return ShortAddressIn(text).has_value();
}

// Called between the entries of a folder searched on the window's thread, so that its events
// keep flowing; none to stop.
void SetFolderSearchPump(std::function<void()> pump);

}  // namespace brevix
