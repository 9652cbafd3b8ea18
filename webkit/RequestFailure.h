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
    kTimedOut,    // no connection in time
    kSlowReply,   // connected, but no reply in time: the service, not the way to it
    kTlsFailed,   // the handshake failed or the certificate is not trusted
    kOther,       // anything else (a reply over the size limit, a refused option)
};

// The kind of a libcurl result code (a CURLcode); `connected`: the request had a connection
// to send on, so a time-out is the service's.
RequestFailure FailureOfCurlCode(int code, bool connected = false);

// The reason in the window's words ("无法解析主机名"); empty for kNone and kOther.
std::string_view FailureReason(RequestFailure failure);

// "连接服务失败：HOST（REASON）" (UTF-8); without "：HOST" for an empty host and without the
// parenthesis when the failure names no reason. kSlowReply, where the connection was made, is
// "服务应答超时：HOST".
std::string ConnectFailedMessage(std::string_view host, RequestFailure failure);

}  // namespace brevix::webkit
