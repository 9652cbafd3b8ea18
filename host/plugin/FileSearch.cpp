/*
 * Lists one folder in a fixed order and lets a window's thread handle its events between results.
 * Texts come in as GBK and are converted to file system names for opening, matching and sorting;
 * only the sorted names are converted back. The directory is read to its end before the first
 * result is added, because the order is known only then. The pump is shared state behind a mutex
 * and runs only on the thread that installed it.
 */
#include "FileSearch.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "FsPath.h"
#include "GbkBytes.h"

namespace brevix {
namespace {

struct DirectoryCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// A link counts as what it points to; a dangling link is no folder.
bool IsFolder(DIR* dir, const dirent& entry) {
    // Most entries are settled by `d_type` without a further system call. Links need their target
    // looked up, and some file systems report DT_UNKNOWN for everything.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat info {};
    // With flags 0 fstatat follows links, and the name is resolved relative to the open directory.
    return fstatat(dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

struct MessagePump {
    std::mutex guard;
    std::function<void()> pump;
    std::thread::id owner;
};

MessagePump& InstalledPump() {
    // Built on first use, so it is ready even if called during static initialization.
    static MessagePump installed;
    return installed;
}

}  // namespace

int32_t FindFiles(const Text& folder, const Text& pattern, TextList& result, bool withPath,
                  std::vector<std::string>* unconvertibleNames) {
    return FindFilesMatchingAny(folder, {pattern}, result, withPath, unconvertibleNames);
}

int32_t FindFilesMatchingAny(const Text& folder, const TextList& patterns, TextList& result,
                             bool withPath, std::vector<std::string>* unconvertibleNames) {
    result.clear();
    Text prefix = folder;
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    const std::optional<std::string> fsPrefix = ToFsPath(prefix);
    std::vector<std::string> fsPatterns;
    for (const Text& pattern : patterns) {
        std::optional<std::string> fsPattern = ToFsPath(pattern);
        // One unconvertible pattern ends the search before the folder is opened, even when the
        // others are valid.
        if (!fsPattern) {
            return 0;
        }
        fsPatterns.push_back(std::move(*fsPattern));
    }
    if (!fsPrefix) {
        return 0;
    }
    const auto matches = [&](const char* name) {
        for (const std::string& fsPattern : fsPatterns) {
            // FNM_PERIOD is left out, so "*" also matches names with a leading dot.
            if (fnmatch(fsPattern.c_str(), name, FNM_NOESCAPE | FNM_CASEFOLD) == 0) {
                return true;
            }
        }
        return false;
    };
    const DirectoryHandle dir(opendir(fsPrefix->c_str()));
    if (dir.get() == nullptr) {
        return 0;
    }
    // Matched on the UTF-8 names, where no byte of a multi-byte character looks like "*",
    // "?" or "[". A backslash is an ordinary character, as in the product's patterns.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        if (matches(entry->d_name) && !IsFolder(dir.get(), *entry)) {
            // The name is copied because the next readdir may overwrite the entry.
            names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end(), ByFileName);
    for (const std::string& fsName : names) {
        std::optional<Text> name = FromFsPath(fsName);
        if (!name) {
            if (unconvertibleNames != nullptr) {
                unconvertibleNames->push_back(*fsPrefix + fsName);
            }
            continue;
        }
        // Only names that are listed count towards the result and run the pump; those GBK cannot
        // hold do neither.
        result.push_back(withPath ? prefix + *name : std::move(*name));
        PumpMessages();
    }
    return static_cast<int32_t>(result.size());
}

bool ByFileName(const std::string& left, const std::string& right) {
    const auto foldedLess = [](char a, char b) {
        // Compared as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
        // and sort before ASCII. Folding to upper case also places "_" after the letters, so "ab"
        // comes before "_b".
        return static_cast<unsigned char>(gbk::AsciiUpper(a)) <
               static_cast<unsigned char>(gbk::AsciiUpper(b));
    };
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                     foldedLess)) {
        return true;
    }
    // The reverse comparison tells "greater" from "equal but for case". "B" and "a" end here with
    // false, while "A" and "a" go on to the byte comparison, which puts "A" first.
    if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(),
                                     foldedLess)) {
        return false;
    }
    // Equal but for case: byte order decides, so the order never depends on the directory.
    return left < right;
}

void PumpMessages() {
    MessagePump& installed = InstalledPump();
    std::function<void()> pump;
    {
        std::lock_guard lock(installed.guard);
        if (installed.owner != std::this_thread::get_id()) {
            return;
        }
        // Copied so that it runs without the lock: a pump that calls PumpMessages or
        // SetMessagePump again would otherwise deadlock on the mutex.
        pump = installed.pump;
    }
    if (pump) {
        pump();
    }
}

void SetMessagePump(std::function<void()> pump) {
    MessagePump& installed = InstalledPump();
    std::lock_guard lock(installed.guard);
    installed.pump = std::move(pump);
    // Set together with the pump under one lock, so no thread sees a new pump with the old owner.
    // A later call from another thread moves the ownership there.
    installed.owner = std::this_thread::get_id();
}

}  // namespace brevix
