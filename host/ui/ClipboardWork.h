#pragma once

// What `brevix --shorten-clipboard` and its kin do with the clipboard's text, apart from the
// clipboard and the desktop: a mode takes the text and says what goes on the clipboard, what
// the notification says and how the program ends.
#include <functional>
#include <optional>
#include <string>

#include "ServiceContext.h"

namespace brevix {

// Exit statuses of a clipboard mode.
inline constexpr int kClipboardDone = 0;
inline constexpr int kClipboardFailed = 1;     // the service gave no answer to use
inline constexpr int kClipboardNoAddress = 2;  // the clipboard held no address

struct ClipboardAnswer {
    // The clipboard's new text (UTF-8); nothing leaves the clipboard as it is.
    std::optional<std::string> replacement;
    std::string summary;  // the notification's title and text (UTF-8)
    std::string body;
    int status = kClipboardFailed;
};

// Takes the clipboard's text (UTF-8, as it was found) and makes its calls on `services`, which
// the mode owns for the program's run; runs on the program's thread.
using ClipboardWork =
    std::function<ClipboardAnswer(ServiceContext& services, const std::string& clipboardText)>;

// --shorten-clipboard: the one web address the clipboard holds, shortened through the service
// chosen as "剪贴板服务" in the settings, and kept in the history when "保存历史记录" says so.
// The service's runner is started as soon as the service is known, while the history opens.
ClipboardAnswer ShortenClipboardText(ServiceContext& services, const std::string& clipboardText);

// --expand-clipboard: the one web address the clipboard holds, followed to where it leads; that
// address goes on the clipboard. Nothing is kept in the history.
ClipboardAnswer ExpandClipboardText(ServiceContext& services, const std::string& clipboardText);

}  // namespace brevix
