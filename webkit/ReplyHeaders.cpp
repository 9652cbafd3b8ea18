#include "ReplyHeaders.h"

namespace brevix::webkit {

size_t ReplyHeaders::Collect(char* data, size_t size, size_t count, void* self) {
    static_cast<ReplyHeaders*>(self)->Take(std::string(data, size * count));
    return size * count;
}

void ReplyHeaders::Take(std::string line) {
    // Each reply (a redirect, an interim 100, the final one) starts anew.
    if (line.rfind("HTTP/", 0) == 0) {
        block_.clear();
        complete_ = false;
        overflow_ = false;
    }
    if (complete_) {
        return;  // trailers after a chunked body are no part of the block
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.empty()) {
        complete_ = true;
        return;
    }
    if (overflow_ || block_.size() + line.size() + 2 > kMaxWholeBytes) {
        overflow_ = true;
        return;
    }
    block_ += line;
    block_ += "\r\n";
}

Text ReplyHeaders::Block() const {
    return block_.size() < kBufferSize && !overflow_ ? block_ : Text();
}

Text ReplyHeaders::WholeBlock() const {
    return overflow_ ? Text() : block_;
}

}  // namespace brevix::webkit
