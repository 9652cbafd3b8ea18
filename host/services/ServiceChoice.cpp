/*
 * Choosing takes two steps: ServicesToChooseFrom reads the entries from the folder, then
 * ChooseServices filters that list by name. Both must be given the same names, since the first may
 * have listed only the files these name.
 */
#include "ServiceChoice.h"

#include <algorithm>
#include <utility>

#include "AsciiText.h"
#include "ServiceListing.h"
#include "Utf8Sequence.h"

namespace brevix {
namespace {

// A name matches as the file system holds it and as the output shows it, where each bad
// UTF-8 sequence reads U+FFFD.
bool SameName(const std::string& held, const std::string& name) {
    // A file name holding a stray byte 0xFF is found by that byte and by the U+FFFD shown for it.
    return EqualIgnoringAsciiCase(held, name) ||
           EqualIgnoringAsciiCase(WithReplacementCharacters(held), name);
}

bool Matches(const ServiceEntry& service, const std::string& name) {
    // An entry that failed to load is matched by its file name alone.
    return (!service.LoadFailed() && SameName(ServiceName(service), name)) ||
           SameName(service.fileName, name);
}

}  // namespace

std::vector<ServiceEntry> ServicesToChooseFrom(ServiceContext& context, const Text& folder,
                                               const std::vector<std::string>& names, int lanes) {
    if (std::optional<std::vector<ServiceEntry>> named =
            ListNamedServiceFiles(context, folder, names, lanes)) {
        return std::move(*named);
    }
    // Listing is cancelled by nothing: it always ends.
    return ListServices(context, folder, lanes).value_or(std::vector<ServiceEntry>());
}

ServiceChoice ChooseServices(const std::vector<ServiceEntry>& services,
                             const std::vector<std::string>& names) {
    if (names.empty()) {
        return {services, std::nullopt};
    }
    // All names are checked before any service is chosen, so one unknown name gives an empty
    // choice, not a partial one.
    for (const std::string& name : names) {
        if (std::none_of(services.begin(), services.end(),
                         [&](const ServiceEntry& service) { return Matches(service, name); })) {
            return {{}, name};
        }
    }
    ServiceChoice choice;
    // Walking the services, not the names, keeps list order and adds a service once even when two
    // names match it.
    for (const ServiceEntry& service : services) {
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return Matches(service, name); })) {
            choice.chosen.push_back(service);
        }
    }
    return choice;
}

}  // namespace brevix
