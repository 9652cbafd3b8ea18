// A description that needs a text of the user's ({prompt} without a default) in the real
// window: "生成" asks once in a small dialog titled as the prompt; its answer reaches the
// service, and cancelling starts nothing.
#include <gtest/gtest.h>
#include <QApplication>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <optional>

#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "LoopbackServer.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

// Answers the next text dialog the window shows: types `answer` and accepts, or cancels
// when there is none. Keeps the dialog's title and label.
class DialogAnswerer : public QObject {
  public:
    // Construct it before the click that opens the dialog. The 10 ms timer fires in whichever
    // event loop is turning, so the answer also arrives while a modal dialog runs its own loop
    // inside the click.
    explicit DialogAnswerer(std::optional<QString> answer) : answer_(std::move(answer)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            // A modal window of another kind casts to null here and stays open, while the polling
            // goes on.
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            // Stopped before the answer is given, so one answerer serves one dialog. A second
            // question would stay open.
            poll_.stop();
            title_ = dialog->windowTitle();
            label_ = dialog->labelText();
            if (answer_) {
                dialog->setTextValue(*answer_);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        poll_.start(10);
    }
    // Empty until a dialog has been met, which lets a test wait on it as the sign that the
    // question was asked.
    QString Title() const { return title_; }
    QString Label() const { return label_; }

  private:
    std::optional<QString> answer_;
    QTimer poll_;
    QString title_;
    QString label_;
};

class PromptDialog : public testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running at all.
        ASSERT_TRUE(server_.IsRunning());
        server_.SetReply(CannedReply(200, "https://s.example/named"));
        // The stream is a temporary: it closes at the end of this statement, so the description is
        // complete on disk before the window below reads the folder.
        std::ofstream(folder_.Path().toStdString() + "/kw.sxcu")
            << R"({"Version":"14.0.0","Name":"Kw","DestinationType":"URLShortener",)"
            << R"("RequestMethod":"GET","RequestURL":")" << server_.BaseUrl()
            << R"(/api","Parameters":{"url":"{input}","alias":"{prompt:短名称}"}})";
        shown_.emplace(folder_.LocalPath());
        ASSERT_TRUE(RefreshPluginList(window()));
        window().Tabs()->setCurrentIndex(0);
        page().LongAddress()->setPlainText(QStringLiteral("http://a.example/"));
    }
    // Closes the window while the server and the folder still exist; gtest destroys the fixture's
    // members after this.
    void TearDown() override { shown_.reset(); }

    MainWindow& window() { return shown_->window(); }
    GeneratePage& page() { return *window().GenerateTab(); }

    LoopbackServer server_;
    FixtureFolder folder_;  // alpha, beta and gamma beside the description
    std::optional<ShownProgram> shown_;
};

TEST_F(PromptDialog, TheAnswerReachesTheService) {
    DialogAnswerer answerer(QStringLiteral("我的"));
    QTest::mouseClick(page().GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForSingleRunEnd(window()));
    EXPECT_EQ(answerer.Title(), QStringLiteral("短名称"));
    EXPECT_EQ(answerer.Label(), QStringLiteral("短名称："));
    // The other plug-ins of the folder fill their own rows, so the served address is counted
    // rather than looked for at a fixed row.
    EXPECT_EQ(Column(*page().Results(), 1).count(QStringLiteral("https://s.example/named")), 1);
    ASSERT_EQ(server_.Requests().size(), 1u);
    // Both values arrive percent-encoded: ":" as %3A, "/" as %2F, and the two characters of 我的 as
    // their six UTF-8 bytes, E6 88 91 and E7 9A 84.
    EXPECT_EQ(server_.LastRequest().target,
              "/api?url=http%3A%2F%2Fa.example%2F&alias=%E6%88%91%E7%9A%84");
}

TEST_F(PromptDialog, CancellingStartsNothing) {
    {
        // A full run first, so that the cancelled one has rows it could wrongly clear.
        DialogAnswerer answerer(QStringLiteral("x"));
        QTest::mouseClick(page().GenerateButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitForSingleRunEnd(window()));
    }
    const QStringList results = Column(*page().Results(), 1);
    // Three fixture plug-ins and the description make four rows.
    ASSERT_EQ(results.size(), 4);
    // Forgets the first run's request; the check at the end then counts the cancelled run alone.
    server_.ClearRequests();

    DialogAnswerer answerer(std::nullopt);
    QTest::mouseClick(page().GenerateButton(), Qt::LeftButton);
    // The title is stored just before reject(), so this wait proves the dialog came up. The next
    // one lets a wrongly started worker finish before the rows and requests are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.Title().isEmpty(); }, 30'000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 30'000));
    EXPECT_EQ(Column(*page().Results(), 1), results) << "the last run's rows stay";
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace brevix::test
