#pragma once

// Why a request got no reply, in the few kinds a person can act on, and the message that
// names it. Shared by the description engine and the plug-ins, which both reach their
// services through WebRequest.
#include <string>
#include <string_view>

namespace brevix::webkit {

enum class RequestFailure {
    kNone,        // a reply came
    kUnresolved,  // the host name does not resolve
    kRefused,     // nothing listens there
    kTimedOut,    // no connection or no reply in time
    kTlsFailed,   // the handshake failed or the certificate is not trusted
    kOther,       // anything else (a reply over the size limit, a refused option)
};

// The kind of a libcurl result code (a CURLcode).
RequestFailure FailureOfCurlCode(int code);

// The reason in the window's words ("无法解析主机名"); empty for kNone and kOther.
std::string_view FailureReason(RequestFailure failure);

// "连接服务失败：HOST（REASON）" (UTF-8); without "：HOST" for an empty host and without the
// parenthesis when the failure names no reason.
std::string ConnectFailedMessage(std::string_view host, RequestFailure failure);

}  // namespace brevix::webkit
