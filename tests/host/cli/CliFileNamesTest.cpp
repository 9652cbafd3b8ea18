// Service files whose names are not UTF-8 on disk (written as GBK, or as Latin-1): listed,
// chosen and named in result lines by one reading of the name, and loaded from the file that
// has those bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "LoopbackServer.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

TEST(CliFileNames, ANameThatIsNotUtf8IsShownOneWayAndTheServiceLoads) {
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(CannedReply(200, "http://s.example/made"));
    const struct {
        const char* name;
        std::string onDisk;  // the file name's bytes
        std::string shown;   // as every list and line shows it
    } cases[] = {
        {"GBK", "\xD6\xD0\xCE\xC4.sxcu", "中文.sxcu"},
        {"Latin-1", "caf\xE9.sxcu", "caf\xEF\xBF\xBD.sxcu"},  // no GBK either: U+FFFD
        {"UTF-8", "café.sxcu", "café.sxcu"},
    };
    // Without a name of its own, a description goes by its request's host.
    const std::string host = "127.0.0.1";
    const std::string description =
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",)"
        R"("RequestURL":")" +
        server.BaseUrl() + R"(/api","Parameters":{"url":"{input}"}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        folder.Write(c.onDisk, description);
        const std::string plugins = folder.path().string();

        const Finished list = RunCli({"--list", "--plugins", plugins});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, host + "\t14.0.0\t" + c.shown + "\n");

        const Finished run = RunCli(
            {"--plugins", plugins, "--service", c.shown, "--no-history", "http://a.example/"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, host + "\thttp://a.example/\thttp://s.example/made\n");
    }
}

}  // namespace
}  // namespace brevix::test
