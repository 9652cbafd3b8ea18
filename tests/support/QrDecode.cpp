#include "QrDecode.h"

#include <zbar.h>

#include <memory>
#include <sstream>

namespace brevix::test {
namespace {

// In C++ the library's C interface lives in its namespace.
using namespace zbar;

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
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    const std::unique_ptr<zbar_image_t, ImageFree> image(zbar_image_create());
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    // zbar only reads the pixels; the vector outlives the image.
    zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
    std::vector<std::string> texts;
    if (zbar_scan_image(scanner.get(), image.get()) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol != nullptr;
             symbol = zbar_symbol_next(symbol)) {
            texts.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        }
    }
    return texts;
}

std::vector<unsigned char> GreyFromHalfBlocks(const std::string& text, int scale, int& width,
                                              int& height) {
    const std::string upper = "\u2580";
    const std::string lower = "\u2584";
    const std::string full = "\u2588";
    std::vector<std::vector<bool>> light;  // module rows
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<bool> top;
        std::vector<bool> bottom;
        for (size_t at = 0; at < line.size();) {
            const auto starts = [&](const std::string& cell) {
                return line.compare(at, cell.size(), cell) == 0;
            };
            if (line[at] == ' ') {
                top.push_back(false);
                bottom.push_back(false);
                at += 1;
            } else if (starts(full) || starts(upper) || starts(lower)) {
                top.push_back(starts(full) || starts(upper));
                bottom.push_back(starts(full) || starts(lower));
                at += full.size();
            } else {
                return {};  // not a half-block picture
            }
        }
        light.push_back(top);
        light.push_back(bottom);
    }
    const size_t columns = light.empty() ? 0 : light.front().size();
    width = static_cast<int>(columns) * scale;
    height = static_cast<int>(light.size()) * scale;
    std::vector<unsigned char> grey;
    for (const std::vector<bool>& row : light) {
        if (row.size() != columns) {
            return {};
        }
        for (int repeat = 0; repeat < scale; ++repeat) {
            for (const bool isLight : row) {
                grey.insert(grey.end(), static_cast<size_t>(scale), isLight ? 255 : 0);
            }
        }
    }
    return grey;
}

}  // namespace brevix::test
