// Consecutive requests to one loopback server through WebRequest and through a
// bare libcurl handle kept for the whole loop (the best libcurl can do) that
// sends the same header lines, over plain HTTP and HTTPS, directly and behind a
// relay that adds a round trip as a distant server would. Prints requests per
// second and the ratio of the time per request (WebRequest over bare; the goal
// is 1.3 or less), by the clock and by the processor time of the calling thread
// (which a busy machine disturbs less).
//
//   webrequest_bench [HTTP_REQUESTS [HTTPS_REQUESTS [FAR_REQUESTS [ROUND_TRIP_MS]]]]
#include <curl/curl.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

// One handle for every request of a loop, verifying against `caFile` when given,
// with the header lines that WebRequest sends for a plain GET.
class BareHandle {
  public:
    BareHandle(const std::string& url, const std::string& caFile)
        : curl_(curl_easy_init(), curl_easy_cleanup), url_(url) {
        for (const std::string& line : {std::string("Accept: */*"), "Referer: " + url,
                                        std::string("Accept-Language: zh-cn")}) {
            headers_ = curl_slist_append(headers_, line.c_str());
        }
        curl_easy_setopt(curl_.get(), CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_.get(), CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_.get(), CURLOPT_USERAGENT, brevix::kDefaultUserAgent);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl_.get(), CURLOPT_NOSIGNAL, 1L);
        if (!caFile.empty()) {
            curl_easy_setopt(curl_.get(), CURLOPT_CAINFO, caFile.c_str());
        }
    }
    ~BareHandle() { curl_slist_free_all(headers_); }
    BareHandle(const BareHandle&) = delete;
    BareHandle& operator=(const BareHandle&) = delete;

    bool Get() { return curl_easy_perform(curl_.get()) == CURLE_OK; }

  private:
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_;
    std::string url_;
    curl_slist* headers_ = nullptr;
};

struct Timing {
    double wallSeconds = 0;
    double threadSeconds = 0;  // processor time of this thread
};

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The time `request` takes run `count` times; nothing when one failed.
std::optional<Timing> Time(int count, const std::function<bool()>& request) {
    const auto start = std::chrono::steady_clock::now();
    const double threadStart = ThreadSeconds();
    for (int i = 0; i < count; ++i) {
        if (!request()) {
            return std::nullopt;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return Timing{took.count(), ThreadSeconds() - threadStart};
}

// Both loops on `url`, each after a few requests that open the connection, in
// rounds that take turns; the best round of each counts, as other programs on
// the machine only ever make a round slower.
bool Compare(const char* what, int count, const std::string& url, const std::string& caFile) {
    constexpr int kRounds = 5;
    auto web = [&] { return !brevix::WebRequest(url).empty(); };
    BareHandle bare(url, caFile);
    auto bareGet = [&] { return bare.Get(); };
    const int perRound = std::max(1, count / kRounds);
    Time(3, web);
    Time(3, bareGet);
    Timing bestWeb{1e9, 1e9};
    Timing bestBare{1e9, 1e9};
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<Timing> viaWebRequest = Time(perRound, web);
        const std::optional<Timing> viaBare = Time(perRound, bareGet);
        if (!viaWebRequest || !viaBare) {
            std::printf("%-30s failed\n", what);
            return false;
        }
        bestWeb = {std::min(bestWeb.wallSeconds, viaWebRequest->wallSeconds),
                   std::min(bestWeb.threadSeconds, viaWebRequest->threadSeconds)};
        bestBare = {std::min(bestBare.wallSeconds, viaBare->wallSeconds),
                    std::min(bestBare.threadSeconds, viaBare->threadSeconds)};
    }
    const auto micros = [perRound](double seconds) { return seconds * 1e6 / perRound; };
    std::printf(
        "%-30s %5d requests  WebRequest %8.1f us (thread %6.1f us)  bare reused handle %8.1f us "
        "(thread %6.1f us)  ratio %.2f (thread %.2f)\n",
        what, perRound * kRounds, micros(bestWeb.wallSeconds), micros(bestWeb.threadSeconds),
        micros(bestBare.wallSeconds), micros(bestBare.threadSeconds),
        bestWeb.wallSeconds / bestBare.wallSeconds, bestWeb.threadSeconds / bestBare.threadSeconds);
    return true;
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
    // The servers' threads and this one share one processor: left to the
    // scheduler, a connection whose server thread lands beside the client costs
    // a different amount than one that does not, whichever loop it serves.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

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
