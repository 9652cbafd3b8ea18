#pragma once

// The kinds of work a runner process does. Shared by the host and the runner.
#include <cstdint>

namespace brevix {

enum class RunnerWork : uint8_t {
    Library,            // call UrlAPI of a plug-in library
    Description,        // evaluate a description file (".sxcu"): list it, or shorten through it
    DescriptionPrompt,  // read what a description file asks the user for ({prompt})
};

}  // namespace brevix
