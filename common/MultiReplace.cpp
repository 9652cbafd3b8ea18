#include "MultiReplace.h"

#include "GbkBytes.h"

namespace brevix {
namespace {

Text ReplaceOnePair(std::string_view text, std::string_view find, std::string_view replacement,
                    std::optional<int32_t> count, int32_t start, bool caseSensitive) {
    size_t from = gbk::OffsetOfPosition(start);
    if (text.empty() || find.empty() || (count && *count <= 0) || from >= text.size()) {
        return Text(text);
    }
    size_t pos = gbk::BoundaryAtOrAfter(text, from);
    Text out(text.substr(0, pos));
    int32_t done = 0;
    while (pos < text.size()) {
        if (count && done == *count) {
            out.append(text.substr(pos));
            break;
        }
        if (gbk::MatchesAt(text, pos, find, !caseSensitive)) {
            out.append(replacement);
            pos += find.size();
            ++done;
            continue;
        }
        size_t width = gbk::CharWidth(text, pos);
        out.append(text.substr(pos, width));
        pos += width;
    }
    return out;
}

}  // namespace

Text MultiReplace(std::string_view text, std::optional<int32_t> count, int32_t start,
                  bool caseSensitive, std::string_view find1, std::string_view replacement1,
                  std::string_view find2, std::string_view replacement2, std::string_view find3,
                  std::string_view replacement3, std::string_view find4,
                  std::string_view replacement4, std::string_view find5,
                  std::string_view replacement5) {
    const std::string_view pairs[][2] = {{find1, replacement1},
                                         {find2, replacement2},
                                         {find3, replacement3},
                                         {find4, replacement4},
                                         {find5, replacement5}};
    Text result(text);
    for (const auto& pair : pairs) {
        result = ReplaceOnePair(result, pair[0], pair[1], count, start, caseSensitive);
    }
    return result;
}

Text MultiReplace(std::string_view text, std::string_view find1, std::string_view replacement1,
                  std::string_view find2, std::string_view replacement2, std::string_view find3,
                  std::string_view replacement3, std::string_view find4,
                  std::string_view replacement4, std::string_view find5,
                  std::string_view replacement5) {
    return MultiReplace(text, std::nullopt, 0, false, find1, replacement1, find2, replacement2,
                        find3, replacement3, find4, replacement4, find5, replacement5);
}

}  // namespace brevix
