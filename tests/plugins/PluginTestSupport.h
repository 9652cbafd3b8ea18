#pragma once

// Calling the real, built plug-ins the way the host does, with their service pointed at
// a loopback server through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Charset.h"
#include "PluginHost.h"
#include "Text.h"
#include "UrlApi.h"

namespace brevix::test {

inline Text PluginPath(const std::string& name) {
    return Text(BREVIX_PLUGIN_DIR) + "/" + name + ".dll";
}

inline Text Gbk(std::string_view utf8) {
    return Utf8ToLocal(utf8);
}

// A long address that loses its tail unless "&", "=", the space and Chinese characters are
// all encoded, and the form in which it must reach the service.
inline const Text kLongUrl = Gbk("http://a.example/?x=1&y=2 z&q=中文");
inline const std::string kEncodedUrl =
    "http%3A%2F%2Fa.example%2F%3Fx%3D1%26y%3D2%20z%26q%3D%E4%B8%AD%E6%96%87";

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The text a plug-in answered; a failed load fails the test.
inline Text Answer(const PluginResult& result) {
    EXPECT_TRUE(result.ok()) << result.detail;
    return result.text;
}

// Shorten mode exactly as the host calls it: flag, path pointer, address pointer.
inline Text Shorten(const std::string& plugin, int32_t deployFlag, const Text* configPath,
                    const Text* longUrl) {
    return Answer(CallPlugin(PluginPath(plugin), kModeShorten, deployFlag, configPath, longUrl));
}

}  // namespace brevix::test
