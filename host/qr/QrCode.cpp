#include "QrCode.h"

#include <qrencode.h>

#include <memory>
#include <string>
#include <utility>

namespace brevix::qr {
namespace {

struct QrcodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::optional<QrMatrix> EncodeQr(std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string terminated(text);
    // Case-sensitive, so the library may still pick compact modes for runs of digits.
    const std::unique_ptr<QRcode, QrcodeFree> code(
        QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (code == nullptr) {
        return std::nullopt;
    }
    const int symbol = code->width;
    const int size = symbol + 2 * kQuietZone;
    std::vector<bool> dark(static_cast<size_t>(size) * static_cast<size_t>(size), false);
    for (int row = 0; row < symbol; ++row) {
        for (int column = 0; column < symbol; ++column) {
            // The lowest bit of each byte is the module's colour; the others say what it is.
            const unsigned char module = code->data[row * symbol + column];
            dark[static_cast<size_t>(row + kQuietZone) * static_cast<size_t>(size) +
                 static_cast<size_t>(column + kQuietZone)] = (module & 1U) != 0;
        }
    }
    return QrMatrix(size, std::move(dark));
}

}  // namespace brevix::qr
