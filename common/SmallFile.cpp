#include "SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace brevix {

OpenedFile OpenRegularFile(const std::string& fsPath, int flags, mode_t mode) {
    OpenedFile opened;
    opened.fd.Reset(open(fsPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    struct stat info {};
    if (!opened.fd.valid() || fstat(opened.fd.get(), &info) != 0) {
        opened.error = errno;
        opened.problem = errno == ENOENT ? SmallFileProblem::Missing : SmallFileProblem::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        opened.problem = SmallFileProblem::NotRegularFile;
    }
    if (opened.problem) {
        opened.fd.Reset();
    }
    return opened;
}

SmallFile ReadSmallFile(const std::string& fsPath, size_t largest, OverLargest over) {
    SmallFile file;
    const OpenedFile opened = OpenRegularFile(fsPath, O_RDONLY);
    if (opened.problem) {
        file.problem = opened.problem;
        file.error = opened.error;
        return file;
    }
    struct stat info {};
    if (over == OverLargest::Refuse && fstat(opened.fd.get(), &info) == 0 &&
        static_cast<size_t>(info.st_size) > largest) {
        file.problem = SmallFileProblem::TooLarge;
        return file;
    }
    // Up to one byte past the limit: that byte tells a file of exactly `largest` bytes from a
    // larger one, also one that grew since fstat.
    char buffer[16384];
    for (;;) {
        const size_t wanted = std::min(sizeof buffer, largest + 1 - file.bytes.size());
        const ssize_t got = read(opened.fd.get(), buffer, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {{}, SmallFileProblem::Unreadable, errno};
        }
        if (got == 0) {
            return file;
        }
        file.bytes.append(buffer, static_cast<size_t>(got));
        if (file.bytes.size() > largest) {
            file.problem = SmallFileProblem::TooLarge;
            if (over == OverLargest::KeepFirstBytes) {
                file.bytes.resize(largest);
            } else {
                file.bytes.clear();
            }
            return file;
        }
    }
}

}  // namespace brevix
