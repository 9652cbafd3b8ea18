#pragma once

// Description files written into a temporary folder and run through the engine
// against loopback servers, with texts in UTF-8 on the test side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Charset.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"
#include "SxcuService.h"
#include "TempDir.h"

namespace brevix::test {

// A description of the given syntax version whose result is `url` (a JSON string body).
inline std::string WithResult(const std::string& version, const std::string& url,
                              const std::string& more = "") {
    return R"({"Version":")" + version +
           R"(","DestinationType":"URLShortener","RequestMethod":"GET","RequestURL":"BASE/api",)"
           R"("URL":")" +
           url + "\"" + more + "}";
}

// A long address that only arrives whole when "&", "#", the space, quotes and
// Chinese characters are written the way their place in the request wants.
inline const std::string kTrickyUrl = "http://a.example/?x=1&y=2 z&q=中文#top \"q\"";
inline const std::string kTrickyPercent =
    "http%3A%2F%2Fa.example%2F%3Fx%3D1%26y%3D2%20z%26q%3D%E4%B8%AD%E6%96%87%23top%20%22q%22";
inline const std::string kTrickyJson = "http://a.example/?x=1&y=2 z&q=中文#top \\\"q\\\"";
inline const std::string kTrickyXml =
    "http://a.example/?x=1&amp;y=2 z&amp;q=中文#top &quot;q&quot;";

// An outcome (UTF-8, as the engine answers).
struct Answer {
    bool shortened = false;
    std::string text;
};

inline Answer ToAnswer(const sxcu::ShortenOutcome& outcome) {
    return {outcome.shortened, outcome.text};
}

// Every "BASE" in `text` replaced by `base`.
inline std::string WithBase(std::string text, const std::string& base) {
    for (size_t at = text.find("BASE"); at != std::string::npos; at = text.find("BASE", at)) {
        text.replace(at, 4, base);
        at += base.size();
    }
    return text;
}

// A folder for description files and the calls through them.
class DescriptionRunner {
  public:
    // Writes `json` (with "BASE" standing for `base`) as NAME and shortens `longUrl`.
    Answer Shorten(const std::string& json, const std::string& base,
                   const std::string& longUrl = "http://a.example/long",
                   const std::string& name = "service.sxcu") const {
        return ShortenFile(Write(WithBase(json, base), name), longUrl);
    }

    Answer ShortenFile(const std::string& path, const std::string& longUrl,
                       const std::optional<std::string>& prompt = std::nullopt) const {
        return ToAnswer(sxcu::ShortenWithDescription(Utf8ToLocal(path), longUrl, prompt));
    }

    std::string Write(const std::string& bytes, const std::string& name = "service.sxcu") const {
        return dir_.Write(name, bytes).string();
    }

  private:
    TempDir dir_;
};

}  // namespace brevix::test
