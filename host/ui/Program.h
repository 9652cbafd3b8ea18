#pragma once

namespace brevix {

// The whole program on an existing QApplication: the window, centred and shown, its event
// loop, and the end (see EndAfterEventLoop). Loads nothing at start.
int RunProgram();

}  // namespace brevix
