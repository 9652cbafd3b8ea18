#include "ResumeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "CliOutput.h"
#include "ServicePlaces.h"
#include "SmallFile.h"
#include "SystemErrorText.h"
#include "Utf8Sequence.h"
#include "WholeWrite.h"

namespace brevix::cli {
namespace {

// How a line cut off at the end of FILE (a stop or a full disk while it was written) is
// closed by the next run: this control character, then the line break. No line that FILE
// keeps holds a control character other than a tab (the fields of a tab-separated line have
// none, JSON escapes them), and a line that does is no result line: however the cut line
// reads, as a short address cut inside, say, it never counts.
constexpr std::string_view kCutLineEnd = "\x18\n";  // CANCEL

// A longer line is no result line of ours: it is skipped rather than held.
constexpr size_t kLongestLine = size_t{1} << 20;

// Where one pair of a read line and of a planned call meet: the field as a tab-separated line
// holds it, in valid UTF-8 (as a JSON line holds it).
std::string KeyField(std::string_view text) {
    return OneField(WithReplacementCharacters(text));
}

// The hash of a pair, by the service's file name ('F') or by its name alone ('N').
std::uint64_t PairKey(char by, std::string_view service, std::string_view longUrl) {
    const std::string key = by + KeyField(service) + '\t' + KeyField(longUrl);
    return std::hash<std::string_view>{}(key);
}

bool HoldsControlOtherThanTab(std::string_view line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

std::string ProblemText(const OpenedFile& opened) {
    return opened.problem == SmallFileProblem::NotRegularFile ? "不是普通文件"
                                                              : SystemErrorText(opened.error);
}

}  // namespace

std::optional<AnsweredPair> ShortenedPair(std::string_view line, bool json) {
    if (HoldsControlOtherThanTab(line)) {
        return std::nullopt;
    }
    if (json) {
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (!object.is_object()) {
            return std::nullopt;
        }
        const auto service = object.find("service");
        const auto url = object.find("url");
        const auto shortAddress = object.find("short");
        const auto file = object.find("file");
        if (service == object.end() || url == object.end() || shortAddress == object.end() ||
            !service->is_string() || !url->is_string() || !shortAddress->is_string() ||
            (file != object.end() && !file->is_string())) {
            return std::nullopt;
        }
        return AnsweredPair{
            service->get<std::string>(), url->get<std::string>(),
            file == object.end() ? std::nullopt : std::optional(file->get<std::string>())};
    }
    // SERVICE<TAB>ADDRESS<TAB>RESULT[<TAB>FILE]; a failure's message is no address (the one
    // rule that tells a short address from a plug-in's message).
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            break;
        }
        start = tab + 1;
    }
    if ((fields.size() != 3 && fields.size() != 4) || !IsShortAddress(fields[2])) {
        return std::nullopt;
    }
    return AnsweredPair{std::string(fields[0]), std::string(fields[1]),
                        fields.size() == 4 ? std::optional(std::string(fields[3])) : std::nullopt};
}

std::string ResumeLine(const ShortenResult& result, bool json) {
    const ShortenJob& job = result.job;
    const std::string file = WithReplacementCharacters(job.service.fileName);
    if (!json) {
        std::string line = ResultLine(job.serviceName, job.longUrl, result.text, result.shortened);
        line.pop_back();
        return line + '\t' + OneField(file) + '\n';
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::parse(
        JsonResultLine(job.serviceName, job.longUrl, result.text, result.shortened));
    line["file"] = file;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

std::unique_ptr<ResumeFile> ResumeFile::Open(const std::string& path, bool json,
                                             std::string& problem) {
    OpenedFile opened = OpenRegularFile(path, O_RDWR | O_CREAT | O_APPEND, 0644);
    if (opened.problem) {
        problem = "结果文件无法打开：" + path + "（" + ProblemText(opened) + "）";
        return nullptr;
    }
    std::unique_ptr<ResumeFile> file(new ResumeFile(std::move(opened.fd), json));
    const std::optional<bool> cutAtEnd = file->ReadAnswered();
    if (!cutAtEnd) {
        problem = "结果文件无法打开：" + path + "（" + SystemErrorText(errno) + "）";
        return nullptr;
    }
    if (*cutAtEnd && !WriteWhole(file->file_.get(), kCutLineEnd)) {
        problem = "结果文件无法写入：" + path + "（" + SystemErrorText(errno) + "）";
        return nullptr;
    }
    return file;
}

std::optional<bool> ResumeFile::ReadAnswered() {
    std::string pending;    // the start of a line not yet ended
    bool skipping = false;  // within a line longer than kLongestLine
    char last = '\n';
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        std::string_view chunk(buffer, static_cast<size_t>(got));
        last = chunk.back();
        for (size_t end; (end = chunk.find('\n')) != std::string_view::npos;
             chunk.remove_prefix(end + 1)) {
            if (!skipping) {
                pending.append(chunk.substr(0, end));
                Take(pending);
            }
            pending.clear();
            skipping = false;
        }
        if (!skipping && pending.size() + chunk.size() > kLongestLine) {
            pending.clear();
            skipping = true;
        }
        if (!skipping) {
            pending.append(chunk);
        }
    }
    std::sort(answered_.begin(), answered_.end());
    answered_.erase(std::unique(answered_.begin(), answered_.end()), answered_.end());
    answered_.shrink_to_fit();
    return last != '\n';
}

void ResumeFile::Take(std::string_view line) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (const std::optional<AnsweredPair> pair = ShortenedPair(line, json_)) {
        answered_.push_back(pair->serviceFile ? PairKey('F', *pair->serviceFile, pair->longUrl)
                                              : PairKey('N', pair->service, pair->longUrl));
    }
}

bool ResumeFile::Answered(std::string_view serviceFile, std::string_view serviceName,
                          std::string_view longUrl) const {
    const auto holds = [this](std::uint64_t key) {
        return std::binary_search(answered_.begin(), answered_.end(), key);
    };
    return holds(PairKey('F', serviceFile, longUrl)) || holds(PairKey('N', serviceName, longUrl));
}

bool ResumeFile::Append(const ShortenResult& result) {
    broken_ = broken_ || !WriteWhole(file_.get(), ResumeLine(result, json_));
    return !broken_;
}

}  // namespace brevix::cli
