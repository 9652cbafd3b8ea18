#pragma once

// Reading and replacing the settings file without ever blocking on what stands in its place.
#include <cstddef>
#include <string>
#include <string_view>

namespace brevix {

// What is found where the settings file goes.
enum class SettingsFile {
    Missing,
    Usable,
    Unparsable,  // a regular file that is no settings text, or larger than any such text
    NoFile,      // a folder, a FIFO, a device, or nothing that can be opened
};

namespace settings {

// A settings file holds a few lines; anything larger is no settings file.
inline constexpr size_t kLargestFile = 1 << 20;

// Looks at `path` and, when Usable, puts its bytes in `text`: a regular file of at most
// kLargestFile bytes, UTF-8 text without control characters other than line breaks, tabs and
// DEL (which QSettings writes as it is).
// Opened non-blocking, so a FIFO or device in its place never holds the caller up.
SettingsFile ReadSettingsFile(const std::string& path, std::string& text);

// Whether `text` is one that ReadSettingsFile takes: nothing else is ever written.
bool IsReadableSettingsText(std::string_view text);

// Whether the file at `path` (or where its link leads) is a regular file whose mode bits give us
// no write permission: the user made it read-only, so it is left as it is. The bits are looked at
// rather than asked of open(), which root passes regardless.
bool IsReadOnlyFile(const std::string& path);

// Replaces the file at `path` with `text` at once: a temporary file beside it, renamed over it,
// so a reader sees the old text or the new one, never a part. Makes the file's folder when it
// is missing; keeps an existing file's permissions; writes through a symbolic link to its target.
[[nodiscard]] bool ReplaceSettingsFile(const std::string& path, std::string_view text);

}  // namespace settings
}  // namespace brevix
