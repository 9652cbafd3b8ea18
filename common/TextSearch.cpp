/*
 * Searches and cuts GBK byte strings. Find serves the functions that take a start: it turns the
 * 1-based position into an offset, moves that to a character boundary and only then matches.
 * TextAfterLast and TrimBlanks walk the text from its first byte instead. Offsets stay 0-based
 * inside, and FindText alone converts its result back to a 1-based position.
 */
#include "TextSearch.h"

#include <limits>

#include "GbkBytes.h"

namespace brevix {
namespace {

// "#引号" in GBK: a marker word that stands for one double quote.
constexpr std::string_view kQuoteWord = "#\xD2\xFD\xBA\xC5";

// 0-based offset of `what` searched from the 1-based `start`; npos when absent.
size_t Find(std::string_view text, std::string_view what, int32_t start, bool ignoreCase) {
    size_t from = gbk::OffsetOfPosition(start);
    // An empty text ends here too, as offset 0 is not below size 0.
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    return gbk::FindFromBoundary(text, what, gbk::BoundaryAtOrAfter(text, from), ignoreCase);
}

}  // namespace

int32_t FindText(std::string_view text, std::string_view what, int32_t start, bool ignoreCase) {
    size_t found = Find(text, what, start, ignoreCase);
    // A position that does not fit the result type counts as not found.
    if (found == std::string_view::npos ||
        found >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return -1;
    }
    // The check above leaves at most INT32_MAX - 1 here, so adding 1 cannot overflow.
    return static_cast<int32_t>(found) + 1;
}

Text TextBetween(std::string_view text, std::string_view left, std::string_view right,
                 int32_t start, bool ignoreCase) {
    // The markers are expanded before the search because the expanded length is what moves
    // `content` past the match: "name=#引号" counts 6 bytes, not 10.
    Text leftMarker = MultiReplace(left, std::nullopt, 1, true, kQuoteWord, "\"");
    Text rightMarker = MultiReplace(right, std::nullopt, 1, true, kQuoteWord, "\"");
    size_t found = Find(text, leftMarker, start, ignoreCase);
    if (found == std::string_view::npos) {
        return {};
    }
    size_t content = found + leftMarker.size();
    if (content >= text.size()) {
        return {};
    }
    size_t end =
        gbk::FindFromBoundary(text, rightMarker, gbk::BoundaryAtOrAfter(text, content), ignoreCase);
    if (end == std::string_view::npos) {
        return {};
    }
    // For "a<b>c" with "<" and ">", content is 2 and end is 3, which gives "b".
    return Text(text.substr(content, end - content));
}

Text TextBefore(std::string_view text, std::string_view marker, int32_t start, bool ignoreCase) {
    size_t found = Find(text, marker, start, ignoreCase);
    return found == std::string_view::npos ? Text() : Text(text.substr(0, found));
}

Text TextAfterLast(std::string_view text, std::string_view marker) {
    size_t last = std::string_view::npos;
    // Steps on by one character, not by the marker's length, so overlapping occurrences count:
    // "aa" in "aaab" is last found at 1, which leaves "b".
    for (size_t pos = gbk::FindFromBoundary(text, marker, 0, false); pos != std::string_view::npos;
         pos = gbk::FindFromBoundary(text, marker, pos + gbk::CharWidth(text, pos), false)) {
        last = pos;
    }
    return last == std::string_view::npos ? Text() : Text(text.substr(last + marker.size()));
}

Text TrimBlanks(std::string_view text) {
    size_t begin = std::string_view::npos;
    size_t end = 0;
    for (size_t pos = 0; pos < text.size();) {
        // Goes forward by whole characters because 0xA1 may also be the second byte of another
        // character: B0 A1 A1 A1 keeps B0 A1 and loses only the full-width space.
        size_t width = gbk::CharWidth(text, pos);
        bool blank =
            text[pos] == ' ' || (width == 2 && text[pos] == '\xA1' && text[pos + 1] == '\xA1');
        if (!blank) {
            if (begin == std::string_view::npos) {
                begin = pos;
            }
            // Moves only on a non-blank character, so blanks inside the text are kept and those at
            // the end fall away.
            end = pos + width;
        }
        pos += width;
    }
    return begin == std::string_view::npos ? Text() : Text(text.substr(begin, end - begin));
}

}  // namespace brevix
