#include "CliQr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "QrCode.h"
#include "QrPng.h"
#include "QrText.h"
#include "UniqueFd.h"
#include "WholeWrite.h"

namespace brevix::cli {
namespace {

// Far more pictures of one name than a folder ever holds; the search for a free name ends.
constexpr int kLastSuffix = 100000;

// "is.gd_abc.png" with the suffix -N before its extension: "is.gd_abc-2.png".
std::string Suffixed(const std::string& name, int number) {
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + '-' + std::to_string(number) + name.substr(dot);
}

}  // namespace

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
    const UniqueFd directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string name = qr::PictureFileName(shortAddress);
    std::string taken = name;
    // Only a name that nothing holds yet, not even a symbolic link: no file is ever written
    // over, and two addresses whose names meet get a picture each.
    for (int number = 2; directory.valid() && !png.empty() && number <= kLastSuffix; ++number) {
        const UniqueFd file(openat(directory.get(), taken.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.valid()) {
            if (WriteWhole(file.get(), png)) {
                return {};
            }
            unlinkat(directory.get(), taken.c_str(), 0);
            break;
        }
        if (errno != EEXIST) {
            break;
        }
        taken = Suffixed(name, number);
    }
    return "二维码图片无法保存：" + (std::filesystem::path(folder) / taken).string();
}

}  // namespace brevix::cli
