#pragma once

// What the history's path holds, asked before SQLite opens it: a named pipe would block the
// open for good, and a folder or a device would end in SQLite's own English words. And the
// name under which a history that cannot be written beside is read.
#include <string>

namespace brevix::history {

// SQLITE_OK when `path` is a regular file or not there at all; else kIsFolder or
// kNotRegularFile (HistorySql.h). Never opens the path.
int FileKind(const std::string& path);

// Whether `path` lies on a file system mounted read-only.
bool OnReadOnlyFileSystem(const std::string& path);

// Whether SQLite's files beside the history (its folder, -wal, -shm) cannot be written: a
// reader of a WAL history then cannot make or share the index of the log.
bool CannotWriteBeside(const std::string& path);

// The URI that opens `path` as a file nobody changes while it is read: no locks, no -shm.
std::string ImmutableUri(const std::string& path);

}  // namespace brevix::history
