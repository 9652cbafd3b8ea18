#include "ShownText.h"

#include "GbkBytes.h"
#include "StatusTexts.h"

namespace brevix {

Text ShownText(const Text& text) {
    if (text.size() <= kShownTextLimit) {
        return text;
    }
    size_t end = 0;
    while (end + gbk::CharWidth(text, end) <= kShownTextLimit) {
        end += gbk::CharWidth(text, end);
    }
    return text.substr(0, end) + StatusText(status::kCutMark);
}

}  // namespace brevix
