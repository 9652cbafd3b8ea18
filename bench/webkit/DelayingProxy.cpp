#include "DelayingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brevix::bench {
namespace {

using Clock = std::chrono::steady_clock;

int ConnectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void NoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One direction of one connection: a reader stamps what arrives, a writer sends
// each piece once its time has come. An empty piece marks the end of the stream.
class DelayedPipe {
  public:
    DelayedPipe(int from, int to, std::chrono::milliseconds delay)
        : from_(from), to_(to), delay_(delay) {
        reader_ = std::thread([this] { Read(); });
        writer_ = std::thread([this] { Write(); });
    }
    ~DelayedPipe() {
        reader_.join();
        writer_.join();
    }
    DelayedPipe(const DelayedPipe&) = delete;
    DelayedPipe& operator=(const DelayedPipe&) = delete;

    // Both threads are done (the writer ends only after the reader's end mark).
    bool Finished() const { return finished_; }

  private:
    void Read() {
        char buffer[16384];
        for (;;) {
            const ssize_t n = recv(from_, buffer, sizeof buffer, 0);
            Push(n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string());
            if (n <= 0) {
                return;
            }
        }
    }
    void Push(std::string piece) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({Clock::now() + delay_, std::move(piece)});
        }
        ready_.notify_one();
    }
    void Write() {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty(); });
                piece = std::move(queue_.front());
                queue_.pop_front();
            }
            std::this_thread::sleep_until(piece.due);
            if (piece.data.empty()) {
                shutdown(to_, SHUT_WR);
                finished_ = true;
                return;
            }
            std::string_view rest = piece.data;
            while (!rest.empty()) {
                const ssize_t n = send(to_, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (n <= 0) {
                    shutdown(from_, SHUT_RD);  // the reader stops and ends the queue
                    break;
                }
                rest.remove_prefix(static_cast<size_t>(n));
            }
        }
    }

    struct Piece {
        Clock::time_point due;
        std::string data;
    };
    int from_;
    int to_;
    std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Piece> queue_;
    std::atomic<bool> finished_{false};
    std::thread reader_;
    std::thread writer_;
};

// A client connection and its connection to the target, relayed both ways.
class Relay {
  public:
    Relay(int client, int target, std::chrono::milliseconds delay)
        : client_(client),
          target_(target),
          up_(std::make_unique<DelayedPipe>(client, target, delay)),
          down_(std::make_unique<DelayedPipe>(target, client, delay)) {}
    ~Relay() {
        Stop();
        up_.reset();
        down_.reset();
        close(client_);
        close(target_);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool Finished() const { return up_->Finished() && down_->Finished(); }

    void Stop() {
        shutdown(client_, SHUT_RDWR);
        shutdown(target_, SHUT_RDWR);
    }

  private:
    int client_;
    int target_;
    std::unique_ptr<DelayedPipe> up_;
    std::unique_ptr<DelayedPipe> down_;
};

}  // namespace

struct DelayingProxy::State {
    uint16_t targetPort = 0;
    std::chrono::milliseconds delay{0};
    int listenFd = -1;
    uint16_t port = 0;
    std::thread acceptor;
    std::mutex mutex;
    std::vector<std::unique_ptr<Relay>> relays;
    bool stopping = false;

    void Accept() {
        for (;;) {
            const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
                continue;
            }
            const int target = ConnectTo(targetPort);
            if (target < 0) {
                close(client);
                continue;
            }
            NoDelay(client);
            NoDelay(target);
            std::lock_guard lock(mutex);
            // Relays whose connections have ended go, so a long run keeps no dead threads.
            std::erase_if(relays, [](const std::unique_ptr<Relay>& r) { return r->Finished(); });
            relays.push_back(std::make_unique<Relay>(client, target, delay));
        }
    }
};

DelayingProxy::DelayingProxy(uint16_t targetPort, std::chrono::milliseconds oneWay)
    : state_(std::make_unique<State>()) {
    state_->targetPort = targetPort;
    state_->delay = oneWay;
    state_->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (state_->listenFd < 0 ||
        bind(state_->listenFd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(state_->listenFd, 64) != 0 ||
        getsockname(state_->listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return;
    }
    state_->port = ntohs(address.sin_port);
    state_->acceptor = std::thread([state = state_.get()] { state->Accept(); });
}

DelayingProxy::~DelayingProxy() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    if (state_->listenFd >= 0) {
        shutdown(state_->listenFd, SHUT_RDWR);
    }
    if (state_->acceptor.joinable()) {
        state_->acceptor.join();
    }
    if (state_->listenFd >= 0) {
        close(state_->listenFd);
    }
    for (auto& relay : state_->relays) {
        relay->Stop();
    }
    state_->relays.clear();
}

uint16_t DelayingProxy::Port() const {
    return state_->port;
}

}  // namespace brevix::bench
