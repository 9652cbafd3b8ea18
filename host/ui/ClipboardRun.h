#pragma once

// `brevix --shorten-clipboard`: the program works on the clipboard's text instead of showing
// its window. It reads the clipboard, lets the mode's work make the new text, puts that on the
// clipboard, says what happened in one line on standard error and in a desktop notification,
// and, having put something there,
// stays until another program takes the clipboard over (with no clipboard manager the text
// would go with the program), at most a few minutes.
#include <QStringList>
#include <optional>

#include "ClipboardWork.h"

namespace brevix {

// The work of the clipboard mode that the command line asks for; nothing when it asks for the
// window.
std::optional<ClipboardWork> ClipboardModeOf(const QStringList& arguments);

// Runs `work` on the clipboard; the program's exit status. Needs a QGuiApplication.
int RunOnClipboard(const ClipboardWork& work);

}  // namespace brevix
