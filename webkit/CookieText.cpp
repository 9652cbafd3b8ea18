#include "CookieText.h"

#include <unordered_set>

#include "GbkBytes.h"
#include "TextSearch.h"

namespace brevix {
namespace {

constexpr std::string_view kSetCookie = "Set-Cookie";
constexpr std::string_view kSetCookieColon = "Set-Cookie:";
constexpr std::string_view kDeleted = "=deleted";
constexpr std::string_view kPairSeparator = "; ";

// Deletes every ASCII and full-width space anywhere in the text.
Text RemoveBlanks(std::string_view text) {
    Text out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t width = gbk::CharWidth(text, pos);
        bool blank = text[pos] == ' ' || text.substr(pos, width) == "\xA1\xA1";
        if (!blank) {
            out.append(text.substr(pos, width));
        }
        pos += width;
    }
    return out;
}

Text PairOfSetCookieLine(std::string_view line) {
    if (FindText(line, ";") != -1) {
        return TrimBlanks(TextBetween(line, kSetCookieColon, ";"));
    }
    return TrimBlanks(MultiReplace(line, kSetCookieColon, ""));
}

}  // namespace

Text CookiesFromReply(std::string_view replyHeaders) {
    Text out;
    for (const Text& line : SplitLines(replyHeaders)) {
        if (TextBefore(line, ": ") != kSetCookie) {
            continue;
        }
        if (!out.empty()) {
            out += kPairSeparator;
        }
        out += PairOfSetCookieLine(line);
    }
    return out;
}

Text CookieName(std::string_view pair) {
    int32_t equals = FindText(pair, "=");
    return TrimBlanks(equals == -1 ? pair : pair.substr(0, static_cast<size_t>(equals) - 1));
}

bool HasCookieNamed(const TextList& pairs, std::string_view name) {
    for (const Text& pair : pairs) {
        if (CookieName(pair) == name) {
            return true;
        }
    }
    return false;
}

int32_t IndexOfText(const TextList& list, std::string_view text) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text) {
            return static_cast<int32_t>(i) + 1;
        }
    }
    return -1;
}

Text JoinUnique(std::string_view text, std::string_view separator) {
    TextList items = SplitText(text, separator);
    // A set keeps long lists linear; the first occurrence still wins.
    std::unordered_set<std::string_view> taken;
    Text out;
    for (const Text& item : items) {
        if (!taken.insert(item).second) {
            continue;
        }
        if (taken.size() > 1) {
            out += separator;
        }
        out += item;
    }
    return out;
}

Text MergeCookies(std::string& cookies, std::string& replyCookies) {
    cookies = RemoveBlanks(cookies);
    replyCookies = RemoveBlanks(replyCookies);
    TextList merged = SplitText(replyCookies, ";");
    std::unordered_set<Text> names;
    for (const Text& pair : merged) {
        names.insert(CookieName(pair));
    }
    for (const Text& pair : SplitText(cookies, ";")) {
        if (names.insert(CookieName(pair)).second) {
            merged.push_back(pair);
        }
    }
    Text joined;
    for (const Text& pair : merged) {
        if (pair.ends_with(kDeleted)) {
            continue;
        }
        joined += pair;
        joined += kPairSeparator;
    }
    if (!joined.empty()) {
        joined.resize(joined.size() - kPairSeparator.size());
    }
    cookies = JoinUnique(joined, kPairSeparator);
    return cookies;
}

}  // namespace brevix
