/*
 * Finds what description files ask the user for, reading each question from its file.
 * FirstPromptOf puts the services to PromptOf one after another and stops at the first prompt that
 * fits, so the files after it are not read.
 */
#include "ServicePrompt.h"

#include <utility>

#include "DescriptionCalls.h"
#include "ServiceContext.h"

namespace brevix {

std::optional<ServicePrompt> PromptOf(ServiceContext& context, const ServiceEntry& service,
                                      int lane) {
    if (service.kind != ServiceKind::Description || service.LoadFailed() || service.path.empty()) {
        return std::nullopt;
    }
    // Lives until the function returns, so that it spans the whole read.
    const ServiceContext::CallUnderWay underWay(context);
    std::optional<sxcu::PromptQuestion> question =
        DescriptionPrompt(context.Runners(), service.path, lane);
    if (!question) {
        return std::nullopt;
    }
    return ServicePrompt{std::move(question->title), std::move(question->defaultAnswer)};
}

std::optional<ServicePrompt> FirstPromptOf(ServiceContext& context,
                                           const std::vector<ServiceEntry>& services, bool needed,
                                           int lane) {
    for (const ServiceEntry& service : services) {
        std::optional<ServicePrompt> prompt = PromptOf(context, service, lane);
        // With `needed`, a prompt that has a default is passed over and the search goes on.
        if (prompt && (!needed || prompt->NeedsAnswer())) {
            return prompt;
        }
    }
    return std::nullopt;
}

}  // namespace brevix
