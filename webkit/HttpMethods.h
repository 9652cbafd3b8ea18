#pragma once

// The method numbers that WebRequest takes, and the method each one names.
#include <array>
#include <cstdint>
#include <string_view>

namespace brevix {

inline constexpr int32_t kMethodGet = 0;
inline constexpr int32_t kMethodPost = 1;
inline constexpr int32_t kMethodHead = 2;
inline constexpr int32_t kMethodPut = 3;
inline constexpr int32_t kMethodOptions = 4;
inline constexpr int32_t kMethodDelete = 5;
inline constexpr int32_t kMethodTrace = 6;
inline constexpr int32_t kMethodConnect = 7;
// Sent by the description engine only: a plug-in passes 0 to 7, and any other number it
// passes, 8 included, still stands for GET (PluginMethodOrGet).
inline constexpr int32_t kMethodPatch = 8;

// Indexed by method number.
inline constexpr std::array<const char*, 9> kMethodNames = {
    "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT", "PATCH"};

// Any number outside the table stands for GET.
constexpr int32_t KnownMethodOrGet(int32_t method) {
    return method >= 0 && method < static_cast<int32_t>(kMethodNames.size()) ? method : kMethodGet;
}

// A number a plug-in passed: the eight methods plug-ins have always had, anything else GET.
constexpr int32_t PluginMethodOrGet(int32_t method) {
    return method >= 0 && method <= kMethodConnect ? method : kMethodGet;
}

}  // namespace brevix
