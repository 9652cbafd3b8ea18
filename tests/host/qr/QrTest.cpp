// QR codes read back with zbar: the terminal text and the PNG file say the address they were
// made from, and a picture's file name stays in its folder.
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "QrCode.h"
#include "QrDecode.h"
#include "QrImage.h"
#include "QrPng.h"
#include "QrText.h"

namespace brevix::qr {
namespace {

const std::vector<std::string> kAddresses = {
    "https://is.gd/abc",
    "http://127.0.0.1:8080/x",
    // 100 characters, about as long as a short address ever gets.
    "https://short.example/" + std::string(78, 'q'),
    "https://例子.example/路径?q=1",
};

std::vector<std::string> DecodePng(const std::string& png) {
    QImage picture;
    EXPECT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                     static_cast<int>(png.size()), "PNG"));
    return test::DecodeQrImage(picture);
}

TEST(QrCode, TerminalTextAndPngReadBackAsTheAddress) {
    for (const std::string& address : kAddresses) {
        SCOPED_TRACE(address);
        const std::optional<QrMatrix> code = EncodeQr(address);
        ASSERT_TRUE(code);
        // The quiet zone is there: every module of the border is light.
        for (int i = 0; i < code->size(); ++i) {
            ASSERT_FALSE(code->IsDark(0, i) || code->IsDark(i, 0) ||
                         code->IsDark(kQuietZone - 1, i) || code->IsDark(i, code->size() - 1));
        }

        const std::string text = HalfBlockText(*code);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), (code->size() + 1) / 2);
        // The text sets its own colours: it reads the same whatever the terminal's theme.
        for (const test::TerminalTheme* theme : {&test::kDarkTheme, &test::kLightTheme}) {
            int width = 0;
            int height = 0;
            const std::vector<unsigned char> grey =
                test::GreyFromTerminalText(text, *theme, 4, width, height);
            EXPECT_EQ(test::DecodeQrCodes(width, height, grey), std::vector<std::string>{address})
                << (theme == &test::kDarkTheme ? "dark theme" : "light theme");
        }

        const std::string png = PngBytes(*code);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
        EXPECT_EQ(DecodePng(png), std::vector<std::string>{address});
    }
}

// The error correction level the symbol's format information names: 'L', 'M', 'Q' or 'H', or
// '?' where the 15 bits are no valid format word. The first copy sits beside the top-left
// finder: bits 0-5 down column 8, bits 6-8 round the corner, bits 9-14 along row 8.
char ErrorCorrectionLevel(const QrMatrix& code) {
    const auto dark = [&](int row, int column) {
        return code.IsDark(row + kQuietZone, column + kQuietZone) ? 1U : 0U;
    };
    unsigned bits = 0;
    for (int i = 0; i <= 5; ++i) {
        bits |= dark(i, 8) << i;
    }
    bits |= dark(7, 8) << 6;
    bits |= dark(8, 8) << 7;
    bits |= dark(8, 7) << 8;
    for (int i = 9; i < 15; ++i) {
        bits |= dark(8, 14 - i) << i;
    }
    const unsigned word = bits ^ 0x5412U;
    const unsigned data = word >> 10;
    // The word must carry the BCH remainder of its five data bits.
    unsigned remainder = data;
    for (int i = 0; i < 10; ++i) {
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537U);
    }
    if ((word & 0x3FFU) != (remainder & 0x3FFU)) {
        return '?';
    }
    return "MLHQ"[data >> 3];
}

TEST(QrCode, ErrorCorrectionIsLevelM) {
    // A code printed small or smudged still reads: level M mends about 15 % of the symbol.
    for (const std::string& address : kAddresses) {
        SCOPED_TRACE(address);
        const std::optional<QrMatrix> code = EncodeQr(address);
        ASSERT_TRUE(code);
        EXPECT_EQ(ErrorCorrectionLevel(*code), 'M');
    }
}

TEST(QrCode, NothingForWhatMakesNoCode) {
    EXPECT_FALSE(EncodeQr(""));
    EXPECT_FALSE(EncodeQr(std::string("http://a\0b", 10)));
    EXPECT_FALSE(EncodeQr(std::string(8000, 'x')));  // beyond the largest code
}

TEST(QrCode, APicturesFileNameStaysInItsFolder) {
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"https://is.gd/abc", "is.gd_abc.png"},
        {"http://127.0.0.1:8080/x?y=1", "127.0.0.1_8080_x_y_1.png"},
        {"https://s.example/../../etc/passwd", "s.example_.._.._etc_passwd.png"},
        {"https://../", "_.._.png"},
        {"http://", "_.png"},
        {"https://例.example/a", "___.example_a.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFileName(c.address), c.name) << c.address;
    }
}

}  // namespace
}  // namespace brevix::qr
