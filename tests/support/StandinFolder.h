#pragma once

// The stand-in services of tools/standins.py with a plug-in folder of their own: is.gd and da.gd
// described as their public API documentation says, copied with RequestURL pointed at the
// stand-ins, so that nothing reaches past 127.0.0.1.
#include <filesystem>
#include <string>

#include "Standins.h"
#include "TempDir.h"

namespace brevix::test {

inline constexpr const char* kIsgd = R"({
  "Version": "14.0.0", "Name": "is.gd", "DestinationType": "URLShortener",
  "RequestMethod": "GET", "RequestURL": "https://is.gd/create.php",
  "Parameters": {"format": "simple", "url": "{input}"}
})";
inline constexpr const char* kDagd = R"({
  "Version": "14.0.0", "Name": "da.gd", "DestinationType": "URLShortener",
  "RequestMethod": "GET", "RequestURL": "https://da.gd/s", "Parameters": {"url": "{input}"}
})";

struct StandinFolder {
    // `script`: the path of tools/standins.py.
    explicit StandinFolder(const std::string& script)
        : standins(script, dir.path(),
                   {"--descriptions-from", descriptions.string(), "--descriptions-to",
                    plugins.string()}) {}

    static std::filesystem::path WriteDescriptions(const TempDir& dir) {
        dir.MakeFolder("descriptions");
        dir.Write("descriptions/is.gd.sxcu", kIsgd);
        dir.Write("descriptions/da.gd.sxcu", kDagd);
        return dir.path() / "descriptions";
    }

    TempDir dir;
    std::filesystem::path descriptions = WriteDescriptions(dir);
    std::filesystem::path plugins = dir.MakeFolder("DLL");  // the copies pointed at the stand-ins
    StandinServices standins;
};

}  // namespace brevix::test
