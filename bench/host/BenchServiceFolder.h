#pragma once

// A temporary plug-in folder holding one description of a loopback stand-in, for the benchmarks
// that run brevix-cli against it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace brevix::bench {

class ServiceFolder {
  public:
    // "Bench": GET BASE/api?url=ADDRESS, the reply's body the short address.
    explicit ServiceFolder(const std::string& base) {
        namespace fs = std::filesystem;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (fs::path(tmp != nullptr ? tmp : "/tmp") / "brevix-bench-XXXXXX");
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        std::ofstream(path_ / "bench.sxcu")
            << R"({"Version": "14.0.0", "Name": "Bench", "DestinationType": "URLShortener",)"
            << R"("RequestMethod": "GET", "RequestURL": ")" << base
            << R"(/api", "Parameters": {"url": "{input}"}})";
    }
    ~ServiceFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ServiceFolder(const ServiceFolder&) = delete;
    ServiceFolder& operator=(const ServiceFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace brevix::bench
