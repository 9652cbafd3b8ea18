#pragma once

// A TCP relay on 127.0.0.1 that holds every piece of data for a fixed time in
// each direction before passing it on, so a loopback server looks as far away
// as a real one. It relays bytes only: TLS goes through it end to end.
#include <chrono>
#include <cstdint>
#include <memory>

namespace brevix::bench {

class DelayingProxy {
  public:
    // Relays connections to 127.0.0.1:`targetPort`, adding `oneWay` each way
    // (twice that to every round trip).
    DelayingProxy(uint16_t targetPort, std::chrono::milliseconds oneWay);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;

    // 0 when the proxy could not start.
    uint16_t Port() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace brevix::bench
