#include "HeaderText.h"

#include "GbkBytes.h"
#include "TextSearch.h"

namespace brevix {

Text TextAfterColon(std::string_view text) {
    int32_t colon = FindText(text, ":");
    return colon == -1 ? Text() : TrimBlanks(text.substr(static_cast<size_t>(colon)));
}

Text CapitalizeFirst(std::string_view text) {
    Text out(text);
    if (!out.empty()) {
        out[0] = gbk::AsciiUpper(out[0]);
    }
    return out;
}

Text NormalizeHeaderNames(std::string_view headerBlock) {
    // One walk over the block, character by character as SplitLines and FindText
    // would go (a line break or a colon counts only where a character starts).
    Text out;
    out.reserve(headerBlock.size());
    size_t lineStart = 0;
    size_t colon = std::string_view::npos;  // within the line
    auto takeLine = [&](size_t lineEnd) {
        if (colon == std::string_view::npos) {
            return;
        }
        if (!out.empty()) {
            out += "\r\n";
        }
        const size_t nameStart = out.size();
        out.append(headerBlock.substr(lineStart, lineEnd - lineStart));
        out[nameStart] = gbk::AsciiUpper(out[nameStart]);
        for (size_t i = 1; i < colon; ++i) {
            if (out[nameStart + i - 1] == '-') {
                out[nameStart + i] = gbk::AsciiUpper(out[nameStart + i]);
            }
        }
    };
    for (size_t pos = 0; pos < headerBlock.size();) {
        if (gbk::MatchesAt(headerBlock, pos, "\r\n", false)) {
            takeLine(pos);
            pos += 2;
            lineStart = pos;
            colon = std::string_view::npos;
            continue;
        }
        if (colon == std::string_view::npos && headerBlock[pos] == ':') {
            colon = pos - lineStart;
        }
        pos += gbk::CharWidth(headerBlock, pos);
    }
    if (lineStart < headerBlock.size()) {
        takeLine(headerBlock.size());
    }
    return out;
}

}  // namespace brevix
