#pragma once

// Reads QR codes back from pictures with zbar, so tests compare what was drawn with what was
// meant, never the drawing with itself.
#include <string>
#include <vector>

namespace brevix::test {

// The texts of the QR codes found in an 8-bit grey picture of `width` x `height` pixels.
std::vector<std::string> DecodeQrCodes(int width, int height,
                                       const std::vector<unsigned char>& grey);

// A terminal's colours: its default foreground and background, and the 16 colours that the
// ANSI escapes 30-37 / 40-47 (0-7) and 90-97 / 100-107 (8-15) name. 0xRRGGBB each.
struct TerminalTheme {
    unsigned foreground;
    unsigned background;
    unsigned palette[16];
};
// GNOME Terminal's Tango on a dark background, and Solarized light.
extern const TerminalTheme kDarkTheme;
extern const TerminalTheme kLightTheme;

// Half-block terminal text, with or without ANSI colour escapes, back into a grey picture as
// a terminal of `theme` shows it, `scale` pixels a module. Empty for text that is no
// half-block picture.
std::vector<unsigned char> GreyFromTerminalText(const std::string& text, const TerminalTheme& theme,
                                                int scale, int& width, int& height);

}  // namespace brevix::test
