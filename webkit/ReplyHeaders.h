#pragma once

// Collects the raw header block of the final reply as libcurl delivers it.
#include <cstddef>
#include <string>

#include "Text.h"

namespace brevix::webkit {

class ReplyHeaders {
  public:
    // The reply header block is read into a buffer of this size, its
    // terminating zero included; a longer block is not delivered at all.
    static constexpr size_t kBufferSize = 5000;

    // libcurl's header callback; `self` is a ReplyHeaders.
    static size_t Collect(char* data, size_t size, size_t count, void* self);

    // Status line and header lines of the last reply, each ended by CR LF;
    // empty when none came or the block does not fit the buffer.
    Text Block() const;

    // The same block whatever its size up to `kMaxWholeBytes`; empty beyond that.
    static constexpr size_t kMaxWholeBytes = size_t{8} << 20;
    Text WholeBlock() const;

  private:
    void Take(std::string line);

    std::string block_;
    bool complete_ = false;
    bool overflow_ = false;
};

}  // namespace brevix::webkit
