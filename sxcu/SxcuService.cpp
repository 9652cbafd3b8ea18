#include "SxcuService.h"

namespace brevix::sxcu {

// Placeholder until the engine lands: every description reads as invalid.
DescriptionScan ScanDescription(const Text&) {
    return {};
}

ShortenOutcome ShortenWithDescription(const Text&, const Text&) {
    return {};
}

}  // namespace brevix::sxcu
