// Hostile result templates against small replies: each case in a child process of its own,
// with its wall time and the child's peak resident memory. Every case must end within a
// second and under 100 MB, with "描述文件过于复杂" or with the value the path names.
//
//   sxcu_bounds_bench [CASE]   (a case's number alone runs it in this process)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ServiceReply.h"
#include "TemplateEval.h"

namespace {

using brevix::sxcu::Syntax;

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string Nested(int depth, const std::string& inner) {
    return Repeated("<a>", depth) + inner + Repeated("</a>", depth);
}

struct Case {
    const char* name;
    std::string result;  // the description's URL template
    std::string body;    // the reply
};

const Case* Cases(size_t& count) {
    static const Case cases[] = {
        {"{regex:(?:a|a){1,14}c} on 200 KB", R"({regex:(?:a\|a)\{1,14\}c|0})",
         std::string(200 << 10, 'a') + "bc"},
        {"{xml://a//a//a//a} on 250 nested, 1.8 KB", "{xml://a//a//a//a}",
         Nested(250, "https://s.example/x")},
        {"{xml://a//a//a//a//a//a} on 128 nested, 0.9 KB", "{xml://a//a//a//a//a//a}",
         Nested(128, "https://s.example/x")},
    };
    count = std::size(cases);
    return cases;
}

// The result template filled in as the engine fills a description's URL.
std::string Run(const Case& c) {
    brevix::sxcu::ServiceReply reply;
    reply.received = true;
    reply.status = 200;
    reply.body = c.body;
    brevix::sxcu::TemplateContext context;
    context.reply = &reply;
    context.response = reply.body;
    context.strict = true;
    const auto filled = brevix::sxcu::FillText(c.result, Syntax::Braces, context);
    return filled.ok() ? filled.value() : filled.error();
}

}  // namespace

int main(int argc, char** argv) {
    size_t count = 0;
    const Case* cases = Cases(count);
    if (argc > 1) {
        const size_t which = std::strtoul(argv[1], nullptr, 10);
        if (which >= count) {
            return 2;
        }
        std::printf("%s\n", Run(cases[which]).substr(0, 80).c_str());
        return 0;
    }
    bool allWithin = true;
    for (size_t i = 0; i < count; ++i) {
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            const std::string outcome = Run(cases[i]);
            std::printf("  -> %s\n", outcome.substr(0, 80).c_str());
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        const bool within = WIFEXITED(status) && took.count() < 1.0 && peakMb < 100.0;
        allWithin = allWithin && within;
        std::printf("%-48s %7.3f s  %8.1f MB peak  %s\n", cases[i].name, took.count(), peakMb,
                    within ? "ok" : "OVER (goal: under 1 s and 100 MB)");
    }
    return allWithin ? 0 : 1;
}
