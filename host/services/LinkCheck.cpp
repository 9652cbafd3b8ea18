#include "LinkCheck.h"

#include <set>

#include "HostKey.h"
#include "LinkHop.h"
#include "SameAddress.h"
#include "ServiceCall.h"

namespace brevix {
namespace {

using webkit::HopReply;

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string StatusWord(long status) {
    return "HTTP " + std::to_string(status);
}

// One hop within the rate-limit rules: a host that is waited for is waited for first, and a
// reply that asks to come back later is asked again after the wait (as often as a service
// call is). A stopped walk gets no reply.
HopReply AskHop(ServiceContext& services, const std::string& address,
                const LinkWalkContext& context) {
    WaitBoard& waits = services.Waits();
    // The context's stop ends every walk on it too.
    const std::function<bool()> stopped = [&context, &waits] {
        return (context.stopped && context.stopped()) || waits.Stopped();
    };
    const std::string host = webkit::HostKey(address);
    for (int retry = 0;;) {
        if (!waits.WaitForHost(host, context.onWait) || stopped()) {
            HopReply none;
            none.failure = webkit::kNoAnswer;
            return none;
        }
        HopReply reply = webkit::AskOneHop(address, stopped);
        if (!reply.answered()) {
            return reply;
        }
        if (!reply.rateLimit) {
            waits.NoteAnswered(host);
            return reply;
        }
        waits.NoteRateLimited(*reply.rateLimit);
        if (retry++ == kRateLimitRetries) {
            return reply;
        }
    }
}

LinkCheck Unverified(std::string why) {
    return {LinkVerdict::kUnverified, std::move(why)};
}

LinkCheck Invalid(std::string why) {
    return {LinkVerdict::kInvalid, std::move(why)};
}

bool IsGone(long status) {
    return status == 404 || status == 410;
}

constexpr const char* kNoTarget = "跳转没有目标";

}  // namespace

bool IsFailedLink(const LinkCheck& check) {
    return check.verdict == LinkVerdict::kElsewhere || check.verdict == LinkVerdict::kInvalid;
}

LinkCheck VerifyShortLink(ServiceContext& services, std::string_view shortUrl,
                          std::string_view longUrl, const LinkWalkContext& context) {
    const ServiceContext::CallUnderWay underWay(services);
    std::string address(shortUrl);
    for (int hop = 0;; ++hop) {
        const HopReply reply = AskHop(services, address, context);
        if (!reply.answered()) {
            return Unverified(reply.failure);
        }
        if (reply.status >= 200 && reply.status < 300) {
            // A page of the short address's own host reached by its redirects (a service's
            // home page for a keyword it no longer has) is not the long address.
            return hop == 0 ? LinkCheck{LinkVerdict::kThroughPage, {}}
                            : LinkCheck{LinkVerdict::kElsewhere, address};
        }
        if (IsGone(reply.status)) {
            return Invalid(StatusWord(reply.status));
        }
        if (!IsRedirect(reply.status)) {
            return Unverified(StatusWord(reply.status));
        }
        if (!reply.location) {
            return Invalid(kNoTarget);
        }
        if (webkit::SameAddress(*reply.location, longUrl)) {
            return {LinkVerdict::kVerified, {}};
        }
        const bool sameHost = webkit::IsWebAddress(*reply.location) &&
                              webkit::HostKey(*reply.location) == webkit::HostKey(address);
        if (!sameHost) {
            return {LinkVerdict::kElsewhere, *reply.location};
        }
        if (hop + 1 == kVerifySameHostHops) {
            return Unverified("跳转过多");
        }
        address = *reply.location;
    }
}

std::string VerdictWord(const LinkCheck& check) {
    switch (check.verdict) {
        case LinkVerdict::kVerified:
            return "已验证";
        case LinkVerdict::kElsewhere:
            return "指向别处";
        case LinkVerdict::kInvalid:
            return "无效";
        case LinkVerdict::kThroughPage:
            return "经过中间页";
        case LinkVerdict::kUnverified:
            break;
    }
    return "无法验证：" + check.detail;
}

std::string FailedLinkText(const LinkCheck& check) {
    return (check.verdict == LinkVerdict::kInvalid ? "短网址无效：" : "短网址指向别处：") +
           check.detail;
}

std::string VerdictSentence(const LinkCheck& check) {
    return IsFailedLink(check) ? FailedLinkText(check) : VerdictWord(check);
}

Expansion ExpandLink(ServiceContext& services, std::string_view shortUrl,
                     const LinkWalkContext& context) {
    const ServiceContext::CallUnderWay underWay(services);
    Expansion expansion;
    if (!webkit::IsWebAddress(shortUrl) || !webkit::ComparableAddress(shortUrl)) {
        expansion.failure = "网址无效";
        return expansion;
    }
    std::string address(shortUrl);
    std::set<std::string> seen{*webkit::ComparableAddress(address)};
    for (;;) {
        const HopReply reply = AskHop(services, address, context);
        const bool first = expansion.hops.empty();
        if (!reply.answered()) {
            // A redirect that cannot be read leads nowhere known; a server that does not
            // answer past the first hop is still where the link leads.
            if (reply.failure == webkit::kHeaderTooLarge && (first || IsRedirect(reply.status))) {
                expansion.hops.push_back({address, reply.status});
                expansion.failure = "无法展开：" + reply.failure;
            } else if (first) {
                expansion.failure = "无法展开：" + reply.failure;
            } else {
                expansion.hops.push_back({address, reply.status});
                expansion.final = address;
            }
            return expansion;
        }
        expansion.hops.push_back({address, reply.status});
        if (!IsRedirect(reply.status) || (!reply.location && !first)) {
            // The first address must lead somewhere; where a later one fails is still where
            // the link leads.
            if (reply.status >= 400 && first) {
                expansion.failure = "无法展开：" + StatusWord(reply.status);
            } else {
                expansion.final = address;
            }
            return expansion;
        }
        if (!reply.location) {
            expansion.failure = std::string("无法展开：") + kNoTarget;
            return expansion;
        }
        const std::string& location = *reply.location;
        const std::optional<std::string> next =
            webkit::IsWebAddress(location) ? webkit::ComparableAddress(location) : std::nullopt;
        if (!next) {
            expansion.failure = "无法展开：跳转到不支持的地址：" + location;
            return expansion;
        }
        if (!seen.insert(*next).second) {
            expansion.failure = "无法展开：跳转成环：" + location;
            return expansion;
        }
        if (static_cast<int>(expansion.hops.size()) > kExpandMaxHops) {  // one more redirect
            expansion.failure = "无法展开：跳转超过 " + std::to_string(kExpandMaxHops) + " 次";
            return expansion;
        }
        address = location;
    }
}

}  // namespace brevix
