// Listing a plug-in folder on its own clock: a library whose loading never returns costs its
// own row after the listing's short time limit, and a run that names files asks only those.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ScopedEnv.h"
#include "ServiceListing.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A listing deadline of 1 s, for the hanging library; the old limit for its call was 90 s.
constexpr const char* kShortListingSeconds = "1";
// Far beyond the short deadline plus starting runners on a slow machine, far below 90 s.
constexpr auto kGenerousLimit = 45s;

// The process that tried to load the hanging library, as it marked itself; nothing when none
// did.
std::optional<pid_t> Loader(const std::filesystem::path& mark) {
    if (!std::filesystem::exists(mark)) {
        return std::nullopt;
    }
    long pid = 0;
    std::ifstream(mark) >> pid;
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<std::string> Names(const std::vector<ServiceEntry>& entries) {
    std::vector<std::string> names;
    for (const ServiceEntry& entry : entries) {
        names.push_back(entry.LoadFailed() ? "failed " + entry.fileName : ServiceName(entry));
    }
    return names;
}

class ServiceListingTest : public testing::Test {
  protected:
    ServiceListingTest() {
        CopyFixture("alpha.dll", folder.path(), "alpha.dll");
        std::filesystem::copy_file(BREVIX_HANG_IN_LOAD_LIBRARY, folder.path() / "hang.dll");
        CopyFixture("beta.dll", folder.path(), "zeta.dll");
        folder.Write("short.sxcu", R"({"Name": "Short", "Version": "14.0.0",
            "DestinationType": "URLShortener", "RequestURL": "https://short.example/api"})");
    }

    TempDir folder;
    TempDir marks;
    const std::filesystem::path mark = marks.path() / "loader";
    ServiceContext services;  // the listing's runners, ended with the test
    ScopedEnv markEnv{"BREVIX_FIXTURE_LOAD_MARK", mark.string()};
    ScopedEnv listingEnv{"BREVIX_LISTING_TIMEOUT", kShortListingSeconds};
};

TEST_F(ServiceListingTest, ALibraryWhoseLoadingNeverReturnsCostsItsRowOnly) {
    for (const int lanes : {1, 4}) {
        SCOPED_TRACE("lanes " + std::to_string(lanes));
        std::filesystem::remove(mark);
        const auto start = Clock::now();
        const std::optional<std::vector<ServiceEntry>> listed =
            ListServices(services, folder.path().string(), lanes);
        EXPECT_LT(Clock::now() - start, kGenerousLimit);
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(Names(*listed),
                  (std::vector<std::string>{"Alpha", "failed hang.dll", "Short", "Beta"}));
        // The runner stuck in the library was ended, not left behind.
        const std::optional<pid_t> loader = Loader(mark);
        ASSERT_TRUE(loader.has_value()) << "the hanging library was never asked";
        EXPECT_TRUE(ProcessIsGone(*loader)) << "runner " << *loader << " still runs";
    }
}

TEST_F(ServiceListingTest, NamedFilesAreTheOnlyOnesAsked) {
    const std::optional<std::vector<ServiceEntry>> named = ListNamedServiceFiles(
        services, folder.path().string(), {"ZETA.DLL", "short.SXCU", "alpha.dll"}, 1);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(Names(*named), (std::vector<std::string>{"Alpha", "Short", "Beta"}));
    EXPECT_FALSE(Loader(mark).has_value()) << "the hanging library was loaded";

    // A name that is no file of the folder (a service's own name, or nothing) leaves the
    // choice to the whole list.
    for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
             {}, {"Alpha"}, {"alpha.dll", "Beta"}, {"alpha"}, {"missing.dll"}}) {
        EXPECT_FALSE(ListNamedServiceFiles(services, folder.path().string(), names, 1).has_value())
            << names.size() << " names";
    }
    EXPECT_FALSE(Loader(mark).has_value()) << "the hanging library was loaded";
}

}  // namespace
}  // namespace brevix::test
