#pragma once

// Trusted certificates loaded once per setting and handed to every TLS
// handshake. A fresh libcurl handle would otherwise parse the whole CA bundle on
// each call, which costs far more than the handshake itself.
#include <curl/curl.h>

#include <string>

namespace brevix::webkit {

// The trust setting now: the value of BREVIX_CA_BUNDLE, empty for the system's store.
std::string TrustSource();

// Makes `curl` verify servers against the shared store for `source` (a value
// of TrustSource()): that PEM file, or the system's store when it is empty,
// loaded at the first handshake that needs it. `source` must outlive the
// transfer. Verification of chain, host name and dates stays on. False when
// libcurl refused a setting.
[[nodiscard]] bool UseSharedTrustStore(CURL* curl, const std::string& source);

}  // namespace brevix::webkit
