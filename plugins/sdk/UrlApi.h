/* The one function every Brevix plug-in exports, shared by the host and the plug-ins.
 *
 * UrlAPI(mode, deployFlag, configPath, longUrl) returns the address of a NUL-terminated
 * GBK text that the plug-in owns and keeps valid until its next UrlAPI call (or until it
 * is unloaded), or a null pointer for an empty text. A null text argument is an empty text.
 * Plain C so that a plug-in could be written in any language. */
#ifndef BREVIX_PLUGINS_SDK_URLAPI_H
#define BREVIX_PLUGINS_SDK_URLAPI_H

#include <stdint.h>

/* 32-bit Windows exports use the callee-cleans convention; elsewhere there is only one. */
#if defined(_WIN32) && !defined(_WIN64)
#define BREVIX_URLAPI_CALL __stdcall
#else
#define BREVIX_URLAPI_CALL
#endif

#if defined(_WIN32)
#define BREVIX_URLAPI_EXPORT __declspec(dllexport)
#else
#define BREVIX_URLAPI_EXPORT __attribute__((visibility("default")))
#endif

/* The export's name, for dlsym. */
#define BREVIX_URLAPI_NAME "UrlAPI"

/* Modes; every other value is refused with BREVIX_BAD_COMMAND_TEXT. */
#define BREVIX_MODE_INFO 0
#define BREVIX_MODE_SHORTEN 1

/* "错误指令" in GBK. */
#define BREVIX_BAD_COMMAND_TEXT "\xB4\xED\xCE\xF3\xD6\xB8\xC1\xEE"

#ifdef __cplusplus
extern "C" {
#endif

typedef const char*(BREVIX_URLAPI_CALL* BrevixUrlApiFunction)(int32_t mode, int32_t deployFlag,
                                                              const char* configPath,
                                                              const char* longUrl);

BREVIX_URLAPI_EXPORT const char* BREVIX_URLAPI_CALL UrlAPI(int32_t mode, int32_t deployFlag,
                                                           const char* configPath,
                                                           const char* longUrl);

#ifdef __cplusplus
}  // extern "C"

namespace brevix {

using UrlApiFunction = BrevixUrlApiFunction;

inline constexpr const char* kUrlApiName = BREVIX_URLAPI_NAME;
inline constexpr int32_t kModeInfo = BREVIX_MODE_INFO;
inline constexpr int32_t kModeShorten = BREVIX_MODE_SHORTEN;
inline constexpr const char* kBadCommandText = BREVIX_BAD_COMMAND_TEXT;

}  // namespace brevix
#endif

#endif /* BREVIX_PLUGINS_SDK_URLAPI_H */
