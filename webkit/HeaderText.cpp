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
    Text out;
    for (const Text& line : SplitLines(headerBlock)) {
        int32_t colon = FindText(line, ":");
        if (colon == -1) {
            continue;
        }
        Text tidy = CapitalizeFirst(line);
        for (size_t i = 1; i + 1 < static_cast<size_t>(colon); ++i) {
            if (tidy[i - 1] == '-') {
                tidy[i] = gbk::AsciiUpper(tidy[i]);
            }
        }
        if (!out.empty()) {
            out += "\r\n";
        }
        out += tidy;
    }
    return out;
}

}  // namespace brevix
