#include "QrPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace brevix::qr {
namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFFU);
    }
}

// One chunk: length, type, data, and the CRC of type and data.
void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t typeAt = png.size();
    png += type;
    png += data;
    const auto* crcFrom = reinterpret_cast<const Bytef*>(png.data() + typeAt);
    AppendBigEndian(png, static_cast<uint32_t>(
                             crc32(0, crcFrom, static_cast<uInt>(type.size() + data.size()))));
}

}  // namespace

std::string PngBytes(const QrMatrix& code, int modulePixels) {
    if (modulePixels < 1 || code.size() < 1 || code.size() > 1000 || modulePixels > 100) {
        return {};
    }
    const uint32_t side = static_cast<uint32_t>(code.size() * modulePixels);
    // Each line: filter type 0 (none), then one bit a pixel, eight to a byte, 1 for white.
    const size_t lineBytes = (side + 7) / 8;
    std::string pixels;
    pixels.reserve(static_cast<size_t>(side) * (lineBytes + 1));
    std::string line(lineBytes, '\0');
    for (uint32_t y = 0; y < side; ++y) {
        // Lines within one row of modules are the same: made once a module row.
        if (y % static_cast<uint32_t>(modulePixels) == 0) {
            std::fill(line.begin(), line.end(), '\0');
            for (uint32_t x = 0; x < side; ++x) {
                if (!code.IsDark(static_cast<int>(y) / modulePixels,
                                 static_cast<int>(x) / modulePixels)) {
                    line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
                }
            }
        }
        pixels += '\0';
        pixels += line;
    }
    uLongf packedSize = compressBound(pixels.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(pixels.data()), pixels.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string header;
    AppendBigEndian(header, side);
    AppendBigEndian(header, side);
    header += '\x01';  // bit depth
    header += '\x00';  // colour type: grey
    header += '\x00';  // compression: deflate
    header += '\x00';  // filter method
    header += '\x00';  // no interlace

    std::string png("\x89PNG\r\n\x1A\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

std::string PictureFileName(std::string_view shortAddress) {
    if (const size_t scheme = shortAddress.find("://"); scheme != std::string_view::npos) {
        shortAddress.remove_prefix(scheme + 3);
    }
    std::string name;
    for (const char character : shortAddress) {
        const bool kept =
            (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
            (character >= '0' && character <= '9') || character == '-' || character == '.';
        name += kept ? character : '_';
    }
    // No hidden file, and no "." or ".." however the address ends.
    if (name.empty() || name.front() == '.') {
        name.insert(0, 1, '_');
    }
    return name + ".png";
}

}  // namespace brevix::qr
