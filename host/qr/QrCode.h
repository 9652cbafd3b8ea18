#pragma once

// A short address as a QR code: the modules, ready to be drawn as text, a picture or a file.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace brevix::qr {

// The quiet zone that readers need around the symbol, in modules.
inline constexpr int kQuietZone = 4;

// A square of modules, the quiet zone included (all light).
class QrMatrix {
  public:
    QrMatrix(int size, std::vector<bool> dark) : size_(size), dark_(std::move(dark)) {}

    // Modules per side, quiet zone included.
    int size() const { return size_; }
    // True for a dark module; false outside the square.
    bool IsDark(int row, int column) const {
        return row >= 0 && column >= 0 && row < size_ && column < size_ &&
               dark_[static_cast<size_t>(row) * static_cast<size_t>(size_) +
                     static_cast<size_t>(column)];
    }

  private:
    int size_;
    std::vector<bool> dark_;
};

// The QR code of `text` (its bytes, for an address its UTF-8), error correction level M.
// Nothing for an empty text, a text holding a NUL byte, or one too long for any QR code.
std::optional<QrMatrix> EncodeQr(std::string_view text);

}  // namespace brevix::qr
