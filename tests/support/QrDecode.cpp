/*
 * Turns half-block terminal text into an 8-bit grey picture and reads the QR codes out of such a
 * picture with zbar. GreyFromTerminalText walks the text cell by cell, lets Apply change the
 * current colours at each escape and has Grey reduce a colour to one brightness byte. Its bytes,
 * together with the width and height it reports, are what DecodeQrCodes takes, so a test calls the
 * two one after the other. Neither keeps state between calls.
 */
#include "QrDecode.h"

#include <zbar.h>

#include <memory>
#include <sstream>

namespace brevix::test {
namespace {

// In C++ the library's C interface lives in its namespace.
using namespace zbar;

// Lets unique_ptr release the C handles with zbar's own destroy functions.
struct ScannerFree {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageFree {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

}  // namespace

std::vector<std::string> DecodeQrCodes(int width, int height,
                                       const std::vector<unsigned char>& grey) {
    const std::unique_ptr<zbar_image_scanner_t, ScannerFree> scanner(zbar_image_scanner_create());
    // ZBAR_NONE addresses all symbologies at once, so this switches every barcode type off before
    // the next line turns QR on. In the reverse order no code would be read.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    const std::unique_ptr<zbar_image_t, ImageFree> image(zbar_image_create());
    // Y800 is one brightness byte per pixel, so `grey` has to hold width * height bytes, row after
    // row without padding.
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    // zbar only reads the pixels; the vector outlives the image.
    zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
    std::vector<std::string> texts;
    // Zero means that no symbol was found and a negative result is an error; both leave the list
    // empty.
    if (zbar_scan_image(scanner.get(), image.get()) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol != nullptr;
             symbol = zbar_symbol_next(symbol)) {
            // The length is passed because a QR code may contain zero bytes. The string is a copy,
            // since the symbol goes away with the image.
            texts.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        }
    }
    return texts;
}

// The default foreground is lighter than the background here and darker in kLightTheme, so blocks
// drawn without colour escapes come out inverted between the two.
const TerminalTheme kDarkTheme = {
    0xD3D7CF,
    0x2E3436,
    {0x2E3436, 0xCC0000, 0x4E9A06, 0xC4A000, 0x3465A4, 0x75507B, 0x06989A, 0xD3D7CF, 0x555753,
     0xEF2929, 0x8AE234, 0xFCE94F, 0x729FCF, 0xAD7FA8, 0x34E2E2, 0xEEEEEC},
};
const TerminalTheme kLightTheme = {
    0x657B83,
    0xFDF6E3,
    {0x073642, 0xDC322F, 0x859900, 0xB58900, 0x268BD2, 0xD33682, 0x2AA198, 0xEEE8D5, 0x002B36,
     0xCB4B16, 0x586E75, 0x657B83, 0x839496, 0x6C71C4, 0x93A1A1, 0xFDF6E3},
};

namespace {

// Weighted brightness in whole numbers. The weights add up to 1000, so white stays 255 and the
// result fits a byte; 0xCC0000 gives 299 * 204 / 1000 = 60.
unsigned char Grey(unsigned rgb) {
    const unsigned red = (rgb >> 16) & 0xFF;
    const unsigned green = (rgb >> 8) & 0xFF;
    const unsigned blue = rgb & 0xFF;
    return static_cast<unsigned char>((299 * red + 587 * green + 114 * blue) / 1000);
}

// The colours after one "ESC [ ... m" whose parameters are `parameters`.
void Apply(const std::string& parameters, const TerminalTheme& theme, unsigned& foreground,
           unsigned& background) {
    // An empty list means a reset, but getline would yield no item from an empty stream, hence the
    // explicit "0".
    std::istringstream numbers(parameters.empty() ? "0" : parameters);
    for (std::string item; std::getline(numbers, item, ';');) {
        const int code = item.empty() ? 0 : std::stoi(item);
        if (code == 0) {
            foreground = theme.foreground;
            background = theme.background;
        } else if (code >= 30 && code <= 37) {
            foreground = theme.palette[code - 30];
        } else if (code >= 90 && code <= 97) {
            // The bright colours sit in the upper half of the palette: 91 gives index 9.
            foreground = theme.palette[code - 90 + 8];
        } else if (code == 39) {
            foreground = theme.foreground;
        } else if (code >= 40 && code <= 47) {
            background = theme.palette[code - 40];
        } else if (code >= 100 && code <= 107) {
            background = theme.palette[code - 100 + 8];
        } else if (code == 49) {
            background = theme.background;
        }
    }
}

}  // namespace

std::vector<unsigned char> GreyFromTerminalText(const std::string& text, const TerminalTheme& theme,
                                                int scale, int& width, int& height) {
    const std::string upper = "\u2580";
    const std::string lower = "\u2584";
    const std::string full = "\u2588";
    std::vector<std::vector<unsigned char>> pixels;  // module rows
    // Declared outside the line loop because a terminal keeps its colours across line breaks until
    // an escape changes them.
    unsigned foreground = theme.foreground;
    unsigned background = theme.background;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<unsigned char> top;
        std::vector<unsigned char> bottom;
        for (size_t at = 0; at < line.size();) {
            const auto starts = [&](const std::string& cell) {
                return line.compare(at, cell.size(), cell) == 0;
            };
            if (starts("\x1b[")) {
                const size_t end = line.find('m', at);
                if (end == std::string::npos) {
                    return {};
                }
                Apply(line.substr(at + 2, end - at - 2), theme, foreground, background);
                at = end + 1;
            } else if (line[at] == ' ') {
                top.push_back(Grey(background));
                bottom.push_back(Grey(background));
                at += 1;
            } else if (starts(full) || starts(upper) || starts(lower)) {
                // Each character is one module wide and two high. The upper block paints its top
                // half in the foreground and leaves the bottom in the background, the lower block
                // does the opposite, and the full block paints both.
                top.push_back(Grey(starts(full) || starts(upper) ? foreground : background));
                bottom.push_back(Grey(starts(full) || starts(lower) ? foreground : background));
                // All three block characters take three bytes in UTF-8, so one size serves for
                // each.
                at += full.size();
            } else {
                return {};  // not a half-block picture
            }
        }
        pixels.push_back(top);
        pixels.push_back(bottom);
    }
    const size_t columns = pixels.empty() ? 0 : pixels.front().size();
    width = static_cast<int>(columns) * scale;
    height = static_cast<int>(pixels.size()) * scale;
    std::vector<unsigned char> grey;
    for (const std::vector<unsigned char>& row : pixels) {
        // Lines of unequal width, an empty one among them, cannot form a rectangle.
        if (row.size() != columns) {
            return {};
        }
        // Every module becomes a square of scale x scale pixels: one line of 2 characters at scale
        // 3 gives a 6 x 6 picture of 36 bytes.
        for (int repeat = 0; repeat < scale; ++repeat) {
            for (const unsigned char shade : row) {
                grey.insert(grey.end(), static_cast<size_t>(scale), shade);
            }
        }
    }
    return grey;
}

}  // namespace brevix::test
