#pragma once

// brevix-cli: shortens long addresses through the services of a plug-in folder, or lists
// them, on the host code of the window (discovery, ShortenThrough, the description engine).

namespace brevix::cli {

// The whole program; returns the exit status: 0 when every call gave a short address, 1 when
// any failed, 2 for a usage error.
int RunCli(int argc, char** argv);

}  // namespace brevix::cli
