#include "SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "SmallFile.h"
#include "UniqueFd.h"
#include "Utf8Sequence.h"
#include "WholeWrite.h"

namespace brevix::settings {
namespace {

// A file that is not even text is not one the user wrote.
bool IsSettingsText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F) {
            return false;
        }
    }
    return IsWellFormedUtf8(text);
}

// A new file gets what a file made by the user's editor usually gets.
constexpr mode_t kNewFileMode = 0644;

}  // namespace

SettingsFile ReadSettingsFile(const std::string& path, std::string& text) {
    SmallFile file = ReadSmallFile(path, kLargestFile);
    if (file.problem) {
        switch (*file.problem) {
            case SmallFileProblem::Missing:
                return SettingsFile::Missing;
            case SmallFileProblem::TooLarge:
                return SettingsFile::Unparsable;
            case SmallFileProblem::NotRegularFile:
            case SmallFileProblem::Unreadable:
                return SettingsFile::NoFile;
        }
    }
    if (!IsSettingsText(file.bytes)) {
        return SettingsFile::Unparsable;
    }
    text = std::move(file.bytes);
    return SettingsFile::Usable;
}

bool ReplaceSettingsFile(const std::string& path, std::string_view text) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (!error) {
            target = resolved;
        }
    }
    fs::create_directories(target.parent_path(), error);

    std::string temporary = target.string() + ".XXXXXX";
    UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    struct stat old {};
    const mode_t mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? old.st_mode & 07777
                            : kNewFileMode;
    const bool written =
        fchmod(fd.get(), mode) == 0 && WriteWhole(fd.get(), text) && fsync(fd.get()) == 0;
    fd.Reset();  // after fsync, closing has nothing left to report
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace brevix::settings
