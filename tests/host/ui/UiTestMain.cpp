// GoogleTest main for the window tests: one QApplication for every test, on the main thread.
#include <gtest/gtest.h>
#include <QApplication>
#include <cstring>

#include "ChildModes.h"
#include "SettingsHome.h"

namespace {

// Every test starts from the defaults, whatever the one before it changed.
class ForgetSettingsBeforeEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { brevix::test::ForgetSettings(); }
};

}  // namespace

int main(int argc, char* argv[]) {
    // Never the real settings or trash; a child run gets a fresh folder of its own.
    const brevix::test::SettingsHome home;
    QApplication app(argc, argv);
    // A test that needs a whole program run starts this executable again with a mode switch.
    if (argc >= 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
        return brevix::test::RunChildMode(argv[1] + 8);
    }
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetSettingsBeforeEachTest);
    return RUN_ALL_TESTS();
}
