// Consecutive requests to one loopback server through WebRequest and through a
// bare libcurl handle kept for the whole loop (the best libcurl can do), over
// plain HTTP and HTTPS, directly and behind a relay that adds a round trip as a
// distant server would. Prints requests per second and the ratio of the time
// per request (WebRequest over bare; the goal is 1.3 or less).
//
//   webrequest_bench [HTTP_REQUESTS [HTTPS_REQUESTS [FAR_REQUESTS [ROUND_TRIP_MS]]]]
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "DelayingProxy.h"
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

// One handle for every request of a loop, verifying against `caFile` when given.
class BareHandle {
  public:
    explicit BareHandle(const std::string& caFile) : curl_(curl_easy_init(), curl_easy_cleanup) {
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl_.get(), CURLOPT_NOSIGNAL, 1L);
        if (!caFile.empty()) {
            curl_easy_setopt(curl_.get(), CURLOPT_CAINFO, caFile.c_str());
        }
    }
    bool Get(const std::string& url) {
        curl_easy_setopt(curl_.get(), CURLOPT_URL, url.c_str());
        return curl_easy_perform(curl_.get()) == CURLE_OK;
    }

  private:
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_;
};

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

// Both loops on `url`, each after a few requests that open the connection.
bool Compare(const char* what, int count, const std::string& url, const std::string& caFile) {
    auto web = [&] { return !brevix::WebRequest(url).empty(); };
    BareHandle bare(caFile);
    auto bareGet = [&] { return bare.Get(url); };
    Rate(3, web);
    const double viaWebRequest = Rate(count, web);
    Rate(3, bareGet);
    const double viaBare = Rate(count, bareGet);
    // The ratio is time per request through WebRequest over time per bare request.
    std::printf("%-30s %5d requests  WebRequest %7.1f/s  bare reused handle %7.1f/s  ratio %.2f\n",
                what, count, viaWebRequest, viaBare,
                viaWebRequest > 0 ? viaBare / viaWebRequest : 0.0);
    return viaWebRequest > 0 && viaBare > 0;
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

std::string Address(const char* scheme, uint16_t port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/api";
}

}  // namespace

int main(int argc, char** argv) {
    const int httpCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int httpsCount = argc > 2 ? std::atoi(argv[2]) : 500;
    const int farCount = argc > 3 ? std::atoi(argv[3]) : 30;
    const int roundTripMs = argc > 4 ? std::atoi(argv[4]) : 60;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    LoopbackServer plain;
    plain.SetReply(CannedReply(200, "short-url"));
    LoopbackServer secure(Certificate::kTrusted);
    secure.SetReply(CannedReply(200, "short-url"));
    const std::string bundle = SystemBundleWithTestCertificates();
    setenv("BREVIX_CA_BUNDLE", bundle.c_str(), 1);

    bool ok = Compare("HTTP GET", httpCount, Address("http", plain.Port()), "");
    ok &= Compare("HTTPS GET", httpsCount, Address("https", secure.Port()), bundle);

    const auto oneWay = std::chrono::milliseconds(roundTripMs / 2);
    brevix::bench::DelayingProxy farPlain(plain.Port(), oneWay);
    brevix::bench::DelayingProxy farSecure(secure.Port(), oneWay);
    char label[64];
    std::snprintf(label, sizeof label, "HTTP GET, +%d ms round trip", roundTripMs);
    ok &= Compare(label, farCount, Address("http", farPlain.Port()), "");
    std::snprintf(label, sizeof label, "HTTPS GET, +%d ms round trip", roundTripMs);
    ok &= Compare(label, farCount, Address("https", farSecure.Port()), bundle);

    std::filesystem::remove(bundle);
    curl_global_cleanup();
    return ok ? 0 : 1;
}
