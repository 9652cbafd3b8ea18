/*
 * Compares the host of an address with those of the short addresses in the history, which is
 * opened read-only.
 */
#include "SeenShortAddress.h"

#include <filesystem>
#include <memory>
#include <string>

#include "HistoryStore.h"
#include "HostKey.h"

namespace brevix {

bool IsSeenShortAddress(std::string_view address) {
    const std::string host = webkit::HostKey(address);
    const std::string path = history::DefaultHistoryPath();
    std::error_code ignored;
    // Given an error code, exists returns false rather than throwing.
    if (host.empty() || path.empty() || !std::filesystem::exists(path, ignored)) {
        return false;
    }
    const std::unique_ptr<history::HistoryStore> store = history::HistoryStore::Open(
        path, nullptr, history::HistoryStore::kBusyWait, history::HistoryStore::Access::kReadOnly);
    bool seen = false;
    // The entries that hold the host anywhere, newest first, until one's short address is on it.
    return store &&
           store->Search(
               host, -1,
               [&](const history::HistoryEntry& entry) {
                   // The host may stand elsewhere in the entry, such as its long address, so only
                   // the short address's host decides.
                   seen = webkit::HostKey(entry.shortUrl) == host;
                   return !seen;
               },
               nullptr) &&
           seen;
}

}  // namespace brevix
