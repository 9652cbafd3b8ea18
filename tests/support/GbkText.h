#pragma once

#include <string_view>

#include "Charset.h"
#include "Text.h"

namespace brevix::test {

// The GBK form of a UTF-8 literal, for comparing with what the program's GBK side holds.
inline Text Gbk(std::string_view utf8) {
    return Utf8ToLocal(utf8);
}

}  // namespace brevix::test
