#pragma once

// The shorten call through a description file lives in a module of its own beside the runner,
// loaded by the runner on the first such call. It needs the web toolkit, libcurl and the regular
// expressions: some thirty shared libraries, which would otherwise be loaded at every runner's
// start, the runner that answers the plug-in list's calls included, which never needs them.
#include <cstddef>

namespace brevix {

inline constexpr const char* kDescriptionModuleName = "brevix-runner-sxcu.so";
inline constexpr const char* kDescriptionModuleEntryName = "BrevixServeDescriptionCall";
inline constexpr const char* kDescriptionModuleWarmUpName = "BrevixWarmUpDescriptionCalls";

// Takes the encoded answer; `context` is the caller's own.
using DescriptionAnswerSink = void (*)(void* context, const char* answer, size_t size);

// The module's entry: serves one encoded RunnerRequest (RunnerMessages.h) of work Description
// and gives its encoded RunnerAnswer to `sink` before it returns.
using DescriptionModuleEntry = void (*)(const char* request, size_t size,
                                        DescriptionAnswerSink sink, void* context);

// The module's second entry: readies what the first call would otherwise pay for.
using DescriptionModuleWarmUp = void (*)();

}  // namespace brevix
