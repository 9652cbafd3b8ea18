#pragma once

// The QR codes of a Qt picture, read with zbar: for the tests of the window's dialog and of
// the PNG files (Qt reads them).
#include <QImage>
#include <string>
#include <vector>

#include "QrDecode.h"

namespace brevix::test {

inline std::vector<std::string> DecodeQrImage(QImage picture) {
    picture = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> grey;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* line = picture.constScanLine(y);
        grey.insert(grey.end(), line, line + picture.width());
    }
    return DecodeQrCodes(picture.width(), picture.height(), grey);
}

}  // namespace brevix::test
