// Every text routine over arbitrary bytes: invalid GBK, lead bytes at the end,
// NUL bytes, markers longer than the text, extreme start positions. Besides not
// crashing (the sanitizer build checks reads), each result must keep the
// routine's own promise, checked against a plain character walk.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Charset.h"
#include "FsPath.h"
#include "NastyTexts.h"
#include "PercentEncode.h"
#include "TextSearch.h"
#include "WideText.h"

namespace brevix {
namespace {

using testing_support::CharWidthAt;

// Short texts over bytes that trip the two-byte rule, line breaks, blanks and NUL.
std::vector<std::string> NastyTexts(size_t count) {
    static constexpr char kBytes[] = "@\x81\x40\r\na\0A\xA1 ;=:\xFF/#";
    return testing_support::NastyTexts({kBytes, sizeof kBytes - 1},
                                       {"", "\x81", "\x81\x40", "@", "\r\n"}, count, 10);
}

// Character boundaries of a text, walked the plain way.
std::vector<bool> Boundaries(const std::string& text) {
    std::vector<bool> boundary(text.size() + 1, false);
    for (size_t pos = 0; pos < text.size();) {
        boundary[pos] = true;
        pos += CharWidthAt(text, pos);
    }
    return boundary;
}

const int32_t kStarts[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1, 2, 3, 7,
                           std::numeric_limits<int32_t>::max()};

TEST(BadInput, FindTextFindsTheFirstMatchOnABoundary) {
    const std::vector<std::string> texts = NastyTexts(300);
    const std::vector<std::string> needles = {
        "@", "\x81", "\x81\x40", "\r\n", "a", std::string("\0@", 2), "@@@@@@@@@@@@"};
    for (const std::string& text : texts) {
        std::vector<bool> boundary = Boundaries(text);
        for (const std::string& what : needles) {
            for (int32_t start : kStarts) {
                int32_t found = FindText(text, what, start);
                size_t from = start <= 1 ? 0 : static_cast<size_t>(start) - 1;
                size_t expected = std::string::npos;
                for (size_t pos = from; pos < text.size(); ++pos) {
                    if (boundary[pos] && text.compare(pos, what.size(), what) == 0) {
                        expected = pos;
                        break;
                    }
                }
                int32_t wanted =
                    expected == std::string::npos ? -1 : static_cast<int32_t>(expected) + 1;
                ASSERT_EQ(found, wanted) << testing::PrintToString(text) << " "
                                         << testing::PrintToString(what) << " " << start;
            }
        }
    }
}

TEST(BadInput, CuttingAndSplittingKeepTheirPromises) {
    const std::vector<std::string> texts = NastyTexts(400);
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        for (const std::string separator : {";", "\r\n", "\x81", "@", "=;"}) {
            TextList items = SplitText(text, separator);
            std::string joined;
            for (size_t i = 0; i < items.size(); ++i) {
                joined += (i ? separator : "") + items[i];
            }
            EXPECT_TRUE(joined == text || joined + separator == text) << separator;
        }
        EXPECT_NE(text.find(TrimBlanks(text)), std::string::npos);
        for (int32_t start : kStarts) {
            std::string between = TextBetween(text, "@", ";", start);
            EXPECT_NE(text.find(between), std::string::npos);
            std::string before = TextBefore(text, "=", start, true);
            EXPECT_EQ(text.compare(0, before.size(), before), 0);
            EXPECT_EQ(MultiReplace(text, std::nullopt, start, true, "@", "@", "\x81", "\x81"),
                      text);
            // Ignoring case, "a" for "a" may only change the letter case of one "A".
            std::string once = MultiReplace(text, 1, start, false, "a", "a");
            EXPECT_EQ(MultiReplace(once, std::nullopt, 0, true, "a", "A"),
                      MultiReplace(text, std::nullopt, 0, true, "a", "A"));
        }
        std::string after = TextAfterLast(text, "=");
        EXPECT_EQ(text.compare(text.size() - after.size(), after.size(), after), 0);
        EXPECT_TRUE(LineOf(text, 1).size() <= text.size());
        EXPECT_EQ(LineOf(text, std::numeric_limits<int32_t>::min()), "");
    }
}

TEST(BadInput, ConversionsEndAndStayAligned) {
    const std::vector<std::string> texts = NastyTexts(300);
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        for (int32_t codePage : {kCodePageLocal, kCodePageUtf8, -1}) {
            ByteString wide = ToWide(text, codePage);
            EXPECT_EQ(wide.size() % 2, 0u);
            FromWide(text, codePage);
        }
        std::string from = "GBK";
        std::string to = "UTF-16LE";
        EXPECT_EQ(ConvertCharset(text, from, to).size() % 2, 0u);
        ConvertCharset(text);
        EXPECT_EQ(PercentEncode(text, true, true).find_first_of(std::string("\0 \x81", 3)),
                  std::string::npos);
        if (std::optional<std::string> path = ToFsPath(text)) {
            EXPECT_EQ(FromFsPath(*path), text);
        }
    }
}

TEST(BadInput, LongInputsFinish) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "\x81@@;\r\n";  // 丂, a real "@", ";", CR LF
    }
    EXPECT_EQ(FindText(text, "x", 1), -1);
    EXPECT_EQ(SplitText(text, ";").size(), 100001u);
    EXPECT_EQ(SplitLines(text).size(), 100000u);
    EXPECT_EQ(MultiReplace(text, "@", "at").size(), text.size() + 100000);
    EXPECT_EQ(TextAfterLast(text, "@"), ";\r\n");
    EXPECT_EQ(LineOf(text, 100000), "\x81@@;");
}

}  // namespace
}  // namespace brevix
