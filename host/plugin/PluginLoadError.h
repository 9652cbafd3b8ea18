#pragma once

// Why a call into a plug-in gave no answer. Shared by the host and the runner process, which
// reports the loading failures it meets.

namespace brevix {

enum class PluginLoadError {
    None,
    NotFound,     // no file at the path (or the path is no valid GBK path)
    NotLoadable,  // not a shared library, truncated, a folder, unreadable, unresolved symbols
    NoExport,     // a library without UrlAPI; it is released again
    Crashed,      // the runner process died during the call (the plug-in crashed it)
    TimedOut,     // no answer before the call's deadline; the runner was ended
    NoRunner,     // the runner program could not be started
};

}  // namespace brevix
