#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace brevix {

// The text as an address for the browser when it is an http:// or https:// address with a
// host, nothing otherwise. Blanks and line breaks around the text are dropped first. A result
// text comes from a remote service and is not trusted.
std::optional<QUrl> WebAddressOf(const QString& text);

}  // namespace brevix
