#pragma once

#include <QFont>

namespace brevix {

// Pixel sizes of the window's text: most controls, the tab captions, the note on the settings page.
inline constexpr int kControlFontPixels = 12;
inline constexpr int kTabFontPixels = 14;
inline constexpr int kNoteFontPixels = 16;

// The window's face at a pixel height. Where the face is missing, fontconfig substitutes one
// and Qt falls back per character to any installed font that has the CJK glyphs.
QFont WindowFont(int pixelSize);

}  // namespace brevix
