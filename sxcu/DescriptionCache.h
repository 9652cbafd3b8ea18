#pragma once

// Descriptions kept as read, so that a process shortening many addresses through one file reads
// and parses it once while the file stays unchanged. A file counts as unchanged while its
// identity, size and times are the same; one written so recently that a further write could
// keep its time is read again on every call until that time lies a while back.
#include <memory>

#include "DescriptionFile.h"
#include "Text.h"

namespace brevix::sxcu {

// The description at `path` (GBK), as ReadDescription would read it now. Thread-safe.
std::shared_ptr<const Outcome<Description>> ReadDescriptionKept(const Text& path);

}  // namespace brevix::sxcu
