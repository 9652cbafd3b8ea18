// The plug-in side of UrlAPI as the host meets it: raw calls into a fixture library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "UrlApi.h"

namespace brevix {
namespace {

// A private copy of a fixture, so that closing it really unloads it.
class LoadedCopy {
  public:
    explicit LoadedCopy(const std::string& fixture)
        : handle_(
              dlopen(folder_.Copy(fixture, "copy.dll").string().c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedCopy() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    LoadedCopy(const LoadedCopy&) = delete;
    LoadedCopy& operator=(const LoadedCopy&) = delete;

    UrlApiFunction api() const {
        return handle_ != nullptr ? reinterpret_cast<UrlApiFunction>(dlsym(handle_, kUrlApiName))
                                  : nullptr;
    }

  private:
    test::TempDir folder_;
    void* handle_;
};

const std::string kEcho = std::string(BREVIX_TEST_PLUGIN_DIR) + "/fixture_echo.dll";
const std::string kCounter = std::string(BREVIX_TEST_PLUGIN_DIR) + "/fixture_counter.dll";

TEST(UrlApiExportTest, FixedTextsAreReturnedAsStoredAndEmptyAnswersAsNull) {
    const LoadedCopy echo(kEcho);
    const UrlApiFunction api = echo.api();
    ASSERT_NE(api, nullptr);

    const char* info = api(kModeInfo, 0, nullptr, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(api(kModeShorten, 0, nullptr, "http://a/"), std::string("0||http://a/"));
    EXPECT_EQ(api(kModeInfo, 1, "/c.ini", "http://a/"), info);

    const char* refused = api(2, 0, nullptr, nullptr);
    EXPECT_STREQ(refused, kBadCommandText);
    EXPECT_EQ(api(-1, 0, nullptr, nullptr), refused);

    EXPECT_EQ(api(kModeShorten, 0, nullptr, "raw:"), nullptr);
    EXPECT_EQ(api(kModeShorten, 0, nullptr, nullptr), std::string("0||"));
}

TEST(UrlApiExportTest, AnAnswerStaysReadableUntilTheLibrarysNextCall) {
    const LoadedCopy counter(kCounter);
    const LoadedCopy echo(kEcho);
    const char* first = counter.api()(kModeShorten, 0, nullptr, nullptr);
    ASSERT_STREQ(first, "call 1");
    // Calls into another library leave it alone.
    echo.api()(kModeShorten, 0, nullptr, "http://a/");
    echo.api()(kModeInfo, 0, nullptr, nullptr);
    EXPECT_STREQ(first, "call 1");
    EXPECT_STREQ(counter.api()(kModeShorten, 0, nullptr, nullptr), "call 2");
}

// The sanitizer build's leak check fails this test's program if the held answer outlives
// the library.
TEST(UrlApiExportTest, UnloadingTheLibraryFreesItsHeldAnswer) {
    const LoadedCopy echo(kEcho);
    const std::string longUrl = "http://a/" + std::string(4096, 'q');
    EXPECT_EQ(echo.api()(kModeShorten, 0, nullptr, longUrl.c_str()), "0||" + longUrl);
}

}  // namespace
}  // namespace brevix
