#include "CurlPool.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace brevix::webkit {
namespace {

// More handles than this are only kept while in use; one per worker is plenty.
constexpr size_t kMaxIdleHandles = 8;

struct IdleHandle {
    PoolKey key;
    CurlEasy curl;
};

class Pool {
  public:
    CurlEasy Take(const PoolKey& key) {
        std::vector<IdleHandle> stale;
        {
            std::lock_guard lock(mutex_);
            // Handles verified under another trust setting are of no more use.
            auto firstStale = std::partition(idle_.begin(), idle_.end(), [&](const IdleHandle& h) {
                return h.key.trustSource == key.trustSource;
            });
            stale.assign(std::make_move_iterator(firstStale), std::make_move_iterator(idle_.end()));
            idle_.erase(firstStale, idle_.end());
            // The most recently returned first: its connections are the freshest.
            for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
                if (it->key == key) {
                    CurlEasy curl = std::move(it->curl);
                    idle_.erase(std::next(it).base());
                    return curl;
                }
            }
        }
        return NewCurlEasy();  // the stale handles close outside the lock
    }

    void Give(PoolKey key, CurlEasy curl) {
        // libcurl 7.88 loses the list of cookie files in a reset; emptied first, it
        // is freed. With the process-wide store attached, its cookies stay.
        curl_easy_setopt(curl.get(), CURLOPT_COOKIEFILE, nullptr);
        curl_easy_reset(curl.get());
        CurlEasy dropped;  // closed outside the lock
        std::lock_guard lock(mutex_);
        if (idle_.size() == kMaxIdleHandles) {
            dropped = std::move(idle_.front().curl);  // the oldest goes
            idle_.erase(idle_.begin());
        }
        idle_.push_back({std::move(key), std::move(curl)});
    }

  private:
    std::mutex mutex_;
    std::vector<IdleHandle> idle_;
};

Pool& ThePool() {
    // Never destroyed: a worker thread may still be inside a request at exit.
    static Pool* const pool = new Pool();
    return *pool;
}

}  // namespace

PooledCurl::PooledCurl(PoolKey key) : key_(std::move(key)), curl_(ThePool().Take(key_)) {}

PooledCurl::~PooledCurl() {
    if (curl_) {
        ThePool().Give(std::move(key_), std::move(curl_));
    }
}

}  // namespace brevix::webkit
