#pragma once

#include <QString>

namespace brevix {

// Where the About page's "检查更新" link leads.
inline constexpr const char* kDownloadPageAddress = "https://brevix.example.org/download";

// The About page's style sheet and HTML document.
QString AboutStyleSheet();
QString AboutHtml();

}  // namespace brevix
