// The session both front ends run on, through the real runners: results in the order of the
// jobs or as they are answered, a bounded window of jobs read as it is needed, the history kept
// before a result is handed out, and a stop that ends a hung call and a rate-limit wait at once.
#include "ShorteningSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "HostWaits.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"
#include "ServiceCall.h"
#include "TempDir.h"

namespace brevix {
namespace {

using test::FixtureEntry;
using test::FixturePlugin;

ShortenJob Job(const std::string& longUrl, const ServiceEntry& service) {
    return {longUrl, service, service.info ? service.info->name : service.fileName};
}

// A source that hands out `jobs` in turn, counting how many were asked for.
struct ListedJobs {
    std::vector<ShortenJob> jobs;
    std::atomic<size_t> taken = 0;
    std::optional<ShortenJob> Next() {
        const size_t next = taken;
        if (next == jobs.size()) {
            return std::nullopt;
        }
        ++taken;
        return jobs[next];
    }
};

class ShorteningSessionTest : public testing::Test {
  protected:
    const ServiceEntry alpha_ = FixtureEntry("Alpha", "false", FixturePlugin("alpha.dll"));
    const ServiceEntry beta_ = FixtureEntry("Beta", "false", FixturePlugin("beta.dll"));
    ServiceContext services_;  // every call of the test's sessions, ended with the test
};

TEST_F(ShorteningSessionTest, InTheOrderOfTheJobsOnlyAWindowOfJobsIsTakenWhileTheFirstIsHeld) {
    test::Gates gates;
    ListedJobs source;
    source.jobs.push_back(Job("gate:first", alpha_));
    for (int i = 0; i < 20; ++i) {
        source.jobs.push_back(Job("u" + std::to_string(i), alpha_));
    }
    ShorteningSession::Options options;
    options.lanes = 2;
    options.jobsHeld = 4;
    ShorteningSession session(services_, options);
    std::vector<std::string> handedOut;
    auto run = std::async(std::launch::async, [&] {
        session.Run([&] { return source.Next(); },
                    [&](const ShortenResult& result) {
                        handedOut.push_back(result.job.longUrl);
                        return true;
                    });
    });
    // The second lane answers the next three while the first call is held; then the window is
    // full and nothing more is taken until the first is handed out.
    ASSERT_TRUE(test::WaitUntil([&] { return session.Counts().answered == 3; }));
    EXPECT_EQ(source.taken, 4u);
    EXPECT_EQ(session.Counts().known, 4u);

    gates.Open("Alpha", "first");
    run.get();
    ASSERT_EQ(handedOut.size(), source.jobs.size());
    for (size_t i = 0; i < handedOut.size(); ++i) {
        EXPECT_EQ(handedOut[i], source.jobs[i].longUrl) << i;
    }
}

TEST_F(ShorteningSessionTest, InputThatComesALineAtATimeIsServedByTheFirstLanesRunnerAlone) {
    // The runner a front end starts ahead for the first lane.
    PrepareShortening(services_, alpha_.path);
    const std::vector<pid_t> startedAhead = services_.RunnerProcessIds();
    ASSERT_EQ(startedAhead.size(), 1u);
    std::mutex guard;
    std::condition_variable resultHandedOut;
    size_t given = 0;
    size_t handedOut = 0;
    ShorteningSession::Options options;
    options.lanes = 4;
    options.readAhead = true;
    ShorteningSession session(services_, options);
    // Each job comes only once the result of the one before was handed out.
    session.Run(
        [&]() -> std::optional<ShortenJob> {
            std::unique_lock lock(guard);
            resultHandedOut.wait(lock, [&] { return handedOut == given; });
            if (given == 8) {
                return std::nullopt;
            }
            return Job("u" + std::to_string(++given), alpha_);
        },
        [&](const ShortenResult& result) {
            EXPECT_EQ(result.text, "Alpha|0||" + result.job.longUrl);
            const std::lock_guard lock(guard);
            ++handedOut;
            resultHandedOut.notify_all();
            return true;
        });
    EXPECT_EQ(handedOut, 8u);
    EXPECT_EQ(services_.RunnerProcessIds(), startedAhead)
        << "a lane beyond the first started a runner";
}

TEST_F(ShorteningSessionTest, ARunWithMoreLanesThanJobsEndsWithItsLastResult) {
    for (const size_t jobs : {0u, 1u, 3u}) {
        ListedJobs source;
        for (size_t i = 0; i < jobs; ++i) {
            source.jobs.push_back(Job("u" + std::to_string(i), alpha_));
        }
        ShorteningSession::Options options;
        options.lanes = 16;
        options.readAhead = true;
        ShorteningSession session(services_, options);
        std::atomic<size_t> handedOut = 0;
        auto run = std::async(std::launch::async, [&] {
            session.Run([&] { return source.Next(); },
                        [&](const ShortenResult&) {
                            ++handedOut;
                            return true;
                        });
        });
        // Lanes that found no job must see the end too, not wait for one.
        const bool ended = test::WaitUntil(
            [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        EXPECT_TRUE(ended) << jobs << " jobs: the run never ended";
        if (!ended) {
            session.Stop();  // lets the waiting lanes go, so that the test itself ends
        }
        run.get();
        EXPECT_EQ(handedOut, jobs);
    }
}

TEST_F(ShorteningSessionTest, AsAnsweredAResultDoesNotWaitForAnOlderOne) {
    test::Gates gates;
    ListedJobs source;
    source.jobs = {Job("gate:held", alpha_), Job("quick", beta_)};
    ShorteningSession::Options options;
    options.lanes = 2;
    options.order = ResultOrder::AsAnswered;
    options.servicesDistinct = true;
    ShorteningSession session(services_, options);
    std::mutex guard;
    std::vector<std::string> handedOut;
    auto run = std::async(std::launch::async, [&] {
        session.Run([&] { return source.Next(); },
                    [&](const ShortenResult& result) {
                        const std::lock_guard lock(guard);
                        handedOut.push_back(result.job.serviceName);
                        return true;
                    });
    });
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::lock_guard lock(guard);
        return handedOut.size() == 1;
    }));
    gates.Open("Alpha", "held");
    run.get();
    EXPECT_EQ(handedOut, (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST_F(ShorteningSessionTest, AShortAddressIsKeptBeforeItIsHandedOutAndAFailureNever) {
    // A description that answers the first address with a short one and the second with junk.
    test::LoopbackServer server;
    server.SetHandler([](const test::RecordedRequest& request) {
        return request.target.find("good") != std::string::npos
                   ? test::CannedReply(200, "  https://s.example/abc\n")
                   : test::CannedReply(200, "no address");
    });
    test::TempDir folder;
    const Text path =
        folder
            .Write("svc.sxcu", R"({"Version": "14.0.0", "Name": "Svc",
        "DestinationType": "URLShortener", "RequestMethod": "GET", "RequestURL": ")" +
                                   server.BaseUrl() + R"(/api", "Parameters": {"url": "{input}"}})")
            .string();
    const std::optional<ServiceEntry> service = ReadServiceEntry(services_, path);
    ASSERT_TRUE(service && !service->LoadFailed());

    ListedJobs source;
    source.jobs = {{"https://long.example/good?a=1&b=%41 中文", *service, "Svc"},
                   {"https://long.example/bad", *service, "Svc"}};
    std::vector<history::HistoryEntry> kept;
    std::vector<std::pair<size_t, bool>> handedOut;  // entries kept by then, and the verdict
    ShorteningSession::Options options;
    options.keep = [&](const history::HistoryEntry& entry) { kept.push_back(entry); };
    ShorteningSession session(services_, options);
    session.Run([&] { return source.Next(); },
                [&](const ShortenResult& result) {
                    handedOut.emplace_back(kept.size(), result.shortened);
                    return true;
                });
    EXPECT_EQ(handedOut, (std::vector<std::pair<size_t, bool>>{{1, true}, {1, false}}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].service, "Svc");
    EXPECT_EQ(kept[0].longUrl, source.jobs[0].longUrl);  // as given, not as it travelled
    EXPECT_EQ(kept[0].shortUrl, "https://s.example/abc");
}

TEST_F(ShorteningSessionTest, ADescriptionGetsTheAddressAsTypedAndALibraryGetsItAsGbk) {
    const std::string typed = "http://a.example/路径?e=🙂𠀀ꙮ";
    const std::string shortUrl = "https://s.example/j1";
    test::LoopbackServer server;
    server.SetReply(test::CannedReply(200, shortUrl));
    test::TempDir folder;
    const Text path = folder
                          .Write("json.sxcu", R"({"Version": "14.0.0", "Name": "Json",
        "DestinationType": "URLShortener", "RequestMethod": "POST", "Body": "JSON",
        "Data": "\\{\"url\": \"{input}\"\\}", "RequestURL": ")" +
                                                  server.BaseUrl() + R"(/api"})")
                          .string();
    const std::optional<ServiceEntry> description = ReadServiceEntry(services_, path);
    ASSERT_TRUE(description && !description->LoadFailed());

    ListedJobs source;
    source.jobs = {{typed, *description, "Json"}, Job(typed, alpha_)};
    std::vector<history::HistoryEntry> kept;
    std::vector<ShortenResult> results;
    ShorteningSession::Options options;
    options.keep = [&](const history::HistoryEntry& entry) { kept.push_back(entry); };
    ShorteningSession session(services_, options);
    session.Run([&] { return source.Next(); },
                [&](const ShortenResult& result) {
                    results.push_back(result);
                    return true;
                });
    ASSERT_EQ(results.size(), 2u);
    // The service stored what the history shows, and answered what the row shows.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.LastRequest().body, R"({"url": ")" + typed + R"("})");
    EXPECT_EQ(results[0].text, shortUrl);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].longUrl, typed);
    EXPECT_EQ(kept[0].shortUrl, shortUrl);
    // A library takes GBK, what GBK cannot hold percent-encoded; its answer (the address it was
    // given) is shown as UTF-8.
    EXPECT_EQ(results[1].text,
              "Alpha|0||http://a.example/路径?e=%F0%9F%99%82%F0%A0%80%80%EA%99%AE");
}

// A description file in `folder` that sends the long address to `base` + "/api".
ServiceEntry DescriptionAt(ServiceContext& services, const test::TempDir& folder,
                           const std::string& name, const std::string& base) {
    const Text path = folder
                          .Write(name + ".sxcu", R"({"Version": "14.0.0", "Name": ")" + name +
                                                     R"(", "DestinationType": "URLShortener",
        "RequestMethod": "GET", "RequestURL": ")" + base +
                                                     R"(/api", "Parameters": {"url": "{input}"}})")
                          .string();
    return ReadServiceEntry(services, path).value_or(ServiceEntry());
}

TEST_F(ShorteningSessionTest, FailuresSayWhyInTheWindowsWordsAndKeepTheServicesOwn) {
    std::string closedBase;
    {
        test::LoopbackServer gone;
        closedBase = gone.BaseUrl();
    }
    const std::string closedHost = closedBase.substr(closedBase.find("://") + 3);
    const struct {
        const char* key;  // the long address's last word, which picks the live service's reply
        int status;
        std::string body;
        std::string text;
        std::optional<std::string> said;
        bool shortened;
    } cases[] = {
        {"refused", 0, "", "连接服务失败：" + closedHost + "（连接被拒绝）", {}, false},
        {"unresolvable", 0, "", "连接服务失败：nonexistent.invalid（无法解析主机名）", {}, false},
        {"invalid", 400, "Error: Please enter a valid URL to shorten", "服务认为网址无效",
         "Error: Please enter a valid URL to shorten", false},
        {"complaint", 200, "Error: INVALID URL", "服务认为网址无效", "Error: INVALID URL", false},
        {"ratelimit", 403, "Rate limit exceeded", "服务限制了请求频率", "Rate limit exceeded",
         false},
        {"maintenance", 503, "The service is down for maintenance", "服务正在维护",
         "The service is down for maintenance", false},
        {"other", 500, "Something broke", "服务出错（HTTP 500）：Something broke", {}, false},
        {"success",
         200,
         "https://s.example/maintenance",
         "https://s.example/maintenance",
         {},
         true},
    };
    test::LoopbackServer server;
    server.SetHandler([&cases](const test::RecordedRequest& request) {
        for (const auto& c : cases) {
            if (request.target.ends_with(std::string("%2F") + c.key)) {
                return test::CannedReply(c.status, c.body);
            }
        }
        return test::CannedReply(404, "");
    });
    test::TempDir folder;
    const ServiceEntry live = DescriptionAt(services_, folder, "live", server.BaseUrl());
    const ServiceEntry closed = DescriptionAt(services_, folder, "closed", closedBase);
    const ServiceEntry nowhere =
        DescriptionAt(services_, folder, "nowhere", "http://nonexistent.invalid");

    ListedJobs source;
    for (const auto& c : cases) {
        const std::string key = c.key;
        const ServiceEntry& service =
            key == "refused" ? closed : (key == "unresolvable" ? nowhere : live);
        source.jobs.push_back(Job("https://long.example/" + key, service));
    }
    std::vector<ShortenResult> results;
    ShorteningSession session(services_, {});
    session.Run([&] { return source.Next(); },
                [&](const ShortenResult& result) {
                    results.push_back(result);
                    return true;
                });
    ASSERT_EQ(results.size(), std::size(cases));
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(results[i].text, cases[i].text);
        EXPECT_EQ(results[i].serviceSaid, cases[i].said);
        EXPECT_EQ(results[i].shortened, cases[i].shortened);
    }
}

TEST_F(ShorteningSessionTest, StopEndsAHungCallAtOnce) {
    test::Gates gates;  // never opened before the stop: the call would hang for minutes
    ListedJobs source;
    source.jobs = {Job("gate:never", alpha_), Job("after", alpha_)};
    ShorteningSession session(services_, {});
    std::vector<ShortenResult> handedOut;
    auto run = std::async(std::launch::async, [&] {
        session.Run([&] { return source.Next(); },
                    [&](const ShortenResult& result) {
                        handedOut.push_back(result);
                        return true;
                    });
    });
    ASSERT_TRUE(test::WaitUntil([&] { return session.Counts().known == 1; }));
    session.Stop();
    // Well before the gate's own three minutes would end the call.
    ASSERT_EQ(run.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_TRUE(handedOut.empty());
    EXPECT_EQ(source.taken, 1u);
}

TEST_F(ShorteningSessionTest, StopEndsARateLimitWaitAtOnce) {
    // A wait of an hour after the first refusal.
    const test::ScopedEnv backoff("BREVIX_RATE_LIMIT_BACKOFF_MS", "3600000");
    test::LoopbackServer server;
    server.SetReply(test::CannedReply(429, "slow down", {"Retry-After: 3600"}));
    test::TempDir folder;
    const Text path = folder
                          .Write("rate.sxcu", R"({"Version": "14.0.0", "Name": "Rate",
        "DestinationType": "URLShortener", "RequestMethod": "GET", "RequestURL": ")" +
                                                  server.BaseUrl() +
                                                  R"(/api", "Parameters": {"url": "{input}"}})")
                          .string();
    const std::optional<ServiceEntry> service = ReadServiceEntry(services_, path);
    ASSERT_TRUE(service);
    ListedJobs source;
    source.jobs = {{"https://long.example/", *service, "Rate"}};
    ShorteningSession session(services_, {});
    auto run = std::async(std::launch::async, [&] {
        session.Run([&] { return source.Next(); }, [](const ShortenResult&) { return true; });
    });
    ASSERT_TRUE(test::WaitUntil([&] { return !services_.CurrentWaits().empty(); }));
    session.Stop();
    ASSERT_EQ(run.wait_for(std::chrono::minutes(1)), std::future_status::ready);
}

// Two front ends in one program, each with a context of its own: stopping one ends its calls
// (even one inside a plug-in that hangs) and leaves the other's calls, runners and waits alone.
TEST_F(ShorteningSessionTest, StoppingOneContextLeavesAnotherContextsCallsToFinish) {
    test::Gates gates;
    test::TempDir logFolder;
    const std::string log = (logFolder.path() / "calls.log").string();
    const test::ScopedEnv logVariable("BREVIX_FIXTURE_LOG", log);
    const auto callsInside = [&] {
        std::ifstream in(log);
        size_t begun = 0;
        for (std::string line; std::getline(in, line);) {
            begun += line.starts_with("begin ") ? 1 : 0;
        }
        return begun;
    };
    const auto runOn = [&](ServiceContext& services, const std::string& longUrl) {
        return std::async(std::launch::async, [&services, longUrl, this] {
            std::optional<ShortenJob> job = Job(longUrl, alpha_);
            std::optional<ShortenResult> answer;
            ShorteningSession session(services, {});
            session.Run([&] { return std::exchange(job, std::nullopt); },
                        [&](const ShortenResult& result) {
                            answer = result;
                            return true;
                        });
            return answer;
        });
    };
    ServiceContext stopped;
    ServiceContext going;
    // The same plug-in in the same lane: each context calls it in a runner of its own.
    auto stoppedRun = runOn(stopped, "gate:stopped");
    auto goingRun = runOn(going, "gate:going");
    ASSERT_TRUE(test::WaitUntil([&] { return callsInside() == 2; }));
    const std::vector<pid_t> goingRunners = going.RunnerProcessIds();
    ASSERT_EQ(goingRunners.size(), 1u);

    stopped.Stop();  // returns once its call has ended, although its gate never opens
    ASSERT_EQ(stoppedRun.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    const std::optional<ShortenResult> cut = stoppedRun.get();
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->shortened);
    EXPECT_TRUE(stopped.RunnerProcessIds().empty());
    EXPECT_EQ(going.RunnerProcessIds(), goingRunners) << "the other context's runner was ended";
    EXPECT_EQ(goingRun.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    gates.Open("Alpha", "going");
    const std::optional<ShortenResult> answered = goingRun.get();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->text, "Alpha|0||gate:going");
}

}  // namespace
}  // namespace brevix
