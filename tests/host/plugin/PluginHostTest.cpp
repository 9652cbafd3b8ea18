#include "PluginHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "UrlApi.h"

namespace brevix {
namespace {

const std::string kFixtures = BREVIX_TEST_PLUGIN_DIR;
const std::string kEcho = kFixtures + "/fixture_echo.dll";
const std::string kCounter = kFixtures + "/fixture_counter.dll";
const std::string kSlow = kFixtures + "/fixture_slow.dll";

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

TEST(CallPluginTest, InfoModeAnswersWithTheSevenLineInfoTextWhateverTheArguments) {
    RunnerPool runners;
    const Text expected =
        "{\r\n"
        "    \"API\": \"Echo\",\r\n"
        "    \"Version\": \"1.0.0001\",\r\n"
        "    \"Date\": \"2024.01.02\",\r\n"
        "    \"Author\": \"Fixture\",\r\n"
        "    \"Deploy\": true\r\n"
        "}";
    const PluginResult info = QueryPluginInfo(runners, kEcho);
    ASSERT_TRUE(info.ok()) << info.detail;
    EXPECT_EQ(info.text, expected);

    const Text config = "/x/y.ini";
    const Text url = "http://example.test/";
    EXPECT_EQ(CallPlugin(runners, kEcho, kModeInfo, 1, &config, &url).text, expected);
}

TEST(CallPluginTest, TextsCrossTheBoundaryAsGivenAndNullIsEmpty) {
    RunnerPool runners;
    const Text path = "/opt/brevix/DLL/echo.ini";
    const Text url = "http://example.test/a?b=c";
    const Text empty;
    const Text gbkUrl = "http://example.test/\xB2\xE5\xBC\xFE";  // "插件" in GBK
    struct Row {
        int32_t flag;
        const Text* config;
        const Text* url;
        Text expected;
    };
    const Row rows[] = {
        {1, &path, &url, "1|" + path + "|" + url},
        {0, nullptr, &url, "0||" + url},
        {0, nullptr, nullptr, "0||"},
        {0, &empty, &empty, "0||"},
        {-7, nullptr, &gbkUrl, "-7||" + gbkUrl},
    };
    for (const Row& row : rows) {
        const PluginResult result =
            CallPlugin(runners, kEcho, kModeShorten, row.flag, row.config, row.url);
        ASSERT_TRUE(result.ok()) << result.detail;
        EXPECT_EQ(result.text, row.expected) << "flag " << row.flag;
    }
}

TEST(CallPluginTest, ModesOtherThanInfoAndShortenAreRefused) {
    RunnerPool runners;
    const Text url = "http://example.test/";
    for (int32_t mode : {2, -1, 100, INT32_MIN, INT32_MAX}) {
        const PluginResult result = CallPlugin(runners, kEcho, mode, 0, nullptr, &url);
        ASSERT_TRUE(result.ok()) << result.detail;
        EXPECT_EQ(result.text, "\xB4\xED\xCE\xF3\xD6\xB8\xC1\xEE") << "mode " << mode;
    }
}

TEST(CallPluginTest, AnswersAreCopiedWholeAndAnEmptyAnswerIsEmpty) {
    RunnerPool runners;
    const Text big(1 << 20, 'x');
    const Text longRequest = "raw:" + big;
    const PluginResult longAnswer =
        CallPlugin(runners, kEcho, kModeShorten, 0, nullptr, &longRequest);
    ASSERT_TRUE(longAnswer.ok()) << longAnswer.detail;
    EXPECT_EQ(longAnswer.text, big);

    const Text emptyRequest = "raw:";
    const PluginResult emptyAnswer =
        CallPlugin(runners, kEcho, kModeShorten, 0, nullptr, &emptyRequest);
    EXPECT_TRUE(emptyAnswer.ok());
    EXPECT_EQ(emptyAnswer.text, "");
}

// The counter's answers follow each other: one copy of the library served both calls and
// kept its state between them.
TEST(CallPluginTest, EachCallGetsItsOwnCopyOfTheAnswerFromALibraryThatStaysLoaded) {
    RunnerPool runners;
    const PluginResult first = CallPlugin(runners, kCounter, kModeShorten, 0, nullptr, nullptr);
    const PluginResult second = CallPlugin(runners, kCounter, kModeShorten, 0, nullptr, nullptr);
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_EQ(first.text.rfind("call ", 0), 0u);
    ASSERT_EQ(second.text.rfind("call ", 0), 0u);
    EXPECT_EQ(std::stoi(second.text.substr(5)), std::stoi(first.text.substr(5)) + 1);
}

TEST(CallPluginTest, PluginCodeNeverRunsInTheHostProcess) {
    RunnerPool runners;
    ASSERT_TRUE(QueryPluginInfo(runners, kCounter).ok());
    ASSERT_TRUE(CallPlugin(runners, kCounter, kModeShorten, 0, nullptr, nullptr).ok());
    EXPECT_FALSE(IsLoaded(kCounter));
}

TEST(CallPluginTest, PathsAreGbkTextsAndLinksLeadToTheirTarget) {
    RunnerPool runners;
    test::TempDir folder;
    folder.MakeFolder("插件");  // UTF-8 on disk
    folder.Copy(kEcho, "插件/echo.dll");
    const Text gbkPath = folder.path().string() + "/\xB2\xE5\xBC\xFE/echo.dll";
    const Text url = "u";
    EXPECT_EQ(CallPlugin(runners, gbkPath, kModeShorten, 0, nullptr, &url).text, "0||u");

    const Text linked = folder.Link(kEcho, "linked.dll").string();
    EXPECT_EQ(CallPlugin(runners, linked, kModeShorten, 0, nullptr, &url).text, "0||u");

    const PluginResult notGbk =
        CallPlugin(runners, folder.path().string() + "/\xFF.dll", kModeInfo, 0, nullptr, nullptr);
    EXPECT_EQ(notGbk.error, PluginLoadError::NotFound);
    // A NUL byte would hand dlopen a shorter path: the echo fixture itself.
    const PluginResult withNul =
        CallPlugin(runners, kEcho + Text("\0.bak", 5), kModeInfo, 0, nullptr, nullptr);
    EXPECT_EQ(withNul.error, PluginLoadError::NotFound);
}

TEST(CallPluginTest, BrokenLibrariesFailWithTheirReasonAndStayUnloaded) {
    RunnerPool runners;
    test::TempDir folder;
    std::string echoBytes;
    {
        std::ifstream in(kEcho, std::ios::binary);
        echoBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string unreadable = folder.Copy(kEcho, "unreadable.dll").string();
    chmod(unreadable.c_str(), 0);
    struct Row {
        std::string name;
        std::string path;
        PluginLoadError expected;
    };
    std::vector<Row> rows = {
        {"missing file", (folder.path() / "missing.dll").string(), PluginLoadError::NotFound},
        {"missing folder", (folder.path() / "nowhere/missing.dll").string(),
         PluginLoadError::NotFound},
        {"bare name is not searched for", "libc.so.6", PluginLoadError::NotFound},
        {"text file", folder.Write("x.dll", "not a library\n").string(),
         PluginLoadError::NotLoadable},
        {"folder", folder.MakeFolder("y.dll").string(), PluginLoadError::NotLoadable},
        {"unresolved symbol", kFixtures + "/fixture_unresolved.dll", PluginLoadError::NotLoadable},
        {"no export", kFixtures + "/fixture_noexport.dll", PluginLoadError::NoExport},
    };
    // Cut inside the ELF header, the program headers, the first segment and the code.
    for (size_t size : {size_t{40}, size_t{100}, size_t{600}, size_t{5000}}) {
        const std::string name = "cut" + std::to_string(size) + ".dll";
        rows.push_back({"truncated to " + std::to_string(size) + " bytes",
                        folder.Write(name, echoBytes.substr(0, size)).string(),
                        PluginLoadError::NotLoadable});
    }
    if (geteuid() != 0) {  // root reads every file
        rows.push_back({"unreadable file", unreadable, PluginLoadError::NotLoadable});
    }
    const Text url = "u";
    for (const Row& row : rows) {
        const PluginResult result = CallPlugin(runners, row.path, kModeShorten, 0, nullptr, &url);
        EXPECT_EQ(result.error, row.expected) << row.name << ": " << result.detail;
        EXPECT_FALSE(result.detail.empty()) << row.name;
        EXPECT_EQ(result.text, "") << row.name;
        if (row.path.find('/') != std::string::npos) {
            EXPECT_FALSE(IsLoaded(row.path)) << row.name;
        }
    }
}

TEST(ShortenWithPluginTest, OnlyADeployedPluginGetsFlagAndConfigurationPath) {
    RunnerPool runners;
    test::TempDir folder;
    const Text plugin = folder.Copy(kEcho, "Svc.DLL").string();
    folder.Write("Svc.ini", "[config]\nkey=k\n");
    const Text url = "http://example.test/";
    EXPECT_EQ(ShortenWithPlugin(runners, plugin, std::nullopt, url).text, "0||" + url);
    const Text config = (folder.path() / "Svc.ini").string();
    EXPECT_EQ(ShortenWithPlugin(runners, plugin, config, url).text, "1|" + config + "|" + url);
    EXPECT_EQ(ShortenWithPlugin(runners, plugin, std::nullopt, "").text, "0||");
}

// Calls into one copy of a library come one at a time: otherwise a second call would free the
// first one's answer before it was copied (the sanitizer build sees that) or run inside the
// plug-in at the same time (the fixture answers "overlap"). The link reaches the same library
// by another path.
TEST(CallPluginTest, CallsIntoOneLibraryNeverOverlap) {
    RunnerPool runners;
    test::TempDir folder;
    const Text linked = folder.Link(kSlow, "slow-link.dll").string();
    constexpr int kCalls = 150;
    const auto caller = [&runners](const Text& path, char tag, int* wrong) {
        for (int i = 0; i < kCalls; ++i) {
            const Text url = tag + std::to_string(i) + ";";
            Text expected;
            for (int copy = 0; copy < 2000; ++copy) {
                expected += url;
            }
            if (CallPlugin(runners, path, kModeShorten, 0, nullptr, &url).text != expected) {
                ++*wrong;
            }
        }
    };
    int wrongA = 0;
    int wrongB = 0;
    int wrongInfo = 0;
    std::thread a(caller, kSlow, 'a', &wrongA);
    std::thread b(caller, linked, 'b', &wrongB);
    std::thread info([&] {
        for (int i = 0; i < kCalls; ++i) {
            if (QueryPluginInfo(runners, kSlow).text.find("\"Slow\"") == std::string::npos) {
                ++wrongInfo;
            }
        }
    });
    a.join();
    b.join();
    info.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
    EXPECT_EQ(wrongInfo, 0);
}

}  // namespace
}  // namespace brevix
