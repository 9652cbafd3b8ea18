#pragma once

// Two encodings meet in the host: GBK, the product's local code page, at the plug-in contract
// and in the window cells whose bytes are fixed (`Text`); UTF-8 everywhere else inside the host:
// services, history, brevix-cli, the window's logic (`Utf8Text`). Both are byte strings, so the
// name of the type is what tells a reader which one a value holds.
// A byte string is the same container used for raw bytes (HTTP bodies, replies).
#include <string>
#include <vector>

namespace brevix {

using Text = std::string;
using Utf8Text = std::string;
using ByteString = std::string;
// Ordered list of texts; a 1-based position n is index n - 1.
using TextList = std::vector<Text>;

}  // namespace brevix
