#include "SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "SmallFile.h"
#include "UniqueFd.h"
#include "Utf8Sequence.h"
#include "WholeWrite.h"

namespace brevix::settings {
namespace {

// A file that is not even text is not one the user wrote. DEL is text: QSettings writes it
// unescaped.
bool IsSettingsText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') {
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

bool IsReadableSettingsText(std::string_view text) {
    return text.size() <= kLargestFile && IsSettingsText(text);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return false;
    }
    if (file.st_uid == geteuid()) {
        return (file.st_mode & S_IWUSR) == 0;
    }
    bool inGroup = file.st_gid == getegid();
    if (!inGroup) {
        std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
        const int count = getgroups(static_cast<int>(groups.size()), groups.data());
        groups.resize(static_cast<size_t>(std::max(count, 0)));
        inGroup = std::ranges::find(groups, file.st_gid) != groups.end();
    }
    return (file.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) == 0;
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
