#pragma once

// "验证短网址" of the result list and the history: one short address asked where it leads,
// through a session on a context of the verifier's own, on a worker, so that the window stays
// usable and closing it ends the request (Stop).
#include <functional>
#include <memory>
#include <string>

#include "ServiceContext.h"

namespace brevix {

class LinkVerifier {
  public:
    LinkVerifier();
    // Stops: see Stop.
    ~LinkVerifier();
    LinkVerifier(const LinkVerifier&) = delete;
    LinkVerifier& operator=(const LinkVerifier&) = delete;

    // Asks `shortUrl` whether it leads to `longUrl` (both UTF-8) on a worker, which then hands
    // the verdict's sentence (VerdictSentence) to `said`. False, and nothing asked, when no
    // worker could be started or the verifier was stopped.
    bool Verify(const std::string& shortUrl, const std::string& longUrl,
                std::function<void(const std::string& sentence)> said);

    // Ends the checks under way at once and starts none any more; returns once their requests
    // have ended (their `said` may still follow, with a verdict that says so).
    void Stop();

  private:
    // Shared with the workers, which may outlive the verifier by the time a verdict takes.
    const std::shared_ptr<ServiceContext> services_;
};

}  // namespace brevix
