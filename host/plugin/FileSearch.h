#pragma once

// Listing the files of one folder that match a wildcard pattern, and the hook through which
// the window keeps handling its events while a long search runs on its thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Text.h"

namespace brevix {

// Rebuilds `result` with the entries of `folder` whose names match `pattern` ("*" for any run
// of characters, "?" for one; letter case is ignored, so "A.DLL" is found as well as "a.dll").
// Entries that are folders, or links to folders, are skipped; hidden files are listed. The
// order is the one Windows' directory search delivers on NTFS, not the hash order of Linux
// file systems: ByFileName below. With `withPath` each text is the folder prefix (`folder` with one
// "/" after it; an empty folder becomes "/") followed by the name, otherwise the bare name.
// Folder, pattern and names are GBK texts. A name that GBK cannot hold is left out and, when
// `unconvertibleNames` is given, added there as its file system (UTF-8) path.
// Calls PumpMessages() after every file found. Returns the number of texts in `result`; a
// missing or unreadable folder gives 0 and an empty list.
int32_t FindFiles(const Text& folder, const Text& pattern, TextList& result, bool withPath = false,
                  std::vector<std::string>* unconvertibleNames = nullptr);

// FindFiles with several patterns in one pass: an entry is listed once when it matches any of
// them, in the same order. A pattern that is no valid GBK text gives an empty list.
int32_t FindFilesMatchingAny(const Text& folder, const TextList& patterns, TextList& result,
                             bool withPath = false,
                             std::vector<std::string>* unconvertibleNames = nullptr);

// The listing order: file system (UTF-8) names compared with ASCII letters upper-cased, then,
// between names that differ only in case, byte for byte. Digits are plain characters ("10"
// before "9"), and a Chinese name comes after every ASCII one.
bool ByFileName(const std::string& left, const std::string& right);

// Handles the pending events of the thread that installed the pump; on any other thread, or
// with no pump installed, it does nothing.
void PumpMessages();

// Installs the pump for the calling thread (the window's thread); an empty function removes it.
void SetMessagePump(std::function<void()> pump);

}  // namespace brevix
