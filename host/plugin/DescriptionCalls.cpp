/*
 * Each function makes one runner call and decodes the answer's text as a DescriptionReport, a flag
 * with two texts. What the flag means depends on the call: a description kind when listing,
 * success or failure when shortening, and the form of the question when prompting. A failed call
 * and an undecodable report are treated alike for listing and prompting, while shortening tells
 * them apart through `error`.
 */
#include "DescriptionCalls.h"

#include <utility>

#include "PluginHost.h"
#include "RunnerMessages.h"
#include "UrlApi.h"

namespace brevix {

sxcu::DescriptionScan ListDescription(RunnerPool& runners, const Text& path, int lane) {
    const PluginResult result = CallDescription(runners, path, kModeInfo, nullptr, lane);
    std::optional<DescriptionReport> report;
    if (result.ok()) {
        report = DecodeDescriptionReport(result.text);
    }
    sxcu::DescriptionScan scan;
    // The range is checked before the cast, so a flag beyond the last kind never becomes an enum
    // value; `scan` then stays as it was constructed.
    if (report && report->flag <= static_cast<uint8_t>(sxcu::DescriptionKind::Invalid)) {
        scan.kind = static_cast<sxcu::DescriptionKind>(report->flag);
        scan.name = std::move(report->first);
        scan.version = std::move(report->second);
    }
    return scan;
}

DescriptionAnswer ShortenWithDescriptionFile(RunnerPool& runners, const Text& path,
                                             const Utf8Text& longUrlUtf8, int lane,
                                             const std::optional<std::string>& promptAnswer) {
    const PluginResult result =
        CallDescription(runners, path, kModeShorten, &longUrlUtf8, lane, promptAnswer);
    DescriptionAnswer answer;
    if (!result.ok()) {
        answer.error = result.error;
        return answer;
    }
    std::optional<DescriptionReport> report = DecodeDescriptionReport(result.text);
    if (!report) {
        answer.error = PluginLoadError::Crashed;  // a runner that answers garbage is broken
        return answer;
    }
    // Flag 1 is success, any other value a failure; the first text goes with the outcome either
    // way.
    answer.outcome = {report->flag == 1, std::move(report->first)};
    answer.rateLimit = result.rateLimit;
    answer.unlimitedHost = result.unlimitedHost;
    return answer;
}

std::optional<sxcu::PromptQuestion> DescriptionPrompt(RunnerPool& runners, const Text& path,
                                                      int lane) {
    const PluginResult result = CallDescriptionPrompt(runners, path, lane);
    std::optional<DescriptionReport> report;
    if (result.ok()) {
        report = DecodeDescriptionReport(result.text);
    }
    // Flag 1 is a question without a default, 2 one whose default is the second text; 0 asks
    // nothing.
    if (!report || report->flag == 0 || report->flag > 2) {
        return std::nullopt;
    }
    sxcu::PromptQuestion question{std::move(report->first), std::nullopt};
    if (report->flag == 2) {
        question.defaultAnswer = std::move(report->second);
    }
    return question;
}

}  // namespace brevix
