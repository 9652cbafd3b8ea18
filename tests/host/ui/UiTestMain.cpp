// GoogleTest main for the window tests: one QApplication for every test, on the main thread.
#include <gtest/gtest.h>
#include <QApplication>
#include <cstring>

#include "ChildModes.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // A test that needs a whole program run starts this executable again with a mode switch.
    if (argc >= 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
        return brevix::test::RunChildMode(argv[1] + 8);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
