/*
 * Cuts a text into items by searching for the separator again and again and copying what lies
 * between the matches. SplitText does this for GBK with a search that respects character
 * boundaries, and the line functions for GBK build on it. The UTF-8 pair runs the same loop with a
 * plain find. Both single-line functions split the whole text on each call, so a loop over the
 * lines is cheaper on the list.
 */
#include "TextSplit.h"

#include "GbkBytes.h"

namespace brevix {

TextList SplitText(std::string_view text, std::string_view separator) {
    TextList items;
    if (text.empty()) {
        return items;
    }
    if (separator.empty()) {
        items.emplace_back(text);
        return items;
    }
    size_t pos = 0;
    for (size_t found = gbk::FindFromBoundary(text, separator, pos, false);
         found != std::string_view::npos;
         found = gbk::FindFromBoundary(text, separator, pos, false)) {
        items.emplace_back(text.substr(pos, found - pos));
        pos = found + separator.size();
    }
    // "a," leaves pos at 2, the size, so the list is just "a"; "a,b" still has "b" to add.
    if (pos < text.size()) {
        items.emplace_back(text.substr(pos));
    }
    return items;
}

TextList SplitLines(std::string_view text) {
    return SplitText(text, "\r\n");
}

Text LineOf(std::string_view text, int32_t n) {
    if (n < 1) {
        return {};
    }
    TextList lines = SplitLines(text);
    return static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n) - 1] : Text();
}

std::vector<Utf8Text> SplitUtf8Lines(std::string_view text) {
    std::vector<Utf8Text> lines;
    size_t pos = 0;
    for (size_t found = text.find("\r\n"); found != std::string_view::npos;
         found = text.find("\r\n", pos)) {
        lines.emplace_back(text.substr(pos, found - pos));
        pos = found + 2;
    }
    if (pos < text.size()) {
        lines.emplace_back(text.substr(pos));
    }
    return lines;
}

Utf8Text Utf8LineOf(std::string_view text, int32_t n) {
    const std::vector<Utf8Text> lines = SplitUtf8Lines(text);
    return n >= 1 && static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n) - 1]
                                                            : Utf8Text();
}

}  // namespace brevix
