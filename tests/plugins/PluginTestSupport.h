#pragma once

// Calling the real, built plug-ins the way the host does, with their service pointed at
// a loopback server through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Charset.h"
#include "GbkText.h"
#include "PluginHost.h"
#include "ScopedEnv.h"
#include "Text.h"
#include "UrlApi.h"

namespace brevix::test {

inline Text PluginPath(const std::string& name) {
    return Text(BREVIX_PLUGIN_DIR) + "/" + name + ".dll";
}

// A long address that loses its tail unless "&", "=", the space and Chinese characters are
// all encoded, and the form in which it must reach the service.
inline const Text kLongUrl = Gbk("http://a.example/?x=1&y=2 z&q=中文");
inline const std::string kEncodedUrl =
    "http%3A%2F%2Fa.example%2F%3Fx%3D1%26y%3D2%20z%26q%3D%E4%B8%AD%E6%96%87";

// The text a plug-in answered; a failed load fails the test.
inline Text Answer(const PluginResult& result) {
    EXPECT_TRUE(result.ok()) << result.detail;
    return result.text;
}

// The runners of the plug-in tests' calls: the test program's own, ended as it ends.
inline RunnerPool& TestRunners() {
    static RunnerPool runners;
    return runners;
}

// Shorten mode exactly as the host calls it: flag, path pointer, address pointer.
inline Text Shorten(const std::string& plugin, int32_t deployFlag, const Text* configPath,
                    const Text* longUrl) {
    return Answer(CallPlugin(TestRunners(), PluginPath(plugin), kModeShorten, deployFlag,
                             configPath, longUrl));
}

}  // namespace brevix::test
