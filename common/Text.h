#pragma once

// A text of the system is a byte string in GBK, the product's local code page.
// A byte string is the same container used for raw bytes (HTTP bodies, replies).
#include <string>
#include <vector>

namespace brevix {

using Text = std::string;
using ByteString = std::string;
// Ordered list of texts; a 1-based position n is index n - 1.
using TextList = std::vector<Text>;

}  // namespace brevix
