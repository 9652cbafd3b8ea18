/*
 * Compares what an ELF file's headers promise with the size the file really has, before the loader
 * maps it. The checks build on each other: file type, then magic and word size, then the program
 * header table, and last each segment. A returned text is a reason to refuse the file; no value
 * means no objection was found or the file is not for this check to judge.
 */
#include "ElfImageCheck.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "UniqueFd.h"

namespace brevix {
namespace {

bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    // A short read counts as failure, so callers never look at a half-filled buffer.
    return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// offset + length <= fileSize, without overflow.
bool Inside(uint64_t offset, uint64_t length, uint64_t fileSize) {
    // The first test keeps the subtraction from wrapping. With offset 100, length 2^64 - 50 and
    // size 200, a plain sum would wrap to 50 and pass; here the length is compared with 100 and
    // refused.
    return offset <= fileSize && length <= fileSize - offset;
}

}  // namespace

std::optional<std::string> FindElfTruncation(const std::string& fsPath) {
    // Without O_NONBLOCK, opening a FIFO alone would wait for a writer; dlopen would then wait
    // for ever on what is no library.
    const UniqueFd file(open(fsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        return fsPath + ": not a regular file";
    }
    const auto fileSize = static_cast<uint64_t>(info.st_size);

    ElfW(Ehdr) header{};
    if (!ReadAt(file.get(), &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) {
        return std::nullopt;
    }
    // The table is read as an array of ElfW(Phdr), so a different entry size would misplace every
    // entry after the first.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) ||
        !Inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), fileSize)) {
        return fsPath + ": the ELF program headers lie outside the file";
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!segments.empty() && !ReadAt(file.get(), segments.data(),
                                     segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
        return fsPath + ": the ELF program headers cannot be read";
    }
    for (const ElfW(Phdr) & segment : segments) {
        // `p_filesz` counts, not `p_memsz`: the part of a segment beyond its file bytes is
        // zero-filled memory and needs nothing from the file.
        if (!Inside(segment.p_offset, segment.p_filesz, fileSize)) {
            return fsPath + ": the file is truncated (a segment ends beyond it)";
        }
    }
    return std::nullopt;
}

}  // namespace brevix
