#include "WebAddress.h"

namespace brevix {

std::optional<QUrl> WebAddressOf(const QString& text) {
    const QUrl address(text, QUrl::StrictMode);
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
