// Sequential requests to a loopback server through WebRequest and through a
// bare libcurl loop (a fresh handle per request, as WebRequest makes one), over
// plain HTTP and over HTTPS. Prints requests per second and the ratio of the
// time per request (WebRequest over bare; below 1.2 is the goal for HTTP).
//
//   webrequest_bench [HTTP_REQUESTS [HTTPS_REQUESTS]]
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "WebRequest.h"

namespace {

using brevix::test::CannedReply;
using brevix::test::Certificate;
using brevix::test::LoopbackServer;

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// One GET on a fresh handle, verifying against `caFile` when it is not empty.
bool BareGet(const std::string& url, const std::string& caFile) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    const bool ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    return ok;
}

// Requests per second of `request` run `count` times; 0 when one failed.
double Rate(int count, const std::function<bool()>& request) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!request()) {
            return 0;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return count / took.count();
}

void Report(const char* what, int count, double viaWebRequest, double bare) {
    // The ratio is time per request through WebRequest over time per bare request.
    std::printf("%-36s %5d requests  WebRequest %6.0f/s  bare libcurl %6.0f/s  ratio %.2f\n", what,
                count, viaWebRequest, bare, viaWebRequest > 0 ? bare / viaWebRequest : 0.0);
}

// The system's CA bundle with the test certificates added, so both loops pay
// for the realistic bundle size.
std::string SystemBundleWithTestCertificates() {
    CURL* curl = curl_easy_init();
    char* systemBundle = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle);
    std::ostringstream all;
    if (systemBundle != nullptr) {
        all << std::ifstream(systemBundle, std::ios::binary).rdbuf();
    }
    curl_easy_cleanup(curl);
    all << std::ifstream(brevix::test::TestCaBundle(), std::ios::binary).rdbuf();
    const auto path = std::filesystem::temp_directory_path() / "brevix-bench-bundle.pem";
    std::ofstream(path, std::ios::binary) << all.str();
    return path.string();
}

}  // namespace

int main(int argc, char** argv) {
    const int httpCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int httpsCount = argc > 2 ? std::atoi(argv[2]) : 200;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    LoopbackServer plain;
    plain.SetReply(CannedReply(200, "short-url"));
    const std::string plainUrl = plain.BaseUrl() + "/api";
    Rate(50, [&] { return !brevix::WebRequest(plainUrl).empty(); });  // warm up
    const double httpWeb = Rate(httpCount, [&] { return !brevix::WebRequest(plainUrl).empty(); });
    const double httpBare = Rate(httpCount, [&] { return BareGet(plainUrl, ""); });
    Report("HTTP GET", httpCount, httpWeb, httpBare);

    LoopbackServer secure(Certificate::kTrusted);
    secure.SetReply(CannedReply(200, "short-url"));
    const std::string bundle = SystemBundleWithTestCertificates();
    setenv("BREVIX_CA_BUNDLE", bundle.c_str(), 1);
    const std::string secureUrl = secure.BaseUrl() + "/api";
    const double httpsWeb =
        Rate(httpsCount, [&] { return !brevix::WebRequest(secureUrl).empty(); });
    const double httpsBare = Rate(httpsCount, [&] { return BareGet(secureUrl, bundle); });
    Report("HTTPS GET (system bundle + test CA)", httpsCount, httpsWeb, httpsBare);
    std::filesystem::remove(bundle);

    curl_global_cleanup();
    return httpWeb > 0 && httpBare > 0 && httpsWeb > 0 && httpsBare > 0 ? 0 : 1;
}
