#include "FileTitle.h"

namespace brevix {

// "/" is never the second byte of a GBK character, so a byte search is safe.
Text FileTitle(std::string_view path) {
    const size_t slash = path.rfind('/');
    return Text(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace brevix
