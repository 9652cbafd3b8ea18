#pragma once

namespace brevix::test {

// Runs this test program as a child with a mode switch (see UiTestMain.cpp) and returns the
// child's exit code.
int RunChildMode(const char* mode);

}  // namespace brevix::test
