/*
 * Gives a test its own uniquely named folder and helpers that put files, subfolders, copies and
 * links into it, each returning the full path. The folder lives exactly as long as the object, so
 * paths handed out must not be used after it.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace brevix::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brevix-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` then holds the real name; on failure
        // path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Two owners would both remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` exactly as given to `name` (a UTF-8 file name) and returns its path.
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        std::filesystem::path file = path_ / name;
        // The temporary stream closes at the end of this statement, before the path is returned.
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    std::filesystem::path MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }
    std::filesystem::path Copy(const std::filesystem::path& from, const std::string& name) const {
        std::filesystem::copy_file(from, path_ / name);
        return path_ / name;
    }
    std::filesystem::path Link(const std::filesystem::path& target, const std::string& name) const {
        std::filesystem::create_symlink(target, path_ / name);
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace brevix::test
