#pragma once

// Where a short address leads: verifying one against the address it was made for, and
// expanding one to the end of its chain of redirects. Each hop is one request of its own
// (webkit/LinkHop.h) under its host's connection limit and rate-limit waits, as service calls
// are; no cookie, key or header of any service is sent.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HostWaits.h"
#include "ServiceContext.h"

namespace brevix {

// What one walk may be told and asked while it runs.
struct LinkWalkContext {
    WaitObserver onWait;            // a rate-limit wait holds the walk up
    std::function<bool()> stopped;  // true: give up at once
};

enum class LinkVerdict {
    kVerified,     // the short address redirects to the long one
    kElsewhere,    // it leads to another address: a wrong link
    kInvalid,      // it does not exist (404, 410) or redirects nowhere: a dead link
    kThroughPage,  // it answers with a page of its own before any redirect
    kUnverified,   // no answer that tells (no reply, a server error, too many hops)
};

struct LinkCheck {
    LinkVerdict verdict = LinkVerdict::kUnverified;
    // Where it leads (kElsewhere), why it is dead (kInvalid) or why it could not be told
    // (kUnverified); else empty.
    std::string detail;
};

// A wrong or dead link: no short address to hand out.
bool IsFailedLink(const LinkCheck& check);

// Same-host hops (such as http to https) followed before the short address counts as leading
// nowhere that can be told.
inline constexpr int kVerifySameHostHops = 5;

// Asks `shortUrl` where it leads and compares that with `longUrl` (SameAddress), under the
// waits of `services`; its stop ends the walk.
LinkCheck VerifyShortLink(ServiceContext& services, std::string_view shortUrl,
                          std::string_view longUrl, const LinkWalkContext& context);

// The verdict as a short word for a column and the history: "已验证", "经过中间页",
// "无法验证：WHY", "指向别处", "无效".
std::string VerdictWord(const LinkCheck& check);
// The message of a failed link, shown in place of the short address:
// "短网址指向别处：WHERE", "短网址无效：WHY".
std::string FailedLinkText(const LinkCheck& check);
// The verdict as a sentence for the status line: a failed link's message, else its word.
std::string VerdictSentence(const LinkCheck& check);

inline constexpr int kExpandMaxHops = 10;

struct LinkHopStep {
    std::string address;  // the address asked
    long status = 0;      // its reply's status; 0: it gave none
};

struct Expansion {
    std::vector<LinkHopStep> hops;  // every address asked, in order
    std::string final;              // where the chain ends; empty on failure
    std::string failure;            // why it could not be followed; empty on success
    bool ok() const { return failure.empty(); }
};

// Follows `shortUrl` hop by hop as a browser does (GET, a capped body), only http and
// https, at most kExpandMaxHops redirects; a loop is said as a loop.
Expansion ExpandLink(ServiceContext& services, std::string_view shortUrl,
                     const LinkWalkContext& context);

}  // namespace brevix
