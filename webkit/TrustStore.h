#pragma once

// Trusted certificates loaded once per process and handed to every TLS
// handshake. A fresh libcurl handle would otherwise parse the whole CA bundle on
// each call, which costs far more than the handshake itself.
#include <curl/curl.h>

#include <memory>

namespace brevix::webkit {

// Makes `curl` verify servers against the shared store: the PEM file named by
// BREVIX_CA_BUNDLE when that is set, else the system's store. Verification of
// chain, host name and dates stays on. The returned token keeps the store alive
// for the handshake and must outlive curl_easy_perform; null on failure.
std::shared_ptr<void> UseSharedTrustStore(CURL* curl);

}  // namespace brevix::webkit
