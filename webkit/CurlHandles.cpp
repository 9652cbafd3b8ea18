#include "CurlHandles.h"

#include <fcntl.h>

#include <array>
#include <mutex>

namespace brevix::webkit {
namespace {

bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

class CookieShare {
  public:
    CookieShare() : share_(curl_share_init()) {
        if (share_ == nullptr) {
            return;
        }
        const bool ok =
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieShare::Lock) == CURLSHE_OK &&
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieShare::Unlock) == CURLSHE_OK &&
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) == CURLSHE_OK;
        if (!ok) {
            curl_share_cleanup(share_);
            share_ = nullptr;
        }
    }
    CURLSH* Get() const { return share_; }

  private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CookieShare*>(self)->MutexFor(data).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CookieShare*>(self)->MutexFor(data).unlock();
    }
    std::mutex& MutexFor(curl_lock_data data) {
        const auto index = static_cast<size_t>(data);
        return mutexes_[index < mutexes_.size() ? index : 0];
    }

    CURLSH* share_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

}  // namespace

CurlEasy NewCurlEasy() {
    if (!CurlReady()) {
        return nullptr;
    }
    return CurlEasy(curl_easy_init());
}

CURLSH* SharedCookieStore() {
    if (!CurlReady()) {
        return nullptr;
    }
    // Never destroyed: a worker thread may still be inside a request while the
    // program exits, and the share must outlive every handle that uses it.
    static const CookieShare* const share = new CookieShare();
    return share->Get();
}

int CloseOnExec(void*, curl_socket_t socket, curlsocktype) {
    const int flags = fcntl(socket, F_GETFD);
    if (flags != -1) {
        fcntl(socket, F_SETFD, flags | FD_CLOEXEC);
    }
    return CURL_SOCKOPT_OK;
}

}  // namespace brevix::webkit
