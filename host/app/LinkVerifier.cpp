#include "LinkVerifier.h"

#include <optional>
#include <utility>

#include "LinkCheck.h"
#include "ShorteningSession.h"
#include "Workers.h"

namespace brevix {

LinkVerifier::LinkVerifier() : services_(std::make_shared<ServiceContext>()) {}

LinkVerifier::~LinkVerifier() {
    Stop();
}

bool LinkVerifier::Verify(const std::string& shortUrl, const std::string& longUrl,
                          std::function<void(const std::string& sentence)> said) {
    if (services_->Stopped()) {
        return false;
    }
    return StartWorker([services = services_, shortUrl, longUrl, said = std::move(said)] {
        ShortenJob job;
        job.kind = JobKind::kVerify;
        job.shortUrl = shortUrl;
        job.longUrl = longUrl;
        std::optional<ShortenJob> next = std::move(job);
        std::optional<LinkCheck> check;
        ShorteningSession session(*services, {});
        session.Run([&] { return std::exchange(next, std::nullopt); },
                    [&](const ShortenResult& result) {
                        check = result.check;
                        return true;
                    });
        said(VerdictSentence(check.value_or(LinkCheck{})));
    });
}

void LinkVerifier::Stop() {
    services_->Stop();
}

}  // namespace brevix
