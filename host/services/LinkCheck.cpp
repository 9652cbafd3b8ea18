#include "LinkCheck.h"

#include <set>

#include "HostKey.h"
#include "LinkHop.h"
#include "SameAddress.h"
#include "ServiceCall.h"

namespace brevix {
namespace {

using webkit::HopMethod;
using webkit::HopReply;

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string StatusWord(long status) {
    return "HTTP " + std::to_string(status);
}

// One hop as a browser would ask it, within the rate-limit rules: a host that is waited for
// is waited for first, a reply that asks to come back later is asked again after the wait (as
// often as a service call is), and a server that refuses HEAD is asked with GET. Nothing when
// no reply came or the walk was stopped.
std::optional<HopReply> AskHop(const std::string& address, const LinkWalkContext& context) {
    // The program ending its calls (EndServiceCalls) ends every walk too.
    const std::function<bool()> stopped = [&context] {
        return (context.stopped && context.stopped()) || WaitsStopped();
    };
    const std::string host = webkit::HostKey(address);
    HopMethod method = HopMethod::kHead;
    for (int retry = 0;;) {
        if (!host_waits::WaitForHost(host, context.onWait) || stopped()) {
            return std::nullopt;
        }
        std::optional<HopReply> reply = webkit::AskOneHop(address, method, stopped);
        if (!reply) {
            return std::nullopt;
        }
        if (method == HopMethod::kHead && (reply->status == 405 || reply->status == 501)) {
            method = HopMethod::kGet;
            continue;
        }
        if (!reply->rateLimit) {
            host_waits::NoteAnswered(host);
            return reply;
        }
        host_waits::NoteRateLimited(*reply->rateLimit);
        if (retry++ == kRateLimitRetries) {
            return reply;
        }
    }
}

LinkCheck Unverified(std::string why) {
    return {LinkVerdict::kUnverified, std::move(why)};
}

}  // namespace

LinkCheck VerifyShortLink(std::string_view shortUrl, std::string_view longUrl,
                          const LinkWalkContext& context) {
    std::string address(shortUrl);
    for (int hop = 0;; ++hop) {
        const std::optional<HopReply> reply = AskHop(address, context);
        if (!reply) {
            return Unverified("无应答");
        }
        if (reply->status >= 200 && reply->status < 300) {
            return {LinkVerdict::kThroughPage, {}};
        }
        if (!IsRedirect(reply->status) || reply->location.empty()) {
            return Unverified(StatusWord(reply->status));
        }
        if (webkit::SameAddress(reply->location, longUrl)) {
            return {LinkVerdict::kVerified, {}};
        }
        const bool sameHost = webkit::IsWebAddress(reply->location) &&
                              webkit::HostKey(reply->location) == webkit::HostKey(address);
        if (!sameHost) {
            return {LinkVerdict::kElsewhere, reply->location};
        }
        if (hop + 1 == kVerifySameHostHops) {
            return Unverified("跳转过多");
        }
        address = reply->location;
    }
}

std::string VerdictWord(const LinkCheck& check) {
    switch (check.verdict) {
        case LinkVerdict::kVerified:
            return "已验证";
        case LinkVerdict::kElsewhere:
            return "指向别处";
        case LinkVerdict::kThroughPage:
            return "经过中间页";
        case LinkVerdict::kUnverified:
            break;
    }
    return "无法验证：" + check.detail;
}

std::string ElsewhereText(const LinkCheck& check) {
    return "短网址指向别处：" + check.detail;
}

Expansion ExpandLink(std::string_view shortUrl, const LinkWalkContext& context) {
    Expansion expansion;
    if (!webkit::IsWebAddress(shortUrl) || !webkit::ComparableAddress(shortUrl)) {
        expansion.failure = "网址无效";
        return expansion;
    }
    std::string address(shortUrl);
    std::set<std::string> seen{*webkit::ComparableAddress(address)};
    for (;;) {
        const std::optional<HopReply> reply = AskHop(address, context);
        if (!reply && expansion.hops.empty()) {
            expansion.failure = "无法展开：无应答";
            return expansion;
        }
        if (!reply) {
            // Where the link leads is known, though that server does not answer.
            expansion.hops.push_back({address, 0});
            expansion.final = address;
            return expansion;
        }
        expansion.hops.push_back({address, reply->status});
        if (!IsRedirect(reply->status) || reply->location.empty()) {
            // The first address must lead somewhere; where a later one fails is still where
            // the link leads.
            if (reply->status >= 400 && expansion.hops.size() == 1) {
                expansion.failure = "无法展开：" + StatusWord(reply->status);
            } else {
                expansion.final = address;
            }
            return expansion;
        }
        const std::optional<std::string> next = webkit::IsWebAddress(reply->location)
                                                    ? webkit::ComparableAddress(reply->location)
                                                    : std::nullopt;
        if (!next) {
            expansion.failure = "无法展开：跳转到不支持的地址：" + reply->location;
            return expansion;
        }
        if (!seen.insert(*next).second) {
            expansion.failure = "无法展开：跳转成环：" + reply->location;
            return expansion;
        }
        if (static_cast<int>(expansion.hops.size()) > kExpandMaxHops) {  // one more redirect
            expansion.failure = "无法展开：跳转超过 " + std::to_string(kExpandMaxHops) + " 次";
            return expansion;
        }
        address = reply->location;
    }
}

}  // namespace brevix
