#include "CliOptions.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

namespace brevix::cli {
namespace {

// The options that only switch something on.
struct Switch {
    std::string_view name;
    bool CliOptions::*field;
};
constexpr Switch kSwitches[] = {
    {"--help", &CliOptions::help},       {"-h", &CliOptions::help},
    {"--history", &CliOptions::history}, {"--no-history", &CliOptions::noHistory},
    {"--version", &CliOptions::version}, {"--list", &CliOptions::list},
    {"--json", &CliOptions::json},       {"--quiet", &CliOptions::quiet},
    {"--qr", &CliOptions::qr},
};

ParsedCommandLine UsageError(std::string error) {
    return {std::nullopt, std::move(error)};
}

// A whole number of calls from 1 to kMostJobs, written in digits only; nothing otherwise.
std::optional<int> JobCount(std::string_view text) {
    int count = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (fault != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
        count < 1 || count > kMostJobs) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CliOptions options;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            if (argument.empty()) {
                return UsageError("网址不能为空");
            }
            options.urls.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only "--qr=DIR" takes a folder: after "--qr" comes an address.
        if (const auto found =
                std::find_if(std::begin(kSwitches), std::end(kSwitches),
                             [&](const Switch& option) { return option.name == argument; });
            found != std::end(kSwitches)) {
            options.*(found->field) = true;
            continue;
        }
        if (argument.starts_with("--qr=")) {
            options.qr = true;
            options.qrFolder = argument.substr(5);
            if (options.qrFolder->empty()) {
                return UsageError("选项的参数不能为空：--qr");
            }
            continue;
        }
        // The options with a value: "--name VALUE" or "--name=VALUE".
        std::string_view name = argument;
        std::optional<std::string> value;
        if (const size_t equals = name.find('='); equals != std::string_view::npos) {
            value = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        if (name != "--plugins" && name != "--service" && name != "--jobs" && name != "-j" &&
            name != "--resume") {
            return UsageError("未知选项：" + argument);
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                return UsageError("选项缺少参数：" + argument);
            }
            value = arguments[++i];
        }
        if (value->empty()) {
            return UsageError("选项的参数不能为空：" + std::string(name));
        }
        if (name == "--plugins") {
            options.plugins = std::move(*value);
        } else if (name == "--resume") {
            options.resume = std::move(*value);
        } else if (name == "--jobs" || name == "-j") {
            const std::optional<int> jobs = JobCount(*value);
            if (!jobs) {
                return UsageError("同时进行的调用数须为 1 到 " + std::to_string(kMostJobs) +
                                  " 的整数：" + *value);
            }
            options.jobs = *jobs;
        } else {
            options.services.push_back(std::move(*value));
        }
    }
    if (options.list && (options.json || options.qr || options.resume ||
                         !options.services.empty() || !options.urls.empty())) {
        return UsageError("--list 只能与 --plugins 同用");
    }
    if (options.history && (options.list || options.qr || options.noHistory || options.resume ||
                            !options.services.empty() || options.urls.size() > 1)) {
        return UsageError("--history 只能与 --json、--plugins 和一段要查找的文字同用");
    }
    if (options.json && options.qr && !options.qrFolder) {
        // Pictures between the lines would break the one-object-per-line format.
        return UsageError("--json 只能与 --qr=文件夹 同用");
    }
    return {std::move(options), {}};
}

const char* UsageText() {
    return "用法：brevix-cli [--plugins 文件夹] [--service 名称]... [--json] [--qr[=文件夹]]\n"
           "                 [-j 数目] [--resume 文件] [--quiet] [网址...]\n"
           "      brevix-cli --list [--plugins 文件夹]\n"
           "      brevix-cli --history [--json] [文字]\n"
           "\n"
           "把每个网址交给每个服务缩短；不给网址时，逐行读取标准输入的非空行，读到一行\n"
           "就开始缩短。每个网址、每个服务输出一行：服务<TAB>长网址<TAB>结果（UTF-8），\n"
           "按输入的顺序。\n"
           "\n"
           "  --plugins 文件夹  插件文件夹（默认与窗口相同：BREVIX_PLUGIN_DIR，\n"
           "                    或程序旁的 DLL 文件夹）\n"
           "  --service 名称    只用这个服务（接口名或文件名，不区分大小写），可重复\n"
           "  --json            每行输出一个 JSON 对象：service、url，以及 short 或 error\n"
           "  --qr              每个短网址后再输出它的二维码（终端字符画）\n"
           "  --qr=文件夹       改为把每个短网址的二维码存为文件夹中的 PNG 图片\n"
           "  -j, --jobs 数目   同时进行的调用数，1 到 16，默认 4\n"
           "  --resume 文件     把每行结果也追加到该文件；再次使用同一文件时，跳过文件中\n"
           "                    已得到短网址的网址和服务（失败的会重试）\n"
           "  --quiet           不在终端上显示进度\n"
           "  --list            列出插件和描述文件：名称、版本、文件名\n"
           "  --history [文字]  列出历史记录（最新的在前），只列出服务、长网址或短网址\n"
           "                    中含有该文字的记录\n"
           "  --no-history      本次生成的短网址不记入历史记录\n"
           "  --version         显示版本\n"
           "  --help            显示本说明\n"
           "\n"
           "按 Ctrl-C（或收到 SIGTERM）时，进行中的调用立即结束，已完成的结果照常输出，\n"
           "被中断的调用不输出结果，以便 --resume 下次重做。\n"
           "\n"
           "退出状态：0 全部得到短网址，1 有失败，2 用法错误，130 被 Ctrl-C 中断，\n"
           "143 被 SIGTERM 中断。\n";
}

}  // namespace brevix::cli
