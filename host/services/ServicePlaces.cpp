/*
 * Passes three requests straight on to the layers below, so that callers need none of those
 * layers' headers.
 */
#include "ServicePlaces.h"

#include <utility>

#include "FileSearch.h"
#include "ProgramFolder.h"
#include "ShortUrl.h"

namespace brevix {

Text DefaultPluginFolder() {
    return PluginFolder();
}

std::optional<std::string_view> ShortAddressIn(std::string_view text) {
    return webkit::ShortUrlIn(text);
}

void SetFolderSearchPump(std::function<void()> pump) {
    SetMessagePump(std::move(pump));
}

}  // namespace brevix
