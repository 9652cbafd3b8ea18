#include "TrustStore.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace brevix::webkit {
namespace {

void FreeStore(X509_STORE* store) {
    X509_STORE_free(store);
}

// Another reference to `store`, released by the returned owner.
std::shared_ptr<X509_STORE> ShareStore(X509_STORE* store) {
    if (store == nullptr || X509_STORE_up_ref(store) != 1) {
        return nullptr;
    }
    return std::shared_ptr<X509_STORE>(store, FreeStore);
}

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
    // The store for the current setting, loading it when the setting changed.
    std::shared_ptr<X509_STORE> Current(CURL* curl) {
        const char* bundle = std::getenv("BREVIX_CA_BUNDLE");
        std::string source = bundle != nullptr && *bundle != '\0' ? bundle : std::string();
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
            FreeStore(store_);
            store_ = loaded;
            source_ = std::move(source);
        }
        return ShareStore(store_);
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

CURLcode InstallStore(CURL*, void* sslContext, void* store) {
    auto* shared = static_cast<X509_STORE*>(store);
    // SSL_CTX_set_cert_store takes over one reference.
    if (X509_STORE_up_ref(shared) != 1) {
        return CURLE_SSL_CERTPROBLEM;
    }
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), shared);
    return CURLE_OK;
}

}  // namespace

std::shared_ptr<void> UseSharedTrustStore(CURL* curl) {
    std::shared_ptr<X509_STORE> store = Cache().Current(curl);
    if (store == nullptr) {
        return nullptr;
    }
    // libcurl reads no CA file or folder itself; the callback hands it the store.
    const bool ok = curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr) == CURLE_OK &&
                    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
                    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L) == CURLE_OK &&
                    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, InstallStore) == CURLE_OK &&
                    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, store.get()) == CURLE_OK;
    if (!ok) {
        return nullptr;
    }
    return store;
}

}  // namespace brevix::webkit
