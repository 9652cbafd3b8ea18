#pragma once

// What a run's services ask the user for before it starts: a description file's {prompt}
// (a custom name, a keyword), answered once for the whole run.

#include <optional>
#include <vector>

#include "ServiceContext.h"
#include "ServiceEntry.h"
#include "Text.h"

namespace brevix {

struct ServicePrompt {
    Utf8Text title;                         // the prompt's TITLE, or "自定义名称"
    std::optional<Utf8Text> defaultAnswer;  // its DEFAULT; nothing: a run needs an answer
    bool NeedsAnswer() const { return !defaultAnswer.has_value(); }
};

// The prompt of `service`, read afresh from its file (in a runner of `context`, within the
// listing's time limit); nothing for a library, a service that failed to load, a description that
// asks for none, or one that cannot be read now.
std::optional<ServicePrompt> PromptOf(ServiceContext& context, const ServiceEntry& service,
                                      int lane = 0);

// The first prompt among `services`, in their order, that needs an answer when `needed`,
// else any; nothing when none asks.
std::optional<ServicePrompt> FirstPromptOf(ServiceContext& context,
                                           const std::vector<ServiceEntry>& services,
                                           bool needed = false, int lane = 0);

}  // namespace brevix
