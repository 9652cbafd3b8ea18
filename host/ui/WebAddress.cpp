#include "WebAddress.h"

namespace brevix {

std::optional<QUrl> WebAddressOf(const QString& text) {
    // Plain-text services end their answer with a line break; blanks around it are no part
    // of the address.
    const QUrl address(text.trimmed(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = address.scheme();  // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    return address;
}

}  // namespace brevix
