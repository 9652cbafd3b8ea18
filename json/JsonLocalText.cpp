#include "JsonLocalText.h"

#include "Charset.h"
#include "JsonPath.h"

namespace brevix {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

Text JsonTextToLocal(std::string_view utf8) {
    return IsAscii(utf8) ? Text(utf8) : Utf8ToLocal(utf8);
}

std::optional<Json> ParseLocalJson(std::string_view local) {
    return IsAscii(local) ? ParseJson(local) : ParseJson(LocalToUtf8(local));
}

std::optional<const Json*> LocateLocal(const Json& root, std::string_view local) {
    return IsAscii(local) ? JsonPath::Lookup(root, local)
                          : JsonPath::Lookup(root, LocalToUtf8(local));
}

}  // namespace brevix
