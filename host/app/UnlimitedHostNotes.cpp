#include "UnlimitedHostNotes.h"

#include <utility>

#include "Charset.h"

namespace brevix {

UnlimitedHostNotes::UnlimitedHostNotes()
    : previous_(webkit::SetUnlimitedHostListener([heard = heard_](const std::string& host) {
          std::lock_guard lock(heard->guard);
          heard->texts.push_back(webkit::UnlimitedHostText(host));
      })) {}

UnlimitedHostNotes::~UnlimitedHostNotes() {
    webkit::SetUnlimitedHostListener(std::move(previous_));
}

Text UnlimitedHostNotes::AddedTo(Text status) {
    std::vector<std::string> texts;
    {
        std::lock_guard lock(heard_->guard);
        texts.swap(heard_->texts);
    }
    for (const std::string& text : texts) {
        status += Utf8ToLocal("，" + text);
    }
    return status;
}

}  // namespace brevix
