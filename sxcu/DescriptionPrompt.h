#pragma once

// {prompt}, {prompt:TITLE} and {prompt:TITLE|DEFAULT} (in older files $prompt$): a text the
// user gives once per run, read in the request's parts (address, parameters, arguments,
// headers, body). Every prompt of a description takes the same answer.
#include <optional>
#include <string>
#include <string_view>

#include "DescriptionFile.h"
#include "SxcuService.h"
#include "TemplateSyntax.h"

namespace brevix::sxcu {

// Whether the part is a call of "prompt" (any letter case).
bool IsPromptCall(const TemplatePart& part);

// The title and default of a prompt call as written (their literal text).
PromptQuestion PromptOfCall(const TemplatePart& call);

// The first prompt among the request's parts, in the order the request is built; nothing
// when the description asks for none.
std::optional<PromptQuestion> PromptAskedBy(const Description& description);

// Whether the whole of `text` is one prompt call: a parameter, argument or header of that
// kind is left out when its answer is empty.
bool IsWholePrompt(std::string_view text, Syntax syntax);

}  // namespace brevix::sxcu
