#include "WebRequest.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "CurlPool.h"
#include "HostKey.h"
#include "HostSlots.h"
#include "HttpText.h"
#include "PlainProxyRedirects.h"
#include "RateLimitReply.h"
#include "ReplyHeaders.h"
#include "RequestHeaders.h"
#include "RequestTimeout.h"
#include "Schemes.h"
#include "TrustStore.h"
#include "UrlParts.h"

namespace brevix {
namespace {

constexpr long kMaxRedirects = 20;

// The address libcurl connects to: scheme, host and port as the helpers read
// them from `url`, and its path in its own letter case. A default port is left
// out, as a proxy expects to see the address.
std::string TargetAddress(const Text& url, bool secure) {
    const UrlTarget target = SplitUrl(url);
    const bool defaultPort = target.port == (secure ? 443 : 80);
    std::string address = secure ? "https://" : "http://";
    address += target.host;
    if (!defaultPort) {
        address += ':';
        address += std::to_string(target.port);
    }
    address += target.path;
    return address;
}

bool CarriesBody(int32_t method) {
    return method != kMethodGet && method != kMethodHead;
}

// Past the cap the transfer stops: libcurl takes a short count as a failure.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<ByteString*>(target);
    const size_t bytes = size * count;
    if (bytes > kMaxReplyBodyBytes - body->size()) {
        return 0;
    }
    body->append(data, bytes);
    return bytes;
}

// Every option of one call; false when libcurl refused one.
struct Setup {
    std::string address;
    int32_t method = kMethodGet;
    std::string_view payload;
    const Text* agent = nullptr;
    curl_slist* headerList = nullptr;
    const Text* proxy = nullptr;
    bool secure = false;
    bool noRedirect = false;
    bool useCookieStore = false;
    // Redirects followed hop by hop, for a proxy that serves plain http only.
    bool followByHand = false;
    // Somebody wants the reply's header block or its cookies.
    bool collectHeaders = false;
};

bool Configure(CURL* curl, const Setup& s, ByteString& body, webkit::ReplyHeaders& replyHeaders) {
    // Seconds allowed for the whole request, for connecting, and for going without any data.
    const long timeout = RequestTimeout().count();
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) {
            rc = curl_easy_setopt(curl, option, value);
        }
    };
    set(CURLOPT_URL, s.address.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, s.noRedirect || s.followByHand ? 0L : 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SOCKOPTFUNCTION, webkit::CloseOnExec);
    set(CURLOPT_TIMEOUT, timeout);
    set(CURLOPT_CONNECTTIMEOUT, timeout);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, timeout);
    set(CURLOPT_USERAGENT, s.agent->c_str());
    set(CURLOPT_HTTPHEADER, s.headerList);
    // An empty proxy text also keeps proxy variables of the environment away.
    set(CURLOPT_PROXY, s.proxy->c_str());
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBodyBytes));
    set(CURLOPT_WRITEFUNCTION, AppendBody);
    set(CURLOPT_WRITEDATA, &body);
    if (s.collectHeaders) {
        set(CURLOPT_HEADERFUNCTION, webkit::ReplyHeaders::Collect);
        set(CURLOPT_HEADERDATA, &replyHeaders);
    }
    if (s.useCookieStore) {
        if (CURLSH* store = webkit::SharedCookieStore()) {
            set(CURLOPT_SHARE, store);
            set(CURLOPT_COOKIEFILE, "");  // the cookie engine on, with no file
        }
    }
    if (s.method == kMethodGet) {
        set(CURLOPT_HTTPGET, 1L);
        return rc == CURLE_OK;
    }
    if (s.method == kMethodHead) {
        // libcurl cannot send a body with HEAD without then waiting for the
        // reply body that the reply announces and never sends.
        set(CURLOPT_NOBODY, 1L);
        return rc == CURLE_OK;
    }
    // The body goes out with every other method, an empty one included.
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.payload.size()));
    set(CURLOPT_POSTFIELDS, s.payload.data());
    if (s.method != kMethodPost) {
        set(CURLOPT_CUSTOMREQUEST, kMethodNames[static_cast<size_t>(s.method)]);
    }
    return rc == CURLE_OK;
}

CURLcode Perform(CURL* curl, const Setup& setup, const Text& requestHeaders, ByteString& body) {
    // A kept connection that the server has closed meanwhile is no failure:
    // libcurl sends the request again on a new one.
    if (!setup.followByHand) {
        return curl_easy_perform(curl);
    }
    const webkit::CurlHeaderList withoutCredentials =
        webkit::ToCurlHeaderList(requestHeaders, false);
    if (!withoutCredentials) {
        return CURLE_OUT_OF_MEMORY;
    }
    webkit::PlainProxyHops hops;
    hops.firstAddress = setup.address;
    hops.proxy = *setup.proxy;
    hops.method = setup.method;
    hops.maxRedirects = kMaxRedirects;
    hops.headersForFirstServer = setup.headerList;
    hops.headersForOtherServers = withoutCredentials.get();
    hops.body = &body;
    hops.deadline = std::chrono::steady_clock::now() + RequestTimeout();
    return webkit::PerformWithPlainProxy(curl, hops);
}

// Hears that a request is about to go out on a connection made (or kept) for it: from then on
// a time-out is the service's slowness, not the way to it.
int NoteConnected(void* connected, char* /*ip*/, char* /*localIp*/, int /*remotePort*/,
                  int /*localPort*/) {
    *static_cast<bool*>(connected) = true;
    return CURL_PREREQFUNC_OK;
}

// A reply that asks to come back later is noted for the runner to pass on.
void NoteIfRateLimited(CURL* curl, const std::string& host, const ByteString& body) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    std::optional<std::string> retryAfter;
    curl_header* header = nullptr;
    if (curl_easy_header(curl, "Retry-After", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
        retryAfter = header->value;
    }
    if (webkit::IsRateLimitReply(status, retryAfter, body)) {
        webkit::NoteRateLimit(
            {host, retryAfter ? webkit::RetryAfterSeconds(*retryAfter, std::time(nullptr)) : -1});
    }
}

// Tells the caller why, when it asked.
void Note(const WebRequestOptions& options, webkit::RequestFailure failure) {
    if (options.failure != nullptr) {
        *options.failure = failure;
    }
}

}  // namespace

ByteString WebRequest(const Text& url, const WebRequestOptions& options) {
    Note(options, webkit::RequestFailure::kOther);
    // libcurl reads an address up to its first NUL byte: the rest would silently go missing.
    if (url.find('\0') != Text::npos) {
        return {};
    }
    const int32_t method = KnownMethodOrGet(options.method);
    Text requestHeaders = options.headers != nullptr ? *options.headers : Text();
    const Text agent = webkit::UserAgentFrom(requestHeaders);

    // Read once: the handle's connections are kept under this very setting.
    const std::string trustSource = webkit::TrustSource();
    std::optional<webkit::PooledCurl> curl(
        std::in_place, webkit::PoolKey{options.cookies == nullptr, trustSource});
    if (!*curl) {
        return {};
    }

    if (options.addDefaultHeaders) {
        webkit::AddDefaultHeaderLines(requestHeaders, url, method);
    }
    if (options.normalizeHeaders) {
        requestHeaders = NormalizeHeaderNames(requestHeaders);
    }
    if (options.cookies != nullptr) {
        webkit::AddCookieLine(requestHeaders, *options.cookies);
    }
    const webkit::CurlHeaderList headerList = webkit::ToCurlHeaderList(requestHeaders);

    const bool bodyFromBytes = options.bodyBytes != nullptr && !options.bodyBytes->empty();
    Setup setup;
    setup.secure = webkit::IsSecureAddress(url);
    setup.address = TargetAddress(url, setup.secure);
    setup.method = method;
    setup.payload =
        bodyFromBytes ? std::string_view(*options.bodyBytes) : std::string_view(options.body);
    setup.agent = &agent;
    setup.headerList = headerList.get();
    setup.proxy = &options.proxy;
    setup.noRedirect = options.noRedirect;
    setup.useCookieStore = options.cookies == nullptr;
    setup.followByHand = !options.proxy.empty() && !setup.secure && !options.noRedirect;
    setup.collectHeaders = options.replyHeaders != nullptr || options.replyCookies != nullptr ||
                           options.cookies != nullptr;

    ByteString received;
    webkit::ReplyHeaders receivedHeaders;
    if (!headerList || !webkit::UseSharedTrustStore(curl->get(), trustSource) ||
        !Configure(curl->get(), setup, received, receivedHeaders)) {
        return {};
    }

    // A host is never asked more often at once than it allows; a slot that does not come free
    // within the time a request may take fails the request like a time-out.
    // Host and port as libcurl reads the address it connects to: a stand-in on another port
    // is another server.
    const std::string host = webkit::HostKey(setup.address);
    const std::optional<webkit::HostSlot> slot = webkit::HostSlot::Take(
        host, options.hostConnectionLimit, std::chrono::steady_clock::now() + RequestTimeout());
    if (!slot) {
        Note(options, webkit::RequestFailure::kTimedOut);
        return {};
    }

    // From here on the request counts as sent, whatever its outcome.
    if (options.headers != nullptr) {
        *options.headers = requestHeaders;
    }
    if (CarriesBody(method) && options.bodyBytes != nullptr && !bodyFromBytes) {
        *options.bodyBytes = options.body;
    }
    bool connected = false;
    curl_easy_setopt(curl->get(), CURLOPT_PREREQFUNCTION, NoteConnected);
    curl_easy_setopt(curl->get(), CURLOPT_PREREQDATA, &connected);
    const CURLcode outcome = Perform(curl->get(), setup, requestHeaders, received);
    curl_easy_setopt(curl->get(), CURLOPT_PREREQFUNCTION, nullptr);
    Note(options, webkit::FailureOfCurlCode(outcome, connected));
    const bool ok = outcome == CURLE_OK;
    if (ok) {
        NoteIfRateLimited(curl->get(), host, received);
    }
    curl.reset();  // back to the pool, its connection kept for the next request

    // A failed request yields nothing, not even the part of a reply that came.
    if (!ok) {
        received.clear();
    }
    if (!setup.collectHeaders) {
        return received;  // nobody asks for the reply's header block
    }
    const Text replyBlock = !ok                         ? Text()
                            : options.wholeReplyHeaders ? receivedHeaders.WholeBlock()
                                                        : receivedHeaders.Block();
    if (options.replyHeaders != nullptr) {
        *options.replyHeaders = replyBlock;
    }
    if (options.replyCookies == nullptr && (options.cookies == nullptr || !options.mergeCookies)) {
        return received;
    }
    Text newCookies = CookiesFromReply(replyBlock);
    if (options.mergeCookies && options.cookies != nullptr) {
        newCookies = MergeCookies(*options.cookies, newCookies);
    }
    if (options.replyCookies != nullptr) {
        *options.replyCookies = std::move(newCookies);
    }
    return received;
}

ByteString WebRequest(const Text& url, int32_t method, const Text& body, Text* cookies,
                      Text* replyCookies, Text* headers, Text* replyHeaders, bool noRedirect,
                      ByteString* bodyBytes, const Text& proxy, bool mergeCookies,
                      bool addDefaultHeaders, bool normalizeHeaders) {
    return WebRequest(url, WebRequestOptions{.method = PluginMethodOrGet(method),
                                             .body = body,
                                             .cookies = cookies,
                                             .replyCookies = replyCookies,
                                             .headers = headers,
                                             .replyHeaders = replyHeaders,
                                             .noRedirect = noRedirect,
                                             .bodyBytes = bodyBytes,
                                             .proxy = proxy,
                                             .mergeCookies = mergeCookies,
                                             .addDefaultHeaders = addDefaultHeaders,
                                             .normalizeHeaders = normalizeHeaders});
}

}  // namespace brevix
