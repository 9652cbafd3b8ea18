/*
 * Feeds argument lists, without the program's name, straight to ParseCommandLine, so no process is
 * started. A line that is accepted comes back with options set and is compared field by field. A
 * refused one comes back without options, and its error is compared as a whole, so rewording a
 * message means changing it here too. The tests share no state and can run in any order.
 */
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevix::cli {
namespace {

using Arguments = std::vector<std::string>;

// One command line and what it must parse to. The row with "u" alone names no job count yet
// expects 4, so it pins the default.
struct Spelling {
    Arguments arguments;
    int jobs;
    std::vector<std::string> urls;
};

TEST(CliOptionsTest, EveryUsualSpellingOfAnOptionWithAValue) {
    const Spelling spellings[] = {
        {{"-j4", "u"}, 4, {"u"}},
        {{"-j", "4", "u"}, 4, {"u"}},
        {{"--jobs=4", "u"}, 4, {"u"}},
        {{"--jobs", "4", "u"}, 4, {"u"}},
        {{"--job=3", "u"}, 3, {"u"}},  // an unambiguous prefix
        {{"u", "-j16", "v"}, 16, {"u", "v"}},
        // After "--" everything is an address, even what looks like an option.
        {{"-j2", "--", "-j5", "--list"}, 2, {"-j5", "--list"}},
        {{"u"}, 4, {"u"}},
    };
    for (const Spelling& spelling : spellings) {
        const ParsedCommandLine parsed = ParseCommandLine(spelling.arguments);
        // An assertion, because the next lines dereference options; a refused row therefore ends
        // the test before the rows after it.
        ASSERT_TRUE(parsed.options) << spelling.arguments.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.options->jobs, spelling.jobs) << spelling.arguments.front();
        EXPECT_EQ(parsed.options->urls, spelling.urls) << spelling.arguments.front();
    }
}

TEST(CliOptionsTest, ValuesAndSwitchesLandWhereTheySay) {
    const ParsedCommandLine parsed =
        ParseCommandLine({"--service=is.gd", "u", "--service", "v.gd", "--plugins", "dir",
                          "--resume=r.txt", "--qr=pics", "--json", "--quiet", "--no-history"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const CliOptions& options = *parsed.options;
    // A repeated --service adds to the list in the order given, whether its value follows "=" or
    // stands as the next argument.
    EXPECT_EQ(options.services, (std::vector<std::string>{"is.gd", "v.gd"}));
    EXPECT_EQ(options.plugins, "dir");
    EXPECT_EQ(options.resume, "r.txt");
    EXPECT_TRUE(options.qr);
    EXPECT_EQ(options.qrFolder, "pics");
    EXPECT_TRUE(options.json && options.quiet && options.noHistory);
    EXPECT_EQ(options.urls, (std::vector<std::string>{"u"}));

    // "--qr" alone takes no folder: what follows is an address.
    const ParsedCommandLine terminal = ParseCommandLine({"--qr", "u"});
    ASSERT_TRUE(terminal.options) << terminal.error;
    EXPECT_FALSE(terminal.options->qrFolder);
    EXPECT_EQ(terminal.options->urls, (std::vector<std::string>{"u"}));
}

TEST(CliOptionsTest, PromptAnswerByEitherNameAndMayBeEmpty) {
    // No value means the option was absent, an empty string that it was given empty; the two must
    // stay distinct.
    const std::pair<Arguments, std::optional<std::string>> cases[] = {
        {{"u"}, std::nullopt},        {{"--prompt", "mein 名字", "u"}, "mein 名字"},
        {{"--name=abc", "u"}, "abc"}, {{"u", "--name", ""}, ""},
        {{"--prompt=", "u"}, ""},
    };
    for (const auto& [arguments, answer] : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        ASSERT_TRUE(parsed.options) << arguments.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.options->promptAnswer, answer) << arguments.front();
        // The answer must not be counted as an address: "u", "--name", "" leaves just "u".
        EXPECT_EQ(parsed.options->urls, Arguments{"u"}) << arguments.front();
    }
    // At the end of the line --prompt lacks its value, whereas "--prompt=" above supplies an empty
    // one.
    EXPECT_EQ(ParseCommandLine({"--prompt"}).error, "选项缺少参数：--prompt");
    EXPECT_EQ(ParseCommandLine({"--list", "--name", "x"}).error, "--list 只能与 --plugins 同用");
}

TEST(CliOptionsTest, AUsageErrorNamesWhatIsWrong) {
    // 0 and 17 lie just outside the range 1 to 16, and "4x" shows that trailing text spoils a
    // number.
    const std::pair<Arguments, std::string> errors[] = {
        {{"--frobnicate"}, "未知选项：--frobnicate"},
        {{"-x"}, "未知选项：-x"},
        {{"--jobs"}, "选项缺少参数：--jobs"},
        {{"-j"}, "选项缺少参数：-j"},
        {{"-j0"}, "同时进行的调用数须为 1 到 16 的整数：0"},
        {{"--jobs=17"}, "同时进行的调用数须为 1 到 16 的整数：17"},
        {{"-j", "4x"}, "同时进行的调用数须为 1 到 16 的整数：4x"},
        {{"--service="}, "选项的参数不能为空：--service"},
        {{"--qr="}, "选项的参数不能为空：--qr"},
        {{""}, "网址不能为空"},
        {{"--list", "u"}, "--list 只能与 --plugins 同用"},
        {{"--json", "--qr"}, "--json 只能与 --qr=文件夹 同用"},
    };
    for (const auto& [arguments, error] : errors) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_FALSE(parsed.options) << arguments.front();
        EXPECT_EQ(parsed.error, error) << arguments.front();
    }
}

}  // namespace
}  // namespace brevix::cli
