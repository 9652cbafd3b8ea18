#pragma once

// libcurl plumbing shared by every request: one-time global set-up, owning
// handles, and the process-wide cookie store.
#include <curl/curl.h>

#include <memory>

namespace brevix::webkit {

struct CurlEasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlHeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListDeleter>;

// A fresh easy handle, with curl_global_init done exactly once before the first
// one (safe when two threads arrive together); null when libcurl is unusable.
CurlEasy NewCurlEasy();

// A socket option callback: kept connections must not reach programs that this process
// starts.
int CloseOnExec(void* unused, curl_socket_t socket, curlsocktype purpose);

// The cookie store used by requests whose caller keeps no cookie text of its
// own: one libcurl share for the whole process, locked per data kind. Null when
// it could not be created (cookies are then simply not kept).
CURLSH* SharedCookieStore();

}  // namespace brevix::webkit
