/*
 * Gives the fuzz targets a check that aborts, a way to cut one input into parts, and a scratch
 * folder with a writer for files in it. The folder is created by the first call of ScratchFolder
 * and lives in a static object.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace brevix::fuzz {

void Check(bool holds, const char* rule, const char* file, int line) {
    if (!holds) {
        std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
        // abort() runs no static destructors, so a scratch folder already made stays on disk after
        // a broken rule.
        std::abort();
    }
}

// The parts are views into `input`, so its bytes must outlive them. "a", NUL, "b" with a count of
// 3 gives "a", "b" and an empty part.
std::vector<std::string_view> Parts(std::string_view input, size_t count) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t end = input.find('\0');
        if (end == std::string_view::npos) {
            parts.push_back(input);
            input = {};
        } else {
            parts.push_back(input.substr(0, end));
            input.remove_prefix(end + 1);
        }
    }
    parts.push_back(input);
    return parts;
}

namespace {

// Removes the folder at the end, so that a long run leaves nothing behind.
class OwnFolder {
  public:
    OwnFolder() {
        // Memory, where there is a tmpfs: the settings file is synced each time it is replaced.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = base != nullptr && base[0] == '/'           ? base
                              : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                          : "/tmp";
        pattern += "/brevix-fuzz-XXXXXX";
        // mkdtemp writes the real name over the X's in place; path_ is set only on success, which
        // the check below relies on.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
        Check(!path_.empty(), "a scratch folder can be made", __FILE__, __LINE__);
    }
    ~OwnFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still names it.
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

const std::string& ScratchFolder() {
    static const OwnFolder folder;
    return folder.Path();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors of buffered writes; a failed open also ends as false here.
    return static_cast<bool>(out.flush());
}

}  // namespace brevix::fuzz
