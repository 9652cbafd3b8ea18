#include "QrText.h"

namespace brevix::qr {

namespace {

constexpr const char* kUpperHalf = "\u2580";
constexpr const char* kReset = "\x1b[0m";

// The escape for a cell whose upper module is drawn in the foreground and lower one in the
// background: black (30/40) for dark, bright white (97/107) for light. Bright white rather
// than white (37/47), which many themes draw as a grey.
const char* CellColours(bool upperDark, bool lowerDark) {
    static constexpr const char* kColours[] = {
        "\x1b[97;107m",  // light above, light below
        "\x1b[97;40m",   // light above, dark below
        "\x1b[30;107m",  // dark above, light below
        "\x1b[30;40m",   // dark above, dark below
    };
    return kColours[(upperDark ? 2 : 0) + (lowerDark ? 1 : 0)];
}

}  // namespace

std::string HalfBlockText(const QrMatrix& code) {
    std::string text;
    for (int row = 0; row < code.size(); row += 2) {
        const char* current = nullptr;
        for (int column = 0; column < code.size(); ++column) {
            const bool upperDark = code.IsDark(row, column);
            // Below an odd last row lies more quiet zone: light.
            const bool lowerDark = row + 1 < code.size() && code.IsDark(row + 1, column);
            const char* colours = CellColours(upperDark, lowerDark);
            if (colours != current) {
                text += colours;
                current = colours;
            }
            text += kUpperHalf;
        }
        // Reset before the line break, so that no colour spills into the rest of the line.
        text += kReset;
        text += '\n';
    }
    return text;
}

}  // namespace brevix::qr
