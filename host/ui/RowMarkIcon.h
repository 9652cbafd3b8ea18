#pragma once

#include <QIcon>

#include "WindowControls.h"

namespace brevix {

// The small picture a result row shows beside its text: a green tick for a verified short
// address, an amber "!" for one to look at, a red cross for a failure; no icon for kNone.
// Drawn here, so they look the same under every style and platform (offscreen too).
QIcon RowMarkIcon(RowMark mark);

}  // namespace brevix
