// JSON from a service's reply, read as a whole value and one member at a time, with paths as a
// description or a plug-in writes them. Input: PATH NUL TEXT.
#include "FuzzSupport.h"
#include "JsonMemberText.h"
#include "JsonObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using brevix::JsonObject;
    const std::vector<std::string_view> parts =
        brevix::fuzz::Parts(brevix::fuzz::AsText(data, size), 2);
    const std::string_view path = parts[0];
    const std::string_view text = parts[1];

    const brevix::Text member = brevix::JsonMemberText(text, path);
    const brevix::TextList members = brevix::JsonMemberTexts(text, {path, "url"});
    BREVIX_FUZZ_CHECK(members.size() == 2 && members[0] == member);
    BREVIX_FUZZ_CHECK(members[1] == brevix::JsonMemberText(text, "url"));

    JsonObject value;
    if (!value.Parse(text)) {
        BREVIX_FUZZ_CHECK(value.TypeOf() == JsonObject::kNone);
        return 0;
    }
    // The compact text is JSON that reads back as itself.
    const brevix::Text compact = value.ToJson();
    JsonObject reread;
    BREVIX_FUZZ_CHECK(reread.Parse(compact));
    BREVIX_FUZZ_CHECK(reread.ToJson() == compact);

    brevix::TextList names;
    BREVIX_FUZZ_CHECK(value.Keys(names, path) == value.Count(path));
    const int32_t type = value.TypeOf(path);
    if (type == JsonObject::kInvalid || type == JsonObject::kNone) {
        BREVIX_FUZZ_CHECK(value.GetText(path).empty() && value.Count(path) == 0);
        BREVIX_FUZZ_CHECK(!value.Has(path));
    }
    (void)value.GetText(path, true);
    (void)value.GetNumber(path);
    (void)value.GetObject(path).ToJson();

    // A string written at the path reads back as written, wherever the write took.
    constexpr std::string_view kWritten = "written \"value\", with a \\ and a line\nbreak";
    JsonObject copy = value.GetObject({});
    copy.SetText(path, kWritten);
    if (copy.TypeOf(path) == JsonObject::kString) {
        BREVIX_FUZZ_CHECK(copy.GetText(path) == kWritten);
    }
    copy.Push("pushed", path);
    copy.RemoveByPath(path);
    return 0;
}
