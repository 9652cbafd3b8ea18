#pragma once

// The process table as a test needs it: which processes are children of this one, zombies
// included (a child that ended and was never reaped still has an entry).
#include <sys/types.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brevix::test {

struct ProcessEntry {
    pid_t pid = 0;
    char state = '?';  // 'Z' for a zombie
};

// The process `pid` as /proc/PID/stat tells it, with its parent's id; false when it is gone.
inline bool ReadProcessStat(pid_t pid, char& state, pid_t& parent) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return false;
    }
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size()) {
        return false;
    }
    state = line[close + 2];
    const char* first = line.data() + close + 4;
    return std::from_chars(first, line.data() + line.size(), parent).ec == std::errc();
}

inline std::vector<ProcessEntry> ChildProcesses() {
    std::vector<ProcessEntry> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, fault] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (fault != std::errc() || end != name.data() + name.size()) {
            continue;
        }
        char state = '?';
        pid_t parent = 0;
        if (ReadProcessStat(pid, state, parent) && parent == getpid()) {
            children.push_back({pid, state});
        }
    }
    return children;
}

// True while `pid` exists and has not ended (a zombie has ended).
inline bool ProcessRuns(pid_t pid) {
    char state = '?';
    pid_t parent = 0;
    return ReadProcessStat(pid, state, parent) && state != 'Z' && state != 'X';
}

}  // namespace brevix::test
