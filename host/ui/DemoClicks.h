#pragma once

namespace brevix {

class MainWindow;

// When the environment variable BREVIX_DEMO_CLICKS is set and not empty, the window clicks
// through one session by itself: "刷新" on the page "插件", then, once the list is filled,
// "生成" on the page "生成". When the results are complete it prints "demo: generated" on
// standard output (the screenshot script waits for that line); when the variable is a number
// of seconds, the window then closes after that long. Otherwise does nothing.
void StartDemoClicksIfAsked(MainWindow& window);

}  // namespace brevix
