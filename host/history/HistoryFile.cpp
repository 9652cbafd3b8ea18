#include "HistoryFile.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "HistorySql.h"

namespace brevix::history {
namespace {

// Its folder when the file is not there yet.
std::string Folder(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool CannotWrite(const std::string& path) {
    return access(path.c_str(), W_OK) != 0 && errno != ENOENT;
}

}  // namespace

int FileKind(const std::string& path) {
    struct stat status {};
    // stat(), never open(): it follows a link and does not wait for a pipe's writer.
    if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        return SQLITE_OK;  // what is not there is made, or said, by the open
    }
    return S_ISDIR(status.st_mode) ? kIsFolder : kNotRegularFile;
}

bool OnReadOnlyFileSystem(const std::string& path) {
    struct statvfs fileSystem {};
    return (statvfs(path.c_str(), &fileSystem) == 0 ||
            statvfs(Folder(path).c_str(), &fileSystem) == 0) &&
           (fileSystem.f_flag & ST_RDONLY) != 0;
}

bool CannotWriteBeside(const std::string& path) {
    return access(Folder(path).c_str(), W_OK) != 0 || CannotWrite(path + "-wal") ||
           CannotWrite(path + "-shm");
}

std::string ImmutableUri(const std::string& path) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    // "file://" and an empty authority, then the path with every byte that could be URI
    // syntax escaped.
    std::string uri = "file://";
    for (const char character : absolute.empty() ? path : absolute) {
        const auto byte = static_cast<unsigned char>(character);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '.' ||
                           byte == '-' || byte == '_' || byte == '~';
        if (plain) {
            uri += character;
        } else {
            uri += '%';
            uri += kHex[byte >> 4U];
            uri += kHex[byte & 0xFU];
        }
    }
    return uri + "?mode=ro&immutable=1";
}

}  // namespace brevix::history
