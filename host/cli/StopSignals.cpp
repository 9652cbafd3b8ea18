#include "StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace brevix::cli {
namespace {

// The pipe's writing end for the handler; -1 while no object watches.
std::atomic<int> signalPipe{-1};

// Byte 0 tells the thread to end; a signal is sent as its number.
constexpr unsigned char kEndWatching = 0;

extern "C" void NoteSignal(int number) {
    const int savedErrno = errno;
    const int fd = signalPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // Non-blocking: a full pipe already holds a signal to act on.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return;  // the signals keep ending the program, as they do without this object
    }
    read_.Reset(ends[0]);
    write_.Reset(ends[1]);
    fcntl(write_.get(), F_SETFL, O_NONBLOCK);
    signalPipe.store(write_.get());
    thread_ = std::thread([this] { Watch(); });

    struct sigaction noting {};
    noting.sa_handler = NoteSignal;
    sigemptyset(&noting.sa_mask);
    // Reads and writes elsewhere go on as if nothing happened; the thread acts.
    noting.sa_flags = SA_RESTART;
    sigaction(SIGINT, &noting, &oldInterrupt_);
    sigaction(SIGTERM, &noting, &oldTerminate_);
}

StopSignals::~StopSignals() {
    if (!thread_.joinable()) {
        return;
    }
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGTERM, &oldTerminate_, nullptr);
    signalPipe.store(-1);
    const unsigned char end = kEndWatching;
    // The thread drains the pipe until this byte, so a full one empties soon.
    while (write(write_.get(), &end, 1) < 0 && errno == EAGAIN) {
        usleep(1000);
    }
    thread_.join();
}

void StopSignals::Watch() {
    for (;;) {
        unsigned char byte = kEndWatching;
        const ssize_t got = read(read_.get(), &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || byte == kEndWatching) {
            return;
        }
        int none = 0;
        // The first signal stops the work; later ones have nothing more to stop.
        if (caught_.compare_exchange_strong(none, byte)) {
            stop_();
        }
    }
}

}  // namespace brevix::cli
