#include "ConfigFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "Charset.h"

namespace brevix {
namespace {

constexpr std::string_view kEmptyConfig = "[配置]\nkey=\n";

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

bool EnsureConfigFile(const Text& configPath) {
    const std::optional<std::string> fsPath = ExactLocalToUtf8(configPath);
    if (!fsPath || fsPath->empty()) {
        return false;
    }
    // O_EXCL: an existing file (or one that appears meanwhile) is left as it is.
    FileDescriptor file(::open(fsPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return errno == EEXIST;
    }
    if (!WriteAll(file.get(), kEmptyConfig)) {
        ::unlink(fsPath->c_str());
        return false;
    }
    return true;
}

}  // namespace brevix
