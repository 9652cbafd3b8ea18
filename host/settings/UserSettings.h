#pragma once

// What the user chose on the page "设定" and with the plug-in switches, shared by the window
// and brevix-cli.
#include <string>
#include <vector>

namespace brevix {

// Bounds and first value of "线程数：".
inline constexpr int kMinThreads = 1;
inline constexpr int kMaxThreads = 16;
inline constexpr int kDefaultThreads = 4;

// Every control of the page "设定" and the plug-in switches. The defaults are the program's
// behaviour without settings. Texts are UTF-8.
struct UserSettings {
    bool alwaysOnTop = false;
    bool autoLoad = false;
    bool directDelete = false;
    bool customFolder = false;
    std::string folder;  // the chosen plug-in folder; used only with customFolder
    bool customThreads = false;
    int threads = kDefaultThreads;         // the last valid number, kept while unchecked
    std::vector<std::string> switchedOff;  // file names of plug-ins switched off
    bool saveHistory = true;               // "保存历史记录"
    bool verifyLinks = false;              // "生成后验证短网址"
    bool copyWhenDone = false;             // "生成后自动复制"
    // "剪贴板服务": the service of `brevix --shorten-clipboard`, by name or file name.
    std::string clipboardService = "is.gd";
    bool operator==(const UserSettings&) const = default;
};

}  // namespace brevix
