#include "JobWindow.h"

#include <algorithm>
#include <utility>

namespace brevix::cli {

JobWindow::JobWindow(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

bool JobWindow::Push(Job job) {
    std::unique_lock lock(guard_);
    changed_.wait(lock, [this] { return stopped_ || slots_.size() < capacity_; });
    if (stopped_) {
        return false;
    }
    slots_.push_back({std::move(job), std::nullopt});
    ++counts_.known;
    changed_.notify_all();
    return true;
}

void JobWindow::CloseInput() {
    const std::lock_guard lock(guard_);
    counts_.inputClosed = true;
    changed_.notify_all();
}

std::optional<JobWindow::Ticket> JobWindow::Take() {
    std::unique_lock lock(guard_);
    const auto untaken = [this] { return nextToTake_ < firstNumber_ + slots_.size(); };
    changed_.wait(lock, [&] { return stopped_ || untaken() || counts_.inputClosed; });
    if (stopped_ || !untaken()) {
        return std::nullopt;
    }
    const size_t number = nextToTake_++;
    ++underWay_;
    return Ticket{number, slots_[number - firstNumber_].job};
}

void JobWindow::Finish(size_t number, ServiceAnswer answer) {
    const std::lock_guard lock(guard_);
    --underWay_;
    changed_.notify_all();
    if (stopped_) {
        return;
    }
    ++counts_.answered;
    if (!answer.shortened) {
        ++counts_.failed;
    }
    // A taken job is held until it is answered and handed out: its slot is there.
    slots_[number - firstNumber_].answer = std::move(answer);
}

JobWindow::Next JobWindow::NextInOrder(std::chrono::milliseconds wait, AnsweredJob& out) {
    std::unique_lock lock(guard_);
    const auto ready = [this] { return !slots_.empty() && slots_.front().answer.has_value(); };
    const auto over = [this] { return stopped_ || (counts_.inputClosed && slots_.empty()); };
    changed_.wait_for(lock, wait, [&] { return ready() || over(); });
    if (ready()) {
        out = {std::move(slots_.front().job), std::move(*slots_.front().answer)};
        slots_.pop_front();
        ++firstNumber_;
        changed_.notify_all();
        return Next::Ready;
    }
    return over() ? Next::Over : Next::Pending;
}

void JobWindow::Stop() {
    const std::lock_guard lock(guard_);
    stopped_ = true;
    changed_.notify_all();
}

bool JobWindow::Stopped() const {
    const std::lock_guard lock(guard_);
    return stopped_;
}

size_t JobWindow::CallsUnderWay() const {
    const std::lock_guard lock(guard_);
    return underWay_;
}

void JobWindow::WaitForNoCalls(std::chrono::milliseconds wait) {
    std::unique_lock lock(guard_);
    changed_.wait_for(lock, wait, [this] { return underWay_ == 0; });
}

JobWindow::Counts JobWindow::CountsNow() const {
    const std::lock_guard lock(guard_);
    return counts_;
}

}  // namespace brevix::cli
