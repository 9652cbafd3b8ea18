#include "TrustStore.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace brevix::webkit {
namespace {

// Reads the certificates libcurl would read on its own for a fresh handle.
X509_STORE* LoadStore(const std::string& caFile, const std::string& caPath) {
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) {
        return nullptr;
    }
    // A file that cannot be read leaves the store empty: nothing is trusted.
    if (!caFile.empty()) {
        X509_STORE_load_file(store, caFile.c_str());
    }
    // A hashed folder is looked up on demand, not read here.
    if (!caPath.empty()) {
        X509_STORE_load_path(store, caPath.c_str());
    }
    // libcurl sets this on the stores it builds itself; keep the same rules.
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

class TrustCache {
  public:
    // A new reference to the store for `source`, loading it when the setting
    // changed; null when no store could be made.
    X509_STORE* Acquire(CURL* curl, const std::string& source) {
        std::lock_guard lock(mutex_);
        if (store_ == nullptr || source != source_) {
            std::string caFile = source;
            std::string caPath;
            if (source.empty()) {
                caFile = DefaultLocation(curl, CURLINFO_CAINFO);
                caPath = DefaultLocation(curl, CURLINFO_CAPATH);
            }
            X509_STORE* loaded = LoadStore(caFile, caPath);
            if (loaded == nullptr) {
                return nullptr;
            }
            X509_STORE_free(store_);  // handshakes under way hold references of their own
            store_ = loaded;
            source_ = source;
        }
        return X509_STORE_up_ref(store_) == 1 ? store_ : nullptr;
    }

  private:
    static std::string DefaultLocation(CURL* curl, CURLINFO what) {
        char* value = nullptr;
        if (curl_easy_getinfo(curl, what, &value) != CURLE_OK || value == nullptr) {
            return {};
        }
        return value;
    }

    std::mutex mutex_;
    std::string source_;
    X509_STORE* store_ = nullptr;
};

TrustCache& Cache() {
    // Never destroyed: handshakes on worker threads may still run at exit.
    static TrustCache* const cache = new TrustCache();
    return *cache;
}

// Runs when a handshake is about to start, so plain-http calls load no store.
// The setting comes from the request, not from the environment now: the pool
// keeps a handle's connections only for the setting they were verified under.
CURLcode InstallStore(CURL* curl, void* sslContext, void* source) {
    X509_STORE* store = Cache().Acquire(curl, *static_cast<const std::string*>(source));
    if (store == nullptr) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    // The context takes over this reference and drops its own empty store.
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return CURLE_OK;
}

}  // namespace

std::string TrustSource() {
    const char* bundle = std::getenv("BREVIX_CA_BUNDLE");
    return bundle != nullptr ? bundle : "";
}

bool UseSharedTrustStore(CURL* curl, const std::string& source) {
    // libcurl reads no CA file or folder itself; the callback hands it the store.
    return curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, InstallStore) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &source) == CURLE_OK;
}

}  // namespace brevix::webkit
