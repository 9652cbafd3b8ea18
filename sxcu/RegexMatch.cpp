#include "RegexMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "SxcuMessages.h"

namespace brevix::sxcu {
namespace {

// Limits of one search from one place (PCRE2 counts them afresh at every place it starts).
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
constexpr uint32_t kHeapLimitKiB = 16 * 1024;

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// Called before every item of the pattern (PCRE2_AUTO_CALLOUT): counts the steps of the
// whole search, across all places it starts, and ends it once none is left.
int TakeStep(pcre2_callout_block* /*block*/, void* stepsLeft) {
    uint64_t& left = *static_cast<uint64_t*>(stepsLeft);
    if (left == 0) {
        return PCRE2_ERROR_MATCHLIMIT;
    }
    --left;
    return 0;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

Outcome<std::string> RegexGroup(std::string_view subject, std::string_view pattern,
                                std::string_view group, uint64_t& stepsLeft) {
    const auto badPattern = [&] {
        return Outcome<std::string>::Fail(msg::WithDetail(msg::kBadRegex, pattern));
    };
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::unique_ptr<pcre2_code, CodeFree> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_AUTO_CALLOUT, &errorCode,
                      &errorOffset, nullptr));
    if (!code) {
        return badPattern();
    }
    uint32_t groups = 0;
    if (pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups) != 0) {
        return badPattern();
    }
    int groupNumber = 0;
    if (AllDigits(group)) {
        // Read digit by digit: a number past the pattern's groups is refused before it can
        // overflow, so it never indexes the match offsets.
        uint32_t number = 0;
        for (char digit : group) {
            number = number * 10 + static_cast<uint32_t>(digit - '0');
            if (number > groups) {
                return badPattern();
            }
        }
        groupNumber = static_cast<int>(number);
    } else if (!group.empty()) {
        groupNumber = pcre2_substring_number_from_name(
            code.get(), reinterpret_cast<PCRE2_SPTR>(std::string(group).c_str()));
        if (groupNumber < 0) {
            return badPattern();
        }
    }
    const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    const std::unique_ptr<pcre2_match_context, MatchContextFree> context(
        pcre2_match_context_create(nullptr));
    if (!data || !context) {
        return std::string();
    }
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
    pcre2_set_callout(context.get(), TakeStep, &stepsLeft);
    const int matched = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                    subject.size(), 0, 0, data.get(), context.get());
    if (matched == PCRE2_ERROR_MATCHLIMIT || matched == PCRE2_ERROR_DEPTHLIMIT ||
        matched == PCRE2_ERROR_HEAPLIMIT) {
        return Outcome<std::string>::Fail(std::string(msg::kTooComplex));
    }
    if (matched <= groupNumber) {
        return std::string();  // no match, an error, or a group past the last that took part
    }
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
    const PCRE2_SIZE start = offsets[2 * groupNumber];
    const PCRE2_SIZE end = offsets[2 * groupNumber + 1];
    if (start == PCRE2_UNSET || end < start) {
        return std::string();
    }
    return std::string(subject.substr(start, end - start));
}

}  // namespace brevix::sxcu
