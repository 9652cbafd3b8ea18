#pragma once

// The folder that holds the host slot files (HostSlots.h). Only a folder that no other user
// can write, reached through no link, may hold them: anyone who can put or replace a slot file
// could hold every slot, or have a request write through a link into a file of theirs.
#include <optional>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace brevix::webkit {

struct SlotFolder {
    std::string path;
    UniqueFd folder;  // the folder itself, opened: slot files are opened relative to it
};

// The folders tried, in this order: "brevix-hosts" in XDG_RUNTIME_DIR (else
// "/tmp/brevix-hosts-UID"), then "brevix-hosts" in the user's cache folder (XDG_CACHE_HOME,
// else ~/.cache). Every process of the user tries the same ones and so counts in the same one.
std::vector<std::string> SlotFolderCandidates();

// Opens `path` as a slot folder, creating it (mode 0700) when it is missing. Nothing when it
// is a link, not a folder, not this user's own, or open to anyone else.
std::optional<SlotFolder> OpenSlotFolder(const std::string& path);

// The first of SlotFolderCandidates() that opens; nothing when none does.
std::optional<SlotFolder> ChooseSlotFolder();

}  // namespace brevix::webkit
