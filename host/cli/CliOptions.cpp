/*
 * Turns the argument list into a CliOptions, or into a message when the command line cannot be
 * used. ParseCommandLine hands its own copy of the arguments to getopt_long, sets the matching
 * field for each option, collects what is left as addresses, and lets Combined refuse options that
 * do not go together. The first error found ends the parse, so the result holds either options or
 * an error. getopt_long keeps its position in process-wide variables, so two parses must not run
 * at the same time.
 */
#include "CliOptions.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace brevix::cli {
namespace {

ParsedCommandLine UsageError(std::string error) {
    return {std::nullopt, std::move(error)};
}

// A whole number of calls from 1 to kMostJobs, written in digits only; nothing otherwise.
std::optional<int> JobCount(std::string_view text) {
    int count = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars skips no blanks and takes no "+", and the test on `end` refuses leftovers, so "
    // 4" and "4x" both fail. A number too big for int comes back as a fault. The empty test must
    // stay ahead of front(), which needs at least one character.
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() ||
        text.front() == '-' || count < 1 || count > kMostJobs) {
        return std::nullopt;
    }
    return count;
}

// getopt_long's codes for the options that have no one-letter form.
enum LongOnly : int {
    // Starting above every one-byte value keeps these codes apart from 'h' and 'j' and from
    // getopt_long's own '?' and ':'.
    kHistory = 256,
    kNoHistory,
    kVersion,
    kList,
    kJson,
    kQuiet,
    kQr,
    kPlugins,
    kService,
    kResume,
    kVerify,
    kExpand,
    kPrompt,
};

// --jobs returns the code of -j, and --name that of --prompt, so each pair shares one case in the
// parser. The row of zeros ends the table for getopt_long and must stay last. A new code needs a
// case there too, or the option is reported as unknown.
constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"history", no_argument, nullptr, kHistory},
    {"no-history", no_argument, nullptr, kNoHistory},
    {"version", no_argument, nullptr, kVersion},
    {"list", no_argument, nullptr, kList},
    {"json", no_argument, nullptr, kJson},
    {"quiet", no_argument, nullptr, kQuiet},
    // Only "--qr=DIR" takes a folder: after "--qr" comes an address.
    {"qr", optional_argument, nullptr, kQr},
    {"plugins", required_argument, nullptr, kPlugins},
    {"service", required_argument, nullptr, kService},
    {"jobs", required_argument, nullptr, 'j'},
    {"resume", required_argument, nullptr, kResume},
    {"verify", no_argument, nullptr, kVerify},
    {"expand", no_argument, nullptr, kExpand},
    {"prompt", required_argument, nullptr, kPrompt},
    {"name", required_argument, nullptr, kPrompt},
    {nullptr, 0, nullptr, 0},
};

// The option's name as the user wrote it, for a message: "--jobs" of "--jobs=x", "-j" of "-jx".
std::string OptionName(std::string_view argument) {
    if (argument.starts_with("--")) {
        return std::string(argument.substr(0, argument.find('=')));
    }
    return std::string(argument.substr(0, 2));
}

// Checks what the options say together.
ParsedCommandLine Combined(CliOptions options) {
    // The checks see the finished options, so the order they were typed in does not matter. The
    // first broken rule picks the message: "--list --history --json" gets the one about --list.
    if (options.list && (options.json || options.qr || options.resume || options.promptAnswer ||
                         !options.services.empty() || !options.urls.empty())) {
        return UsageError("--list 只能与 --plugins 同用");
    }
    // One address is let through because it is the text to search for.
    if (options.history &&
        (options.list || options.qr || options.noHistory || options.resume ||
         options.promptAnswer || !options.services.empty() || options.urls.size() > 1)) {
        return UsageError("--history 只能与 --json、--plugins 和一段要查找的文字同用");
    }
    if (options.expand && (options.list || options.history || options.qr || options.resume ||
                           options.verify || options.promptAnswer || !options.services.empty())) {
        return UsageError("--expand 只能与 --json、-j 和 --quiet 同用");
    }
    if (options.json && options.qr && !options.qrFolder) {
        // Pictures between the lines would break the one-object-per-line format.
        return UsageError("--json 只能与 --qr=文件夹 同用");
    }
    return {std::move(options), {}};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    // getopt_long works on a C argument vector, and permutes it: options and addresses may mix.
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.emplace_back("brevix-cli");
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once `copies` is complete, since a later reallocation would move
    // the strings and leave argv dangling.
    for (std::string& copy : copies) {
        argv.push_back(copy.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    CliOptions options;
    optind = 0;  // a fresh scan, also after an earlier one
    opterr = 0;  // the messages are the program's own
    for (;;) {
        // Reset each round, as getopt_long sets it only for a long option. That is how "--jobs"
        // and "-j", which share the code 'j', each get their own name in a message.
        int longIndex = -1;
        // The leading ":" makes a missing value come back as ':' instead of '?', so the two errors
        // get different messages.
        const int code = getopt_long(argc, argv.data(), ":hj:", kOptions, &longIndex);
        if (code == -1) {
            break;
        }
        // The option as the user wrote it, for a message.
        const auto argument = [&]() -> std::string {
            // optind is normally past the option just read, so that option is the argument before
            // it. Within a group such as "-hx" it may not have moved on yet, which is why a single
            // letter is taken from optopt instead.
            const std::string_view last = argv[optind - 1];
            if (code == '?') {
                // A long option that names none is the whole argument just passed.
                return optopt == 0 ? std::string(last)
                                   : std::string("-") + static_cast<char>(optopt);
            }
            if (code == ':') {
                return last.starts_with("--") ? OptionName(last)
                                              : std::string("-") + static_cast<char>(optopt);
            }
            // The name comes from the table, so a shortened "--plug=" is reported in full as
            // "--plugins".
            return longIndex >= 0 ? std::string("--") + kOptions[longIndex].name
                                  : std::string("-") + static_cast<char>(code);
        };
        const std::string value = optarg != nullptr ? optarg : "";
        switch (code) {
            case 'h':
                options.help = true;
                break;
            case kHistory:
                options.history = true;
                break;
            case kNoHistory:
                options.noHistory = true;
                break;
            case kVersion:
                options.version = true;
                break;
            case kList:
                options.list = true;
                break;
            case kJson:
                options.json = true;
                break;
            case kQuiet:
                options.quiet = true;
                break;
            case kVerify:
                options.verify = true;
                break;
            case kExpand:
                options.expand = true;
                break;
            case kQr:
                options.qr = true;
                // For "--qr=out" optarg is "out" and for "--qr=" it is an empty string. For plain
                // "--qr" it is null, and a folder set by an earlier "--qr=out" stays.
                if (optarg != nullptr) {
                    if (value.empty()) {
                        return UsageError("选项的参数不能为空：--qr");
                    }
                    options.qrFolder = value;
                }
                break;
            case kPrompt:
                // An empty answer is an answer: an optional name is then left out.
                options.promptAnswer = value;
                break;
            case kPlugins:
            case kService:
            case kResume:
            case 'j': {
                // One test before the split covers all four, as none of them accepts an empty
                // value. A repeated --service adds another name; for the others the last one given
                // wins.
                if (value.empty()) {
                    return UsageError("选项的参数不能为空：" + argument());
                }
                if (code == kPlugins) {
                    options.plugins = value;
                } else if (code == kResume) {
                    options.resume = value;
                } else if (code == kService) {
                    options.services.push_back(value);
                } else if (const std::optional<int> jobs = JobCount(value)) {
                    options.jobs = *jobs;
                } else {
                    return UsageError("同时进行的调用数须为 1 到 " + std::to_string(kMostJobs) +
                                      " 的整数：" + value);
                }
                break;
            }
            case ':':
                return UsageError("选项缺少参数：" + argument());
            // The codes in kOptions all have cases above, so what arrives here is '?', for
            // instance for "--ver", which fits both --version and --verify.
            default:
                return UsageError("未知选项：" + argument());
        }
    }
    // getopt_long has moved the options to the front, so what starts at optind is the addresses in
    // the order typed. The arguments a --json b become brevix-cli --json a b with optind at 2,
    // which gives the addresses a and b.
    for (int i = optind; i < argc; ++i) {
        // This runs whatever the mode, so the search text of --history cannot be empty either.
        if (argv[i][0] == '\0') {
            return UsageError("网址不能为空");
        }
        options.urls.emplace_back(argv[i]);
    }
    return Combined(std::move(options));
}

// The text is one literal, so the pointer stays valid for the whole run and must not be freed. Its
// numbers are typed by hand: the job range repeats kMostJobs, the default repeats
// CliOptions::jobs, and statuses 0, 1 and 2 repeat the constants in CliOutput.h. A change to those
// must be made here too.
const char* UsageText() {
    return "用法：brevix-cli [--plugins 文件夹] [--service 名称]... [--json] [--qr[=文件夹]]\n"
           "                 [-j 数目] [--resume 文件] [--prompt 文字] [--quiet] [网址...]\n"
           "                 [--verify]\n"
           "      brevix-cli --expand [--json] [-j 数目] [短网址...]\n"
           "      brevix-cli --list [--plugins 文件夹]\n"
           "      brevix-cli --history [--json] [文字]\n"
           "\n"
           "把每个网址交给每个服务缩短；不给网址时，逐行读取标准输入的非空行，读到一行\n"
           "就开始缩短。每个网址、每个服务输出一行：服务<TAB>长网址<TAB>结果（UTF-8），\n"
           "按输入的顺序。\n"
           "不可能是网址的行（中间有空格、没有主机）不发送，结果为“网址无效”；一行文字中\n"
           "只有一个 http(s) 网址时，只缩短这个网址，并在标准错误上说明。给出的网址是\n"
           "本地文件时也不发送：读取文件请用 < 文件。\n"
           "\n"
           "  --plugins 文件夹  插件文件夹（默认与窗口相同：BREVIX_PLUGIN_DIR，\n"
           "                    或程序旁的 DLL 文件夹）\n"
           "  --service 名称    只用这个服务（接口名或文件名，不区分大小写），可重复\n"
           "  --json            每行输出一个 JSON 对象：service、url，以及 short 或 error；\n"
           "                    与 --qr 同用时只能用 --qr=文件夹\n"
           "  --qr              每个短网址后再输出它的二维码（终端字符画）\n"
           "  --qr=文件夹       改为把每个短网址的二维码存为文件夹中的 PNG 图片\n"
           "  -j, --jobs 数目   同时进行的调用数，1 到 16，默认 4；对同一主机最多同时 4 个，\n"
           "                    服务限流时等待后重试\n"
           "  --resume 文件     把每行结果也追加到该文件；再次使用同一文件时，跳过文件中\n"
           "                    已得到短网址的网址和服务（失败的会重试）\n"
           "  --prompt 文字     回答描述文件要求的输入（如自定义名称），本次每个调用都用它；\n"
           "  --name 文字       同 --prompt；为空时不发送可选的名称。要求输入而未给出时，\n"
           "                    该服务的结果为“描述文件需要输入：标题”，不发送请求\n"
           "  --quiet           不在终端上显示进度\n"
           "  --verify          得到短网址后访问它，看它是否跳转到长网址（每个网址多一次\n"
           "                    请求）；输出多出第四栏：已验证、经过中间页或无法验证：原因；\n"
           "                    跳转到别处的短网址算作失败（短网址指向别处：目标）\n"
           "  --expand          展开短网址：逐跳跟随跳转（最多 10 跳），输出\n"
           "                    短网址<TAB>最终网址；与 --json 同用时列出每一跳\n"
           "  --list            列出插件和描述文件：名称、版本、文件名\n"
           "  --history [文字]  列出历史记录（最新的在前），只列出服务、长网址或短网址\n"
           "                    中含有该文字的记录；每行：服务<TAB>长网址<TAB>短网址<TAB>\n"
           "                    验证结果（未验证时为空）<TAB>生成时间（如\n"
           "                    2026-12-18T10:20:30+08:00）；与 --json 同用时为 time\n"
           "  --no-history      本次生成的短网址不记入历史记录（默认记入；窗口“设定”页\n"
           "                    关闭“保存历史记录”时一律不记）\n"
           "  --version         显示版本\n"
           "  --help            显示本说明\n"
           "\n"
           "环境变量：BREVIX_PLUGIN_DIR 插件文件夹；BREVIX_TERN_HOST、BREVIX_PLOVER_HOST、\n"
           "BREVIX_GANNET_HOST 三个插件的服务地址；BREVIX_CA_BUNDLE 信任的证书文件（PEM）；\n"
           "BREVIX_HTTP_TIMEOUT 请求的时限（秒）。历史记录在 $XDG_DATA_HOME/brevix 中。\n"
           "\n"
           "按 Ctrl-C（或收到 SIGTERM）时，进行中的调用立即结束，已完成的结果照常输出，\n"
           "被中断的调用不输出结果，以便 --resume 下次重做。\n"
           "\n"
           "退出状态：0 全部得到短网址，1 有失败，2 用法错误，130 被 Ctrl-C 中断，\n"
           "143 被 SIGTERM 中断，141 读取输出的程序已退出。\n";
}

}  // namespace brevix::cli
