#include "ProgramOptions.h"

#include <algorithm>
#include <string_view>

namespace brevix {
namespace {

// The program's own options (ClipboardRun reads the clipboard ones).
constexpr std::string_view kOwnOptions[] = {"--shorten-clipboard", "--expand-clipboard"};

// Qt's options that take a value in the next argument, and those that take none; Qt takes
// them with one dash or two.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "qwindowicon",
                                                    "qwindowtitle",
                                                    "session",
                                                    "display",
                                                    "geometry",
                                                    "style",
                                                    "stylesheet",
                                                    "name",
                                                    "title",
                                                    "visual",
                                                    "font",
                                                    "fn",
                                                    "bg",
                                                    "background",
                                                    "fg",
                                                    "foreground",
                                                    "btn",
                                                    "button",
                                                    "im",
                                                    "inputstyle",
                                                    "qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb",
                                         "dograb",  "sync",        "testability"};

// The Qt option's name without its dashes and any "=value"; empty when it names none.
std::string_view QtOptionName(std::string_view argument) {
    if (!argument.starts_with('-')) {
        return {};
    }
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument.substr(0, argument.find('='));
}

template <size_t N>
bool Holds(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

const char* ProgramUsageText() {
    return "用法：brevix [选项]\n"
           "不带选项时打开窗口。\n"
           "\n"
           "  --shorten-clipboard  缩短剪贴板中的网址，把短网址放回剪贴板（不打开窗口）\n"
           "  --expand-clipboard   展开剪贴板中的短网址，把最终网址放回剪贴板（不打开窗口）\n"
           "  --help               显示本说明\n"
           "\n"
           "也接受 Qt 的标准选项（如 -platform 名称、-style 名称）。\n"
           "在命令行中缩短网址请用 brevix-cli（brevix-cli --help）。\n";
}

std::optional<ProgramOptionsAnswer> AnswerProgramOptions(
    const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            return ProgramOptionsAnswer{ProgramUsageText(), {}, 0};
        }
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (Holds(kOwnOptions, argument)) {
            continue;
        }
        const std::string_view qtName = QtOptionName(argument);
        if (Holds(kQtFlags, qtName)) {
            continue;
        }
        if (Holds(kQtOptionsWithValue, qtName)) {
            if (argument.find('=') == std::string::npos) {
                ++i;  // its value
            }
            continue;
        }
        return ProgramOptionsAnswer{
            {}, "brevix：未知选项：" + argument + "，用 --help 查看全部用法\n", 2};
    }
    return std::nullopt;
}

}  // namespace brevix
