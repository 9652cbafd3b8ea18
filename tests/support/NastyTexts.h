#pragma once

// Arbitrary short byte strings for the bad-input sweeps of the text routines.
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace brevix::testing_support {

// `fixed` first, then random texts of 0 to `maxLength` bytes drawn from
// `bytes`, until there are `count`. The seed is fixed so that a failure repeats.
inline std::vector<std::string> NastyTexts(std::string_view bytes, std::vector<std::string> fixed,
                                           size_t count, size_t maxLength = 12) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, bytes.size() - 1);
    std::vector<std::string> texts = std::move(fixed);
    while (texts.size() < count) {
        std::string text(length(random), ' ');
        for (char& c : text) {
            c = bytes[pick(random)];
        }
        texts.push_back(text);
    }
    return texts;
}

// Width of the character at `pos` under the two-byte rule, walked the plain way.
inline size_t CharWidthAt(const std::string& text, size_t pos) {
    return static_cast<unsigned char>(text[pos]) >= 0x80 ? 2 : 1;
}

}  // namespace brevix::testing_support
