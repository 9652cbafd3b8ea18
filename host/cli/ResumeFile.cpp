#include "ResumeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "CliOutput.h"
#include "ServicePlaces.h"
#include "WholeWrite.h"

namespace brevix::cli {
namespace {

// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadWhole(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) {
            return bytes;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

std::optional<std::pair<std::string, std::string>> ShortenedPair(std::string_view line, bool json) {
    if (json) {
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (!object.is_object()) {
            return std::nullopt;
        }
        const auto service = object.find("service");
        const auto url = object.find("url");
        const auto shortAddress = object.find("short");
        if (service == object.end() || url == object.end() || shortAddress == object.end() ||
            !service->is_string() || !url->is_string() || !shortAddress->is_string()) {
            return std::nullopt;
        }
        return std::pair{service->get<std::string>(), url->get<std::string>()};
    }
    // SERVICE<TAB>ADDRESS<TAB>RESULT; a failure's message is no address (the one rule
    // that tells a short address from a plug-in's message).
    const size_t first = line.find('\t');
    const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos ||
        !IsShortAddress(line.substr(second + 1))) {
        return std::nullopt;
    }
    return std::pair{std::string(line.substr(0, first)),
                     std::string(line.substr(first + 1, second - first - 1))};
}

std::unique_ptr<ResumeFile> ResumeFile::Open(const std::string& path, bool json,
                                             std::string& problem) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    std::optional<std::string> bytes;
    if (fd.valid()) {
        bytes = ReadWhole(fd.get());
    }
    if (!bytes) {
        problem = "结果文件无法打开：" + path + "（" + std::strerror(errno) + "）";
        return nullptr;
    }
    std::unique_ptr<ResumeFile> file(new ResumeFile(std::move(fd), json));
    std::string_view rest = *bytes;
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (auto pair = ShortenedPair(line, json)) {
            file->answered_.insert(std::move(*pair));
        }
    }
    // What follows the last line break was cut off while it was written.
    if (!rest.empty() && !file->Append("\n")) {
        problem = "结果文件无法写入：" + path + "（" + std::strerror(errno) + "）";
        return nullptr;
    }
    return file;
}

bool ResumeFile::Answered(std::string_view service, std::string_view longUrl) const {
    // The tab-separated lines hold the fields as OneField made them.
    return json_ ? answered_.contains({std::string(service), std::string(longUrl)})
                 : answered_.contains({OneField(service), OneField(longUrl)});
}

bool ResumeFile::Append(std::string_view line) {
    return WriteWhole(file_.get(), line);
}

}  // namespace brevix::cli
