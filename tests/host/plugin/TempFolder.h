/*
 * The constructor makes a uniquely named directory, the helpers fill it and return full paths as
 * strings, and the destructor deletes the tree.
 */
#pragma once

// A fresh folder for one test, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace brevix::test {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = testing::TempDir() + "brevix-XXXXXX";
        // mkdtemp overwrites the six X's in place, so pattern holds the real name only after
        // success.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the test program.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const std::string& contents) const {
        // The temporary stream closes at the semicolon, so the contents are flushed before the
        // path is returned.
        std::ofstream(*this / name, std::ios::binary) << contents;
        return *this / name;
    }
    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(*this / name);
        return *this / name;
    }
    std::string Copy(const std::string& from, const std::string& name) const {
        // Throws if the name is already taken.
        std::filesystem::copy_file(from, *this / name);
        return *this / name;
    }
    std::string Link(const std::string& target, const std::string& name) const {
        // The target is stored as given: a relative one resolves from this folder.
        std::filesystem::create_symlink(target, *this / name);
        return *this / name;
    }

  private:
    std::string path_;
};

}  // namespace brevix::test
