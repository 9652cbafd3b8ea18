#pragma once

// Reads QR codes back from pictures with zbar, so tests compare what was drawn with what was
// meant, never the drawing with itself.
#include <string>
#include <vector>

namespace brevix::test {

// The texts of the QR codes found in an 8-bit grey picture of `width` x `height` pixels.
std::vector<std::string> DecodeQrCodes(int width, int height,
                                       const std::vector<unsigned char>& grey);

// Half-block terminal text (light drawn on a dark background) back into a grey picture in
// print's colours, `scale` pixels a module: filled halves are white, blanks black.
std::vector<unsigned char> GreyFromHalfBlocks(const std::string& text, int scale, int& width,
                                              int& height);

}  // namespace brevix::test
