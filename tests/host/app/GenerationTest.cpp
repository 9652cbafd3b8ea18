#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "LongAddress.h"
#include "LoopbackServer.h"
#include "RunTexts.h"
#include "ScopedEnv.h"
#include "ShownText.h"
#include "StatusTexts.h"
#include "TempDir.h"
#include "WindowLogic.h"
#include "Workers.h"

namespace brevix {
namespace {

using test::Answer;
using test::FixtureEntry;
using test::FixturePlugin;

const std::string kAlpha = FixturePlugin("alpha.dll").string();
const std::string kBeta = FixturePlugin("beta.dll").string();
const std::string kGamma = FixturePlugin("gamma.dll").string();
const std::string kBetaIni = FixturePlugin("beta.ini").string();
const std::string kGammaIni = FixturePlugin("gamma.ini").string();

std::vector<ServiceEntry> ThreePlugins() {
    return {FixtureEntry("Alpha", "false", kAlpha), FixtureEntry("Beta", "true", kBeta),
            FixtureEntry("Gamma", "true", kGamma)};
}

// What single mode writes for the three plug-ins and one long address.
std::vector<RowCells> SingleResults(const Text& longUrl) {
    return {{"Alpha", Answer("Alpha", 0, "", longUrl)},
            {"Beta", Answer("Beta", 1, kBetaIni, longUrl)},
            {"Gamma", Answer("Gamma", 1, kGammaIni, longUrl)}};
}

// The status texts without those that count a run's answers on the way ("正在生成：N/M").
TextList WithoutProgress(const TextList& statuses) {
    const Text progress = Utf8ToLocal("正在生成：");
    TextList ended;
    for (const Text& status : statuses) {
        if (!status.starts_with(progress)) {
            ended.push_back(status);
        }
    }
    return ended;
}

// The status line after a single run in which the three fixtures answered, none with a short
// address.
const Text kThreeFailed = SingleDoneText(0, 3);

// The status line after a batch that ran through every line.
Text BatchDone(int shortened, int failed) {
    return Utf8ToLocal("批量生成完毕：" + std::to_string(shortened) + " 个成功，" +
                       std::to_string(failed) + " 个失败");
}

class GenerationTest : public ::testing::Test {
  protected:
    GenerationTest() {
        SetPluginList(ThreePlugins());
        // The result rows there were when each status text was shown.
        // Workers of an older and a newer run may both be between steps at once.
        controls.SetBetweenStepsHook([this](InMemoryControls& window) {
            const std::lock_guard lock(rowsAtStatusGuard);
            const TextList statuses = window.StatusHistory();
            while (rowsAtStatus.size() < statuses.size()) {
                rowsAtStatus.push_back(window.Rows(Control::ResultList).size());
            }
        });
    }
    ~GenerationTest() override { WaitForWorkers(); }

    void SetPluginList(const std::vector<ServiceEntry>& entries) {
        controls.ReplaceServices(entries);
    }

    void Generate(const Text& longUrls) {
        controls.SetEditText(Control::LongUrlBox, longUrls);
        logic.OnGenerateClicked();
        WaitForWorkers();
    }

    InMemoryControls controls;
    WindowLogic logic{controls, "/nonexistent"};
    std::mutex rowsAtStatusGuard;
    std::vector<size_t> rowsAtStatus;  // read once the workers are done
};

TEST_F(GenerationTest, SingleModeShortensTheFirstLineThroughEveryPlugin) {
    struct Case {
        const char* box;
        const char* longUrl;
    } const cases[] = {
        {"http://a.example/1", "http://a.example/1"},
        {"A\r\nB", "A"},
        {"", ""},
        {"\r\nB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box: " << c.box);
        controls.SetRows(Control::ResultList, {{"old", "row"}});
        rowsAtStatus.clear();
        const size_t statusesBefore = WithoutProgress(controls.StatusHistory()).size();

        Generate(c.box);

        EXPECT_EQ(controls.Rows(Control::ResultList), SingleResults(c.longUrl));
        const TextList statuses = WithoutProgress(controls.StatusHistory());
        ASSERT_EQ(statuses.size(), statusesBefore + 1);
        EXPECT_EQ(statuses.back(), kThreeFailed);
        EXPECT_EQ(rowsAtStatus.back(), 3u) << "the status comes after the last row";
    }
}

// A lone CR or LF is no line break: "A\rB\nC" is one line, and a line with a control character
// inside cannot be an address, so no plug-in is called with it.
TEST_F(GenerationTest, ALineWithAControlCharacterInsideIsRefusedInBothModes) {
    const Text refused = StatusText(kInvalidAddress);
    Generate("A\rB\nC");
    EXPECT_EQ(controls.Rows(Control::ResultList),
              std::vector<RowCells>({{"Alpha", refused}, {"Beta", refused}, {"Gamma", refused}}));
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 1);
    Generate("A\rB\nC\r\nD");
    EXPECT_EQ(
        controls.Rows(Control::ResultList),
        std::vector<RowCells>({{"Beta", refused}, {"Beta", Answer("Beta", 1, kBetaIni, "D")}}));
}

TEST_F(GenerationTest, BatchModeShortensEveryLineThroughTheChosenPlugin) {
    struct Case {
        const char* box;
        std::vector<const char*> longUrls;
    } const cases[] = {
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"", {}},
        {"\r\n", {""}},
    };
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box: " << c.box);
        controls.SetRows(Control::ResultList, {{"old", "row"}});

        Generate(c.box);

        std::vector<RowCells> expected;
        for (const char* longUrl : c.longUrls) {
            expected.push_back({"Beta", Answer("Beta", 1, kBetaIni, longUrl)});
        }
        EXPECT_EQ(controls.Rows(Control::ResultList), expected);
        // The fixture's answers are no short addresses: every line counts as failed.
        EXPECT_EQ(controls.Status(), BatchDone(0, static_cast<int>(c.longUrls.size())));
    }
}

TEST_F(GenerationTest, EveryRowKeepsItsLongAddressAndABatchEndsWithItsTally) {
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    Generate("short:a\r\nb\r\nshort:c");
    EXPECT_EQ(controls.Rows(Control::ResultList),
              (std::vector<RowCells>{{"Alpha", "http://s.example/a"},
                                     {"Alpha", Answer("Alpha", 0, "", "b")},
                                     {"Alpha", "http://s.example/c"}}));
    EXPECT_EQ(controls.LongAddresses(Control::ResultList),
              (std::vector<Utf8Text>{"short:a", "b", "short:c"}));
    EXPECT_EQ(controls.Status(), BatchDone(2, 1));

    // Single mode: every row from the first line, and its own fixed text.
    controls.SetChecked(Control::BatchSwitch, false);
    Generate("short:x\r\nignored");
    EXPECT_EQ(controls.LongAddresses(Control::ResultList), std::vector<Utf8Text>(3, "short:x"));
    EXPECT_EQ(controls.Status(), StatusText(status::kAllGenerated));
}

TEST_F(GenerationTest, TheStatusLineCountsTheAnswersAndEndsWithTheFailures) {
    Generate("short:x");
    EXPECT_EQ(controls.StatusHistory(),
              (TextList{ProgressText(0, 3), ProgressText(1, 3), ProgressText(2, 3),
                        ProgressText(3, 3), StatusText(status::kAllGenerated)}));
    EXPECT_EQ(controls.CellMark(Control::ResultList, 0, kResultColumnText), RowMark::kNone)
        << "a short address nobody checked";

    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    const size_t before = controls.StatusHistory().size();
    Generate("short:a\r\nb");
    const TextList statuses = controls.StatusHistory();
    EXPECT_EQ(
        TextList(statuses.begin() + static_cast<std::ptrdiff_t>(before), statuses.end()),
        (TextList{ProgressText(0, 2), ProgressText(1, 2), ProgressText(2, 2), BatchDone(1, 1)}));
    EXPECT_EQ(controls.CellMark(Control::ResultList, 1, kResultColumnText), RowMark::kFailed);
}

TEST(ResultMarks, EachOutcomeHasItsMark) {
    const struct {
        bool shortened;
        std::optional<LinkVerdict> verdict;
        RowMark mark;
    } cases[] = {
        {true, std::nullopt, RowMark::kNone},
        {true, LinkVerdict::kVerified, RowMark::kVerified},
        {true, LinkVerdict::kThroughPage, RowMark::kWarning},
        {true, LinkVerdict::kUnverified, RowMark::kWarning},
        {false, LinkVerdict::kElsewhere, RowMark::kFailed},
        {false, std::nullopt, RowMark::kFailed},
        {false, LinkVerdict::kVerified, RowMark::kFailed},  // no address, whatever the check
    };
    for (const auto& c : cases) {
        ShortenResult result;
        result.shortened = c.shortened;
        if (c.verdict) {
            result.check = LinkCheck{*c.verdict, {}};
        }
        EXPECT_EQ(MarkOf(result), c.mark)
            << c.shortened << " " << static_cast<int>(c.verdict.value_or(LinkVerdict::kVerified));
    }
}

TEST_F(GenerationTest, NothingToGenerateWith) {
    // Batch mode without a chosen plug-in: the list is cleared, nothing is called.
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetRows(Control::ResultList, {{"old", "row"}});
    Generate("A");
    EXPECT_TRUE(controls.Rows(Control::ResultList).empty());
    EXPECT_EQ(controls.Status(), StatusText(status::kChooseBatchPlugin));

    // No plug-in listed: no run starts and the old results stay.
    SetPluginList({});
    controls.SetRows(Control::ResultList, {{"old", "row"}});
    logic.OnGenerateClicked();
    EXPECT_FALSE(AnyWorkerRunning());
    EXPECT_EQ(controls.Rows(Control::ResultList), (std::vector<RowCells>{{"old", "row"}}));
    EXPECT_EQ(controls.Status(), StatusText(status::kNoPluginsLoaded));
}

TEST_F(GenerationTest, OnlyTheExactTextTruePassesTheConfigurationFile) {
    const struct {
        const char* deploy;
        bool passed;
    } cases[] = {{"true", true},   {"True", false},  {"TRUE", false},
                 {"true ", false}, {"false", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "deploy: '" << c.deploy << "'");
        SetPluginList({FixtureEntry("Beta", c.deploy, kBeta)});
        Generate("u");
        const Text expected =
            c.passed ? Answer("Beta", 1, kBetaIni, "u") : Answer("Beta", 0, "", "u");
        EXPECT_EQ(controls.CellText(Control::ResultList, 0, kResultColumnText), expected);
    }
}

TEST_F(GenerationTest, AFileThatIsNoPluginGivesTheLoadFailureText) {
    test::TempDir folder;
    const std::string notALibrary = folder.Write("broken.dll", "not a library").string();
    ServiceEntry broken;
    broken.fileName = "broken.dll";
    broken.path = notALibrary;
    SetPluginList({FixtureEntry("Alpha", "false", kAlpha), broken});
    Generate("u");
    EXPECT_EQ(controls.Rows(Control::ResultList),
              (std::vector<RowCells>{
                  {"Alpha", Answer("Alpha", 0, "", "u")},
                  {StatusText(status::kPluginLoadFailed), StatusText(status::kPluginLoadFailed)}}));
}

// A description file as a refresh lists it.
ServiceEntry DescriptionEntry(const std::string& name, const std::filesystem::path& path) {
    ServiceEntry entry;
    entry.kind = ServiceKind::Description;
    entry.fileName = path.filename().string();
    entry.path = path.string();
    entry.info = ServiceInfo{name, "14.0.0", "2026.01.02", "Description", "true", true};
    return entry;
}

// A run through a description that needs a text of the user's ({prompt} without a default)
// asks once, before anything is cleared or sent, and every call takes the answer; one with a
// default asks nothing.
class PromptGenerationTest : public GenerationTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning());
        server.SetReply(test::CannedReply(200, "http://s.example/named"));
        const std::string head =
            R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",)"
            R"("RequestURL":")" +
            server.BaseUrl() + R"(/api","Parameters":{"url":"{input}","alias":)";
        SetPluginList(
            {FixtureEntry("Alpha", "false", kAlpha),
             DescriptionEntry("Kw", folder.Write("kw.sxcu", head + R"("{prompt:短名称}"}})")),
             DescriptionEntry("Opt",
                              folder.Write("opt.sxcu", head + R"("{prompt:名称|dflt}"}})"))});
    }

    std::vector<std::string> Targets() {
        std::vector<std::string> targets;
        for (const test::RecordedRequest& request : server.Requests()) {
            targets.push_back(request.target);
        }
        std::sort(targets.begin(), targets.end());
        return targets;
    }

    test::LoopbackServer server;
    test::TempDir folder;
};

TEST_F(PromptGenerationTest, SingleModeAsksOnceAndEveryDescriptionTakesTheAnswer) {
    controls.SetTextAnswer("我的");
    Generate("http://a/");
    EXPECT_EQ(controls.TextQuestions(), std::vector<Utf8Text>{"短名称"});
    EXPECT_EQ(controls.Rows(Control::ResultList),
              (std::vector<RowCells>{{"Alpha", Answer("Alpha", 0, "", "http://a/")},
                                     {"Kw", "http://s.example/named"},
                                     {"Opt", "http://s.example/named"}}));
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"/api?url=http%3A%2F%2Fa%2F&alias=%E6%88%91%E7%9A%84",
                                        "/api?url=http%3A%2F%2Fa%2F&alias=%E6%88%91%E7%9A%84"}));
}

TEST_F(PromptGenerationTest, CancellingStartsNothing) {
    controls.SetTextAnswer(std::nullopt);
    controls.SetRows(Control::ResultList, {{"old", "row"}});
    Generate("http://a/");
    EXPECT_EQ(controls.TextQuestions().size(), 1u);
    EXPECT_EQ(controls.Rows(Control::ResultList), (std::vector<RowCells>{{"old", "row"}}));
    EXPECT_TRUE(WithoutProgress(controls.StatusHistory()).empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PromptGenerationTest, ADefaultAsksNothingAndBatchAsksOnceForAllLines) {
    controls.SetRowChecked(Control::PluginList, 1, false);  // Kw off: only Opt asks, with a default
    Generate("http://a/");
    EXPECT_TRUE(controls.TextQuestions().empty());
    EXPECT_EQ(Targets(), std::vector<std::string>{"/api?url=http%3A%2F%2Fa%2F&alias=dflt"});

    server.ClearRequests();
    controls.SetTextAnswer("k");
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 1);  // the items are Alpha, Kw, Opt
    Generate("http://a/\r\nhttp://b/");
    EXPECT_EQ(controls.TextQuestions(), std::vector<Utf8Text>{"短名称"});
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/api?url=http%3A%2F%2Fa%2F&alias=k",
                                                   "/api?url=http%3A%2F%2Fb%2F&alias=k"}));
}

// Every call reads its row in one step: with the rows swapped between any two
// steps, each result still pairs a service name with that service's own call.
TEST_F(GenerationTest, ACallNeverMixesCellsOfDifferentRows) {
    const std::vector<ServiceEntry> forward = {FixtureEntry("Alpha", "false", kAlpha),
                                               FixtureEntry("Beta", "true", kBeta)};
    const std::vector<ServiceEntry> backward = {forward[1], forward[0]};
    SetPluginList(forward);
    bool swapped = false;
    controls.SetBetweenStepsHook([&](InMemoryControls& window) {
        window.RunAsOneStep([&] {
            // Keeps the drop-down's choice, as a refill that restores it would.
            const int choice = window.CurrentIndex(Control::BatchPlugin);
            const auto& rows = swapped ? forward : backward;
            window.ReplaceServices(rows);
            window.SetCurrentIndex(Control::BatchPlugin, choice);
            swapped = !swapped;
        });
    });
    const auto expectConsistent = [&] {
        const auto results = controls.Rows(Control::ResultList);
        ASSERT_FALSE(results.empty());
        for (const RowCells& row : results) {
            const Text& service = row[kResultColumnService];
            const Text& answer = row[kResultColumnText];
            EXPECT_TRUE((answer == Answer("Alpha", 0, "", "u") && service == "Alpha") ||
                        (answer == Answer("Beta", 1, kBetaIni, "u") && service == "Beta"))
                << service << " -> " << answer;
        }
    };

    Generate("u");
    expectConsistent();

    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    Generate("u\r\nu\r\nu\r\nu");
    EXPECT_EQ(controls.Rows(Control::ResultList).size(), 4u);
    expectConsistent();
}

TEST_F(GenerationTest, ABatchRunStopsWhenARefreshTakesItsChoiceAway) {
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    controls.SetBetweenStepsHook([](InMemoryControls& window) {
        if (window.Rows(Control::ResultList).size() == 1) {
            // What a refresh does: the drop-down is refilled with no choice.
            window.ReplaceServices(ThreePlugins());
        }
    });
    Generate("A\r\nB\r\nC");
    EXPECT_EQ(controls.Rows(Control::ResultList),
              (std::vector<RowCells>{{"Alpha", Answer("Alpha", 0, "", "A")}}));
    EXPECT_EQ(controls.Status(), StatusText(status::kChooseBatchPlugin));
}

// The calls the fixture plug-ins logged, as "begin API url PID" / "end API url PID".
std::vector<std::string> LoggedCalls(const std::filesystem::path& log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(GenerationTest, ANewerRunSupersedesARunningOne) {
    test::TempDir folder;
    const auto log = folder.path() / "calls.log";
    const test::ScopedEnv logVariable("BREVIX_FIXTURE_LOG", log.string());
    // Destroyed first, also after a failed assertion: no call reads the variable once it goes.
    struct WorkersDone {
        ~WorkersDone() { WaitForWorkers(); }
    } const workersDone;

    // Each call takes 100 ms; the second run starts once the first has a row.
    controls.SetEditText(Control::LongUrlBox, "slow:one");
    logic.OnGenerateClicked();
    ASSERT_TRUE(test::WaitUntil([&] { return controls.RowCount(Control::ResultList) >= 1; }));
    controls.SetEditText(Control::LongUrlBox, "slow:two");
    logic.OnGenerateClicked();
    WaitForWorkers();

    EXPECT_EQ(controls.Rows(Control::ResultList), SingleResults("slow:two"));
    EXPECT_EQ(WithoutProgress(controls.StatusHistory()), TextList{kThreeFailed});

    // Plug-ins run in processes of their own, so the log may show the older run's
    // call that was already on its way after the newer run's first one; beyond that
    // one the older run calls nothing.
    const std::vector<std::string> calls = LoggedCalls(log);
    bool secondRunStarted = false;
    int olderCallsAfterwards = 0;
    // A newer call may go to another copy of a plug-in while the older call still runs in
    // its own; calls into one copy never overlap.
    std::map<std::string, int> inside;  // calls running per copy of a plug-in
    for (const std::string& line : calls) {
        std::istringstream fields(line);
        std::string what, api, url, process;
        fields >> what >> api >> url >> process;
        secondRunStarted = secondRunStarted || url == "slow:two";
        const std::string copy = api + " in process " + process;
        if (what == "begin") {
            olderCallsAfterwards += secondRunStarted && url == "slow:one";
            EXPECT_EQ(++inside[copy], 1) << "calls into " << copy << " overlap";
        } else {
            --inside[copy];
        }
    }
    EXPECT_LE(olderCallsAfterwards, 1) << "older run called on";
}

}  // namespace
}  // namespace brevix

namespace brevix {
namespace {

using test::Answer;
using test::FixtureEntry;

class ParallelGenerationTest : public GenerationTest {
  protected:
    void SetThreads(int threads) {
        PageSettings settings;
        settings.threads = threads;
        controls.SetSettings(settings);
    }
    std::vector<RowCells> Results() { return controls.Rows(Control::ResultList); }
    // Waits until the result list holds exactly `rows`.
    bool WaitForResults(const std::vector<RowCells>& rows) {
        return test::WaitUntil([&] { return Results() == rows; });
    }
};

// The answers come when the test opens their gates: the rows follow the
// answers, and the status comes once, after the last row.
TEST_F(ParallelGenerationTest, SingleModeWritesEachRowAsItsAnswerComes) {
    test::Gates gates;
    SetThreads(3);
    controls.SetEditText(Control::LongUrlBox, "gate:1");
    logic.OnGenerateClicked();
    const RowCells gamma = {"Gamma", Answer("Gamma", 1, kGammaIni, "gate:1")};
    const RowCells alpha = {"Alpha", Answer("Alpha", 0, "", "gate:1")};
    const RowCells beta = {"Beta", Answer("Beta", 1, kBetaIni, "gate:1")};

    gates.Open("Gamma", "1");
    ASSERT_TRUE(WaitForResults({gamma})) << "all three calls are under way at once";
    gates.Open("Alpha", "1");
    ASSERT_TRUE(WaitForResults({gamma, alpha}));
    EXPECT_TRUE(WithoutProgress(controls.StatusHistory()).empty());
    gates.Open("Beta", "1");
    WaitForWorkers();

    EXPECT_EQ(Results(), (std::vector<RowCells>{gamma, alpha, beta}));
    EXPECT_EQ(WithoutProgress(controls.StatusHistory()), TextList{kThreeFailed});
    EXPECT_EQ(rowsAtStatus.back(), 3u);
}

// The first run waits on plug-ins that do not answer: the second clears the
// list at once, writes what it gets, and the first run's late answers are
// dropped.
TEST_F(ParallelGenerationTest, ANewerRunSupersedesOneThatWaitsOnAPlugin) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        test::Gates gates;
        SetThreads(threads);
        controls.SetRows(Control::ResultList, {});
        const size_t statusesBefore = WithoutProgress(controls.StatusHistory()).size();
        controls.SetEditText(Control::LongUrlBox, "gate:one");
        logic.OnGenerateClicked();
        // Alpha answers first; Beta (and Gamma, with three threads) wait.
        gates.Open("Alpha", "one");
        ASSERT_TRUE(test::WaitUntil([&] { return Results().size() == 1; }));

        controls.SetEditText(Control::LongUrlBox, "two");
        logic.OnGenerateClicked();
        // The older run's row is gone and the newer one's is there while the
        // older run still waits. Beta's and Gamma's newer rows may be there too:
        // their calls go to other copies, as the older calls hold theirs.
        const RowCells alphaTwo = {"Alpha", Answer("Alpha", 0, "", "two")};
        ASSERT_TRUE(test::WaitUntil([&] {
            const std::vector<RowCells> rows = Results();
            return std::find(rows.begin(), rows.end(), alphaTwo) != rows.end() &&
                   std::none_of(rows.begin(), rows.end(),
                                [](const RowCells& row) { return row[1].ends_with("gate:one"); });
        }));

        gates.OpenAll();
        WaitForWorkers();
        std::vector<RowCells> results = Results();
        std::sort(results.begin(), results.end());
        EXPECT_EQ(results, SingleResults("two"));
        EXPECT_EQ(WithoutProgress(controls.StatusHistory()).size(), statusesBefore + 1);
    }
}

// The first run's calls hang in plug-ins whose gates never open: the second run stops it as it
// starts, so both runs' workers end while the gates stay shut, and only the second run's rows
// and end text are shown.
TEST_F(ParallelGenerationTest, ASupersededRunIsStoppedWhileTheNewerOneCompletes) {
    test::Gates gates;  // opened only as the test ends
    test::TempDir folder;
    const auto log = folder.path() / "calls.log";
    const test::ScopedEnv logVariable("BREVIX_FIXTURE_LOG", log.string());
    SetThreads(3);
    controls.SetEditText(Control::LongUrlBox, "gate:never");
    logic.OnGenerateClicked();
    // All three calls are inside their plug-ins.
    ASSERT_TRUE(test::WaitUntil([&] { return LoggedCalls(log).size() == 3; }));

    controls.SetEditText(Control::LongUrlBox, "two");
    logic.OnGenerateClicked();
    // Well before the gates' own three minutes would let the first run's calls go.
    ASSERT_TRUE(WaitForWorkersFor(std::chrono::minutes(1))) << "the older run was not stopped";
    std::vector<RowCells> results = Results();
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, SingleResults("two"));
    EXPECT_EQ(WithoutProgress(controls.StatusHistory()), TextList{kThreeFailed});
}

// A refresh between two steps of a parallel run: every row still pairs a
// service with its own answer, and the status comes once.
TEST_F(ParallelGenerationTest, ARefreshInTheMiddleMixesNothing) {
    SetThreads(3);
    const std::vector<ServiceEntry> backward = {FixtureEntry("Gamma", "true", kGamma),
                                                FixtureEntry("Beta", "true", kBeta),
                                                FixtureEntry("Alpha", "false", kAlpha)};
    controls.SetBetweenStepsHook(
        [&](InMemoryControls& window) { window.ReplaceServices(backward); });
    Generate("slow:u");
    std::vector<RowCells> results = Results();
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, SingleResults("slow:u"));
    EXPECT_EQ(WithoutProgress(controls.StatusHistory()), TextList{kThreeFailed});
}

TEST_F(ParallelGenerationTest, BatchModeKeepsTheOrderOfTheLines) {
    controls.SetChecked(Control::BatchSwitch, true);
    controls.SetCurrentIndex(Control::BatchPlugin, 0);
    // The first lines take longest; lanes run side by side.
    const Text box = "slow:1\r\nslow:2\r\n3\r\n4\r\nslow:5\r\n6\r\n7";
    std::vector<RowCells> expected;
    for (const char* line : {"slow:1", "slow:2", "3", "4", "slow:5", "6", "7"}) {
        expected.push_back({"Alpha", Answer("Alpha", 0, "", line)});
    }
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        SetThreads(threads);
        Generate(box);
        EXPECT_EQ(Results(), expected);
        EXPECT_EQ(controls.Status(), BatchDone(0, 7));
    }
}

TEST_F(ParallelGenerationTest, ALongAnswerIsShownCutWithAMark) {
    const Text longUrl(5000, 'x');
    Generate(longUrl);
    for (const RowCells& row : Results()) {
        const Text& shown = row[kResultColumnText];
        // A cell shows 4096 bytes at most, then the mark.
        EXPECT_EQ(shown.size(), 4096 + StatusText(status::kCutMark).size());
        EXPECT_TRUE(shown.ends_with(StatusText(status::kCutMark)));
        EXPECT_TRUE(shown.starts_with(row[kResultColumnService] + "|"));
    }
}

TEST(ShownTextTest, CutsOnACharacterBoundary) {
    const Text mark = StatusText(status::kCutMark);
    const Text wide = test::Gbk("汉");  // two bytes
    const auto repeated = [](const Text& piece, size_t times) {
        Text text;
        for (size_t i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    // A cell shows 4096 bytes at most.
    const struct {
        Text text;
        Text shown;
    } cases[] = {
        {"", ""},
        {Text(4096, 'a'), Text(4096, 'a')},
        {Text(4097, 'a'), Text(4096, 'a') + mark},
        // A two-byte character across the limit (bytes 4096 and 4097) is left out whole.
        {"a" + repeated(wide, 2048), "a" + repeated(wide, 2047) + mark},
        {repeated(wide, 2048), repeated(wide, 2048)},
        {repeated(wide, 2048) + "a", repeated(wide, 2048) + mark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.text), c.shown) << c.text.size() << " bytes";
    }
}

}  // namespace
}  // namespace brevix

namespace brevix {
namespace {

using test::Answer;

TEST_F(GenerationTest, SwitchedOffPluginsAreSkippedAndTheBatchChoiceFollowsItsRow) {
    // Beta switched off: single mode calls Alpha and Gamma only.
    controls.SetRowChecked(Control::PluginList, 1, false);
    Generate("u");
    const std::vector<RowCells> all = SingleResults("u");
    EXPECT_EQ(controls.Rows(Control::ResultList), (std::vector<RowCells>{all[0], all[2]}));

    // The drop-down lists Alpha and Gamma: its second item is row 2.
    controls.ReplaceItems(Control::BatchPlugin, {{"Alpha", 0}, {"Gamma", 2}}, 1);
    controls.SetChecked(Control::BatchSwitch, true);
    Generate("v");
    EXPECT_EQ(controls.Rows(Control::ResultList),
              (std::vector<RowCells>{{"Gamma", Answer("Gamma", 1, kGammaIni, "v")}}));

    // Every plug-in switched off: nothing to call, and the user is told.
    controls.SetChecked(Control::BatchSwitch, false);
    for (int row = 0; row < 3; ++row) {
        controls.SetRowChecked(Control::PluginList, row, false);
    }
    Generate("w");
    EXPECT_TRUE(controls.Rows(Control::ResultList).empty());
    EXPECT_EQ(controls.Status(), StatusText(status::kAllSwitchedOff));
}

}  // namespace
}  // namespace brevix
