// A plug-in's configuration file (NAME.ini) as the user wrote it, in GBK or UTF-8, read for
// one value. Input: SECTION NUL KEY NUL FILE.
#include "FuzzSupport.h"
#include "IniReader.h"

namespace {

// The letters and digits of `text`: names and a value that any file states plainly.
std::string Plain(std::string_view text) {
    std::string plain;
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            plain += c;
        }
    }
    return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 3);
    const std::string section(parts[0]);
    const std::string key(parts[1]);
    static const std::string path = brevix::fuzz::ScratchFolder() + "/plugin.ini";

    BREVIX_FUZZ_CHECK(brevix::fuzz::WriteWholeFile(path, parts[2]));
    BREVIX_FUZZ_CHECK(brevix::ReadIniValue(path, section, key).size() <= brevix::kMaxIniValueBytes);
    BREVIX_FUZZ_CHECK(brevix::ReadAccessKey(path).size() <= brevix::kMaxIniValueBytes);
    (void)brevix::ReadServiceHost(path);

    // A section stated plainly in front of whatever follows gives its value, whatever follows.
    const std::string plainSection = Plain(section);
    const std::string plainKey = Plain(key);
    if (plainSection.empty() || plainKey.empty()) {
        return 0;
    }
    const std::string value = Plain(parts[2]).substr(0, 64);
    BREVIX_FUZZ_CHECK(brevix::fuzz::WriteWholeFile(path, "[" + plainSection + "]\r\n " + plainKey +
                                                             " = \"" + value + "\"\r\n" +
                                                             std::string(parts[2])));
    BREVIX_FUZZ_CHECK(brevix::ReadIniValue(path, plainSection, plainKey) == value);
    return 0;
}
