// The shipped description files, each against a loopback stand-in that answers as the
// service's public API documentation says: its success reply and its error replies.
// Each file is loaded as shipped, with only its address pointed at the stand-in (and,
// for a template, the placeholders filled in) in a temporary copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "JsonValue.h"
#include "SxcuTestSupport.h"
#include "TestCertificates.h"

namespace brevix::test {
namespace {

namespace fs = std::filesystem;

const fs::path kServices = fs::path(BREVIX_SOURCE_DIR) / "services";

std::string ReadFile(const fs::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// The shipped file with its RequestURL moved to `base` (scheme, host and port) and the
// template placeholders filled in.
std::string PointedAt(const fs::path& file, const std::string& base) {
    std::optional<Json> json = ParseJson(ReadFile(file));
    if (!json) {
        ADD_FAILURE() << file << " is not JSON";
        return {};
    }
    std::string url = (*json)["RequestURL"].get<std::string>();
    const size_t path = url.find('/', url.find("://") + 3);
    (*json)["RequestURL"] = base + url.substr(path);
    std::string text = json->dump();
    for (const auto& [placeholder, value] :
         {std::pair{"YOUR-API-KEY", "test-key"}, std::pair{"YOUR-SIGNATURE", "test-signature"}}) {
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder)) {
            text.replace(at, std::string_view(placeholder).size(), value);
        }
    }
    return text;
}

std::optional<std::string> JsonMember(const std::string& body, const char* key) {
    std::optional<Json> json = ParseJson(body);
    if (!json || !json->is_object() || !json->contains(key) || !(*json)[key].is_string()) {
        return std::nullopt;
    }
    return (*json)[key].get<std::string>();
}

struct ErrorCase {
    CannedReply reply;
    std::string message;
};

struct ServiceCase {
    std::string file;  // under services/
    std::function<bool(const RecordedRequest&)> asDocumented;
    CannedReply success;
    std::string shortUrl;
    std::vector<ErrorCase> errors;
};

bool Get(const RecordedRequest& r, const std::string& target) {
    return r.method == "GET" && r.target == target && r.body.empty();
}

bool JsonPost(const RecordedRequest& r, const std::string& target, const char* member) {
    return r.method == "POST" && r.target == target &&
           r.Header("Content-Type") == "application/json" &&
           JsonMember(r.body, member) == kTrickyUrl;
}

std::vector<ServiceCase> ShippedServices() {
    const std::string json = "Content-Type: application/json";
    const std::string text = "Content-Type: text/plain; charset=UTF-8";
    // is.gd and v.gd, format=simple: the address as text; an error is a plain-text
    // message with 400 (long address), 406 (short name), 502 (rate limit) or 503.
    auto gd = [&](const std::string& file, const std::string& host) {
        return ServiceCase{file,
                           [](const RecordedRequest& r) {
                               return Get(r, "/create.php?format=simple&url=" + kTrickyPercent);
                           },
                           CannedReply(200, "https://" + host + "/AbCdE", {text}),
                           "https://" + host + "/AbCdE",
                           {{CannedReply(400, "Error: Please enter a valid URL to shorten", {text}),
                             "服务出错（HTTP 400）：Error: Please enter a valid URL to shorten"},
                            {CannedReply(502, "Error: Sorry, you have been rate limited", {text}),
                             "服务出错（HTTP 502）：Error: Sorry, you have been rate limited"},
                            {CannedReply(503, "Error: Service temporarily unavailable", {text}),
                             "服务出错（HTTP 503）：Error: Service temporarily unavailable"}}};
    };
    return {
        gd("is.gd.sxcu", "is.gd"),
        gd("v.gd.sxcu", "v.gd"),
        // da.gd: GET /s?url=..., the short address as text with a line break.
        {"da.gd.sxcu",
         [](const RecordedRequest& r) { return Get(r, "/s?url=" + kTrickyPercent); },
         CannedReply(200, "https://da.gd/xyz\n", {text}),
         "https://da.gd/xyz",
         {{CannedReply(400, "Long URL is not a valid URL\n", {text}),
           "服务出错（HTTP 400）：Long URL is not a valid URL"}}},
        // TinyURL's keyless create API: the address as text, "Error" on failure.
        {"tinyurl.com.sxcu",
         [](const RecordedRequest& r) { return Get(r, "/api-create.php?url=" + kTrickyPercent); },
         CannedReply(200, "https://tinyurl.com/2p8abcde", {text}),
         "https://tinyurl.com/2p8abcde",
         {{CannedReply(400, "Error", {text}), "服务出错（HTTP 400）：Error"}}},
        // Kutt API v2: POST /api/v2/links with X-API-KEY; the link object, or {"error"}.
        {"templates/kutt.sxcu",
         [](const RecordedRequest& r) {
             return JsonPost(r, "/api/v2/links", "target") && r.Header("X-API-KEY") == "test-key";
         },
         CannedReply(
             201,
             R"({"id":"5b3e","address":"ab12","banned":false,"password":false,)"
             R"("target":"http://a.example/","link":"https://kutt.to/ab12","visit_count":0})",
             {json}),
         "https://kutt.to/ab12",
         {{CannedReply(400, R"({"error":"URL is not valid."})", {json}),
           "服务出错（HTTP 400）：URL is not valid."},
          {CannedReply(401, R"({"error":"API key is not correct."})", {json}),
           "服务出错（HTTP 401）：API key is not correct."}}},
        // Shlink REST: POST /rest/v3/short-urls with X-Api-Key; the short URL object, or a
        // problem document with "detail".
        {"templates/shlink.sxcu",
         [](const RecordedRequest& r) {
             return JsonPost(r, "/rest/v3/short-urls", "longUrl") &&
                    r.Header("X-Api-Key") == "test-key";
         },
         CannedReply(200,
                     R"({"shortCode":"abc12","shortUrl":"https://s.test/abc12",)"
                     R"("longUrl":"http://a.example/","visitsCount":0,"tags":[]})",
                     {json}),
         "https://s.test/abc12",
         {{CannedReply(
               400,
               R"({"type":"https://shlink.io/api/error/invalid-data","title":"Invalid data",)"
               R"("detail":"Provided data is not valid","status":400,)"
               R"("invalidElements":["longUrl"]})",
               {"Content-Type: application/problem+json"}),
           "服务出错（HTTP 400）：Provided data is not valid"},
          {CannedReply(401,
                       R"({"type":"https://shlink.io/api/error/invalid-api-key",)"
                       R"("title":"Invalid API key","detail":"Provided API key does not exist )"
                       R"(or is invalid.","status":401})",
                       {"Content-Type: application/problem+json"}),
           "服务出错（HTTP 401）：Provided API key does not exist or is invalid."}}},
        // YOURLS api.php, action=shorturl, format=json, with the signature token.
        {"templates/yourls.sxcu",
         [](const RecordedRequest& r) {
             return r.method == "POST" && r.target == "/yourls-api.php" &&
                    r.Header("Content-Type") == "application/x-www-form-urlencoded" &&
                    r.body == "signature=test-signature&action=shorturl&format=json&url=" +
                                  kTrickyPercent;
         },
         CannedReply(200,
                     R"({"url":{"keyword":"3f","url":"http://a.example/","title":"A"},)"
                     R"("status":"success","message":"http://a.example/ added to database",)"
                     R"("title":"A","shorturl":"https://sho.rt/3f","statusCode":200})",
                     {json}),
         "https://sho.rt/3f",
         {{CannedReply(400,
                       R"({"status":"fail","code":"error:url","message":"http://a.example/ )"
                       R"(already exists in database","shorturl":"https://sho.rt/3f",)"
                       R"("statusCode":400})",
                       {json}),
           "服务出错（HTTP 400）：http://a.example/ already exists in database"},
          {CannedReply(403, R"({"errorCode":403,"message":"Please log in"})", {json}),
           "服务出错（HTTP 403）：Please log in"}}},
        // Bitly v4: POST /v4/shorten with a bearer token; the bitlink, or message and
        // description.
        {"templates/bitly.sxcu",
         [](const RecordedRequest& r) {
             return JsonPost(r, "/v4/shorten", "long_url") &&
                    r.Header("Authorization") == "Bearer test-key";
         },
         CannedReply(201,
                     R"({"created_at":"2026-12-15T06:00:00+0000","id":"bit.ly/3xYz",)"
                     R"("link":"https://bit.ly/3xYz","long_url":"http://a.example/"})",
                     {json}),
         "https://bit.ly/3xYz",
         {{CannedReply(400,
                       R"({"message":"INVALID_ARG_LONG_URL","resource":"bitlinks",)"
                       R"("description":"The value provided is invalid.",)"
                       R"("errors":[{"field":"long_url","error_code":"invalid"}]})",
                       {json}),
           "服务出错（HTTP 400）：The value provided is invalid."},
          {CannedReply(403,
                       R"({"message":"FORBIDDEN","description":"You are currently )"
                       R"(forbidden to access this resource."})",
                       {json}),
           "服务出错（HTTP 403）：You are currently forbidden to access this resource."}}},
    };
}

// A stand-in that answers `reply` to the request the documentation describes, and
// 418 to anything else, so a wrong request shows in the message.
class StandIn {
  public:
    explicit StandIn(std::function<bool(const RecordedRequest&)> asDocumented)
        : server_(Certificate::kTrusted) {
        server_.SetHandler([this, asDocumented](const RecordedRequest& request) {
            std::lock_guard lock(mutex_);
            return asDocumented(request) ? reply_ : CannedReply(418, "unexpected request");
        });
    }
    void Answer(CannedReply reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }
    LoopbackServer& server() { return server_; }

  private:
    std::mutex mutex_;
    CannedReply reply_;
    LoopbackServer server_;
};

TEST(ShippedServices, EachAnswersAsItsDocumentationSays) {
    DescriptionRunner runner;
    for (const ServiceCase& service : ShippedServices()) {
        SCOPED_TRACE(service.file);
        StandIn standIn(service.asDocumented);
        ASSERT_TRUE(standIn.server().IsRunning());
        const std::string path =
            runner.Write(PointedAt(kServices / service.file, standIn.server().BaseUrl()),
                         fs::path(service.file).filename().string());

        standIn.Answer(service.success);
        const Answer ok = runner.ShortenFile(path, kTrickyUrl);
        EXPECT_TRUE(ok.shortened) << ok.text;
        EXPECT_EQ(ok.text, service.shortUrl);

        for (const ErrorCase& error : service.errors) {
            standIn.Answer(error.reply);
            const Answer failed = runner.ShortenFile(path, kTrickyUrl);
            EXPECT_FALSE(failed.shortened);
            EXPECT_EQ(failed.text, error.message);
        }
    }
}

// The keyless services take an optional custom name ({prompt:自定义名称|}): sent after the
// address when given, and a name the service refuses is shown in the service's own words.
TEST(ShippedServices, KeylessFilesSendACustomNameAndShowItsRefusal) {
    const std::string text = "Content-Type: text/plain; charset=UTF-8";
    const std::string name = "mein-名字";
    const std::string namePercent = "mein-%E5%90%8D%E5%AD%97";
    const struct {
        const char* file;
        std::string target;  // with the name
        CannedReply refusal;
        std::string message;
    } cases[] = {
        {"is.gd.sxcu",
         "/create.php?format=simple&url=" + kTrickyPercent + "&shorturl=" + namePercent,
         CannedReply(406,
                     "Error: The shortened URL you picked already exists, please choose "
                     "another.",
                     {text}),
         "服务出错（HTTP 406）：Error: The shortened URL you picked already exists, please choose "
         "another."},
        {"v.gd.sxcu",
         "/create.php?format=simple&url=" + kTrickyPercent + "&shorturl=" + namePercent,
         CannedReply(406, "Error: Short URLs must be at least 5 characters long", {text}),
         "服务出错（HTTP 406）：Error: Short URLs must be at least 5 characters long"},
        {"da.gd.sxcu", "/s?url=" + kTrickyPercent + "&shorturl=" + namePercent,
         CannedReply(400, "Short URL already taken. Pick a different one.\n", {text}),
         "服务出错（HTTP 400）：Short URL already taken. Pick a different one."},
        {"tinyurl.com.sxcu", "/api-create.php?url=" + kTrickyPercent + "&alias=" + namePercent,
         CannedReply(422, "Error", {text}), "服务出错（HTTP 422）：Error"},
    };
    DescriptionRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LoopbackServer server(Certificate::kTrusted);
        ASSERT_TRUE(server.IsRunning());
        const std::string path =
            runner.Write(PointedAt(kServices / c.file, server.BaseUrl()), c.file);

        server.SetReply(CannedReply(200, "https://s.example/mein", {text}));
        const Answer named = runner.ShortenFile(path, kTrickyUrl, name);
        EXPECT_TRUE(named.shortened) << named.text;
        EXPECT_EQ(server.LastRequest().method, "GET");
        EXPECT_EQ(server.LastRequest().target, c.target);

        server.SetReply(c.refusal);
        const Answer refused = runner.ShortenFile(path, kTrickyUrl, name);
        EXPECT_FALSE(refused.shortened);
        EXPECT_EQ(refused.text, c.message);

        // An empty name is no name: the parameter is left out, as without one.
        server.SetReply(CannedReply(200, "https://s.example/x", {text}));
        EXPECT_TRUE(runner.ShortenFile(path, kTrickyUrl, "").shortened);
        EXPECT_EQ(server.LastRequest().target.find(namePercent), std::string::npos);
        EXPECT_EQ(server.LastRequest().target.find("alias"), std::string::npos);
        EXPECT_EQ(server.LastRequest().target.find("shorturl"), std::string::npos);
    }
}

TEST(ShippedServices, KeylessFilesAreInThePluginFolderAndTemplatesAreNot) {
    const struct {
        const char* file;
        const char* name;
    } keyless[] = {
        {"is.gd.sxcu", "is.gd"},
        {"v.gd.sxcu", "v.gd"},
        {"da.gd.sxcu", "da.gd"},
        {"tinyurl.com.sxcu", "TinyURL"},
    };
    for (const auto& service : keyless) {
        SCOPED_TRACE(service.file);
        const fs::path copied = fs::path(BREVIX_PLUGIN_DIR) / service.file;
        EXPECT_EQ(ReadFile(copied), ReadFile(kServices / service.file));
        const sxcu::DescriptionScan scan = sxcu::ScanDescription(copied.string());
        EXPECT_EQ(scan.kind, sxcu::DescriptionKind::Shortener);
        EXPECT_EQ(scan.name, service.name);
    }
    for (const auto& entry : fs::directory_iterator(kServices / "templates")) {
        SCOPED_TRACE(entry.path());
        EXPECT_FALSE(fs::exists(fs::path(BREVIX_PLUGIN_DIR) / entry.path().filename()));
        EXPECT_EQ(sxcu::ScanDescription(entry.path().string()).kind,
                  sxcu::DescriptionKind::Shortener);
    }
}

TEST(ShippedServices, TemplatesRefuseUntilFilledIn) {
    const struct {
        const char* file;
        const char* message;
    } templates[] = {
        {"kutt.sxcu", "描述文件尚未填写：YOUR-API-KEY"},
        {"shlink.sxcu", "描述文件尚未填写：YOUR-HOST"},
        {"yourls.sxcu", "描述文件尚未填写：YOUR-HOST"},
        {"bitly.sxcu", "描述文件尚未填写：YOUR-API-KEY"},
    };
    for (const auto& t : templates) {
        SCOPED_TRACE(t.file);
        const Answer answer = ToAnswer(sxcu::ShortenWithDescription(
            (kServices / "templates" / t.file).string(), "http://a.example/"));
        EXPECT_FALSE(answer.shortened);
        EXPECT_EQ(answer.text, t.message);
    }
}

}  // namespace
}  // namespace brevix::test
