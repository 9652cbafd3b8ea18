#pragma once

// Trusted certificates loaded once per process and handed to every TLS
// handshake. A fresh libcurl handle would otherwise parse the whole CA bundle on
// each call, which costs far more than the handshake itself.
#include <curl/curl.h>

namespace brevix::webkit {

// Makes `curl` verify servers against the shared store: the PEM file named by
// BREVIX_CA_BUNDLE when that is set, else the system's store, loaded at the
// first handshake that needs it. Verification of chain, host name and dates
// stays on. False when libcurl refused a setting.
bool UseSharedTrustStore(CURL* curl);

}  // namespace brevix::webkit
