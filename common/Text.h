#pragma once

// A text of the system is a byte string in GBK, the product's local code page.
// A byte string is the same container used for raw bytes (HTTP bodies, replies).
#include <string>
#include <vector>

namespace brevix {

using Text = std::string;
using ByteString = std::string;
// Ordered list of texts; the description's 1-based positions map to index + 1.
using TextList = std::vector<Text>;

}  // namespace brevix
