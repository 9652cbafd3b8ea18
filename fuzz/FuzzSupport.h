#pragma once

// What every fuzz target shares, under libFuzzer and in the replay program alike: the entry
// point, a check that stops the run when a rule breaks (so that the fuzzer keeps the input),
// the input cut into parts, and a scratch folder for readers that take a file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Stops the program, naming the rule, when `condition` does not hold.
#define BREVIX_FUZZ_CHECK(condition) \
    ::brevix::fuzz::Check((condition), #condition, __FILE__, __LINE__)

namespace brevix::fuzz {

void Check(bool holds, const char* rule, const char* file, int line);

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return size == 0 ? std::string_view()
                     : std::string_view(reinterpret_cast<const char*>(data), size);
}

// `count` parts: each but the last ends at the next NUL byte; the last is the rest of the input
// and may hold NUL bytes itself. Parts the input runs short of are empty. Seeds stay readable
// this way: `printf 'a\0b\0rest'`.
std::vector<std::string_view> Parts(std::string_view input, size_t count);

// A folder of the process's own under $TMPDIR (else /dev/shm, else /tmp), made on first use and
// removed when the process ends.
const std::string& ScratchFolder();

// Replaces the file at `path` with `bytes`; false when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace brevix::fuzz
