#pragma once

// Shared pieces of the logic's tests: the fixture plug-ins, plug-in list rows
// that point at them, and waiting for workers.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "Charset.h"
#include "GbkText.h"
#include "InMemoryControls.h"
#include "ServiceEntry.h"
#include "TempDir.h"
#include "Text.h"
#include "Workers.h"

namespace brevix::test {

// A fixture plug-in by file name ("alpha.dll"), where the build put it.
inline std::filesystem::path FixturePlugin(std::string_view fileName) {
    return std::filesystem::path(BREVIX_APP_FIXTURE_DIR) / fileName;
}

// Copies a fixture plug-in into `folder` under `asName`.
inline void CopyFixture(std::string_view fileName, const std::filesystem::path& folder,
                        std::string_view asName) {
    std::filesystem::copy_file(FixturePlugin(fileName), folder / asName);
}

// The entry a refresh reads for one of the fixtures, with "Deploy" reading `deploy`.
inline ServiceEntry FixtureEntry(std::string_view api, std::string_view deploy,
                                 const std::filesystem::path& path) {
    ServiceEntry entry;
    entry.fileName = path.filename().string();
    entry.path = path.string();
    entry.info = ServiceInfo{Text(api), "1.0.0001",   "2024.01.02",
                             "Fixture", Text(deploy), AsksForConfiguration(Text(deploy))};
    return entry;
}

// The fixture's answer for one call.
inline Text Answer(std::string_view api, int flag, std::string_view configPath,
                   std::string_view longUrl) {
    return Text(api) + "|" + std::to_string(flag) + "|" + Text(configPath) + "|" + Text(longUrl);
}

// Polls `done` until it holds or a minute passes: far beyond what any machine needs, so only
// a real fault makes it give up.
template <typename Predicate>
bool WaitUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The gates of the fixture plug-ins: a call with the long address "gate:KEY"
// returns once Open(API, KEY) has been called (or after 3 minutes, beyond any WaitUntil). Set up
// before any worker starts, as it sets an environment variable.
class Gates {
  public:
    Gates() { ::setenv("BREVIX_FIXTURE_GATES", folder_.path().c_str(), 1); }
    ~Gates() {
        OpenAll();
        WaitForWorkers();  // no call reads the environment any more
        ::unsetenv("BREVIX_FIXTURE_GATES");
    }
    Gates(const Gates&) = delete;
    Gates& operator=(const Gates&) = delete;

    void Open(std::string_view api, std::string_view key) {
        folder_.Write(std::string(api) + "." + std::string(key), "");
    }
    // Lets every call go, waiting or to come.
    void OpenAll() { folder_.Write("all", ""); }

  private:
    TempDir folder_;
};

}  // namespace brevix::test
