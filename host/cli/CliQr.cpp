#include "CliQr.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "QrCode.h"
#include "QrPng.h"
#include "QrText.h"

namespace brevix::cli {

std::string QrTextOf(std::string_view shortAddress) {
    const std::optional<qr::QrMatrix> code = qr::EncodeQr(shortAddress);
    return code ? qr::HalfBlockText(*code) : std::string();
}

std::string WriteQrPng(const std::string& folder, std::string_view shortAddress) {
    const std::optional<qr::QrMatrix> code = qr::EncodeQr(shortAddress);
    if (!code) {
        return "无法生成二维码";
    }
    const std::string png = qr::PngBytes(*code);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path =
        std::filesystem::path(folder) / qr::PictureFileName(shortAddress);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    file.close();
    if (png.empty() || !file) {
        return "二维码图片无法保存：" + path.string();
    }
    return {};
}

}  // namespace brevix::cli
