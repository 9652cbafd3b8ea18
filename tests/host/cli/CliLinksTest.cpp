// brevix-cli --verify and --expand against the stand-ins, whose short addresses redirect to
// what they were given: a right link, a link cut at "&", and links followed to their end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliRun.h"
#include "LoopbackServer.h"

namespace brevix::test {
namespace {

class CliLinks : public CliWithStandins {};

TEST_F(CliLinks, VerifyingProvesARightLinkAndFailsOneThatLeadsElsewhere) {
    const std::string right = "http://a.example/?x=1&y=2";
    const std::string cut = "http://b.example/?standin-cut=1&z=2";
    const Finished run =
        RunCli({"--plugins", Plugins(), "--service", "is.gd", "--verify", right, cut});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const std::vector<std::string> proven = Fields(lines[0]);
    ASSERT_EQ(proven.size(), 4u) << lines[0];
    EXPECT_EQ(proven[1], right);
    EXPECT_TRUE(proven[2].starts_with("https://127.0.0.1:")) << proven[2];
    EXPECT_EQ(proven[3], "已验证");
    const std::vector<std::string> wrong = Fields(lines[1]);
    ASSERT_EQ(wrong.size(), 4u) << lines[1];
    EXPECT_EQ(wrong[2], "短网址指向别处：http://b.example/?standin-cut=1");
    EXPECT_EQ(wrong[3], "指向别处");

    // The same as JSON; the history keeps the proven link with its verdict, and only that one.
    const Finished json = RunCli({"--plugins", Plugins(), "--service", "is.gd", "--verify",
                                  "--json", "--no-history", right});
    EXPECT_EQ(json.status, 0) << json.err;
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["verified"], "已验证");
    const Finished history = RunCli({"--history", "a.example"});
    ASSERT_EQ(Lines(history.out).size(), 1u) << history.out;
    EXPECT_EQ(WithoutTime(Lines(history.out)[0]), proven);
    EXPECT_EQ(RunCli({"--history", "b.example"}).out, "");
}

// A short address the service has forgotten (404) and one that ends on the service's own home
// page are failures: not printed as short addresses, not kept.
TEST_F(CliLinks, VerifyingFailsADeadLinkAndOneThatEndsOnTheServicesOwnPage) {
    const Finished run =
        RunCli({"--plugins", Plugins(), "--service", "is.gd", "--verify",
                "http://dead.example/?standin-dead=1", "http://home.example/?standin-home=1"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const std::vector<std::string> dead = Fields(lines[0]);
    ASSERT_EQ(dead.size(), 4u) << lines[0];
    EXPECT_EQ(dead[2], "短网址无效：HTTP 404");
    EXPECT_EQ(dead[3], "无效");
    const std::vector<std::string> home = Fields(lines[1]);
    ASSERT_EQ(home.size(), 4u) << lines[1];
    EXPECT_TRUE(home[2].starts_with("短网址指向别处：https://127.0.0.1:")) << home[2];
    EXPECT_TRUE(home[2].ends_with("/s/")) << home[2];
    EXPECT_EQ(RunCli({"--history", "dead.example"}).out, "");
    EXPECT_EQ(RunCli({"--history", "home.example"}).out, "");
}

TEST_F(CliLinks, WithoutVerifyingTheOutputIsAsBefore) {
    const Finished run = RunCli(
        {"--plugins", Plugins(), "--service", "is.gd", "http://b.example/?standin-cut=1&z=2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Fields(Lines(run.out).at(0)).size(), 3u);
}

TEST_F(CliLinks, ExpandingFollowsEachShortAddressToItsEnd) {
    // The end of the chain answers itself: no hop ever leaves 127.0.0.1.
    LoopbackServer end;
    end.SetReply(CannedReply(200, "the page"));
    const std::string target = end.BaseUrl() + "/path?q=1&r=2";
    const Finished made = RunCli({"--plugins", Plugins(), "--service", "da.gd", target});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string shortAddress = Fields(Lines(made.out).at(0)).at(2);
    const std::string unknown = shortAddress.substr(0, shortAddress.rfind('/') + 1) + "unknown";

    // One short address a line on standard input, as many at once as -j allows.
    const Finished run =
        RunCli({"--expand", "-j", "2"}, shortAddress + "\n" + unknown + "\nftp://x.example/\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{shortAddress + "\t" + target,
                                                        unknown + "\t无法展开：HTTP 404",
                                                        "ftp://x.example/\t网址无效"}));

    const Finished json = RunCli({"--expand", "--json", shortAddress});
    EXPECT_EQ(json.status, 0) << json.err;
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["short"], shortAddress);
    EXPECT_EQ(object["final"], target);
    ASSERT_EQ(object["hops"].size(), 2u) << json.out;
    EXPECT_EQ(object["hops"][0]["url"], shortAddress);
    EXPECT_EQ(object["hops"][0]["status"], 301);
    EXPECT_EQ(object["hops"][1]["url"], target);
    EXPECT_EQ(object["hops"][1]["status"], 200);

    EXPECT_EQ(RunCli({"--expand", "--service", "is.gd", shortAddress}).status, 2);
}

}  // namespace
}  // namespace brevix::test
