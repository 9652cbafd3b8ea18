#include "QrText.h"

namespace brevix::qr {

std::string HalfBlockText(const QrMatrix& code) {
    // Indexed by (upper light) * 2 + (lower light).
    static constexpr const char* kCells[] = {" ", "\u2584", "\u2580", "\u2588"};
    std::string text;
    for (int row = 0; row < code.size(); row += 2) {
        for (int column = 0; column < code.size(); ++column) {
            const bool upperLight = !code.IsDark(row, column);
            // Below an odd last row lies more quiet zone: light.
            const bool lowerLight = row + 1 >= code.size() || !code.IsDark(row + 1, column);
            text += kCells[(upperLight ? 2 : 0) + (lowerLight ? 1 : 0)];
        }
        text += '\n';
    }
    return text;
}

}  // namespace brevix::qr
