#include "WebAddress.h"

#include "ServicePlaces.h"

namespace brevix {

std::optional<QUrl> WebAddressOf(const QString& text) {
    // The rule every answer is judged by; plain-text services end their answer with a line
    // break, and blanks around it are no part of the address.
    const QByteArray utf8 = text.toUtf8();
    const std::optional<std::string_view> address =
        ShortAddressIn(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!address) {
        return std::nullopt;
    }
    return QUrl(QString::fromUtf8(address->data(), static_cast<qsizetype>(address->size())));
}

}  // namespace brevix
