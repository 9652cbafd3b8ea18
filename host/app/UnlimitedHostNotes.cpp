#include "UnlimitedHostNotes.h"

#include <utility>

#include "Charset.h"
#include "ServiceContext.h"

namespace brevix {

std::function<void(const std::string& host)> UnlimitedHostNotes::Listener() {
    return [this](const std::string& host) { Hear(host); };
}

void UnlimitedHostNotes::Hear(const std::string& host) {
    std::lock_guard lock(guard_);
    // Every run has a context of its own: said once for the window, not once per run.
    if (told_.insert(host).second) {
        texts_.push_back(UnlimitedHostNote(host));
    }
}

Text UnlimitedHostNotes::AddedTo(Text status) {
    std::vector<std::string> texts;
    {
        std::lock_guard lock(guard_);
        texts.swap(texts_);
    }
    for (const std::string& text : texts) {
        status += Utf8ToLocal("，" + text);
    }
    return status;
}

}  // namespace brevix
