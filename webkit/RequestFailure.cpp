#include "RequestFailure.h"

#include <curl/curl.h>

namespace brevix::webkit {

RequestFailure FailureOfCurlCode(int code, bool connected) {
    switch (static_cast<CURLcode>(code)) {
        case CURLE_OK:
            return RequestFailure::kNone;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return RequestFailure::kUnresolved;
        case CURLE_COULDNT_CONNECT:
            return RequestFailure::kRefused;
        case CURLE_OPERATION_TIMEDOUT:
            return connected ? RequestFailure::kSlowReply : RequestFailure::kTimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_PEER_FAILED_VERIFICATION:
            return RequestFailure::kTlsFailed;
        default:
            return RequestFailure::kOther;
    }
}

std::string_view FailureReason(RequestFailure failure) {
    switch (failure) {
        case RequestFailure::kUnresolved:
            return "无法解析主机名";
        case RequestFailure::kRefused:
            return "连接被拒绝";
        case RequestFailure::kTimedOut:
            return "连接超时";
        case RequestFailure::kTlsFailed:
            return "TLS 握手失败 / 证书无效";
        case RequestFailure::kNone:
        case RequestFailure::kSlowReply:
        case RequestFailure::kOther:
            break;
    }
    return {};
}

std::string ConnectFailedMessage(std::string_view host, RequestFailure failure) {
    std::string message = failure == RequestFailure::kSlowReply ? "服务应答超时" : "连接服务失败";
    if (!host.empty()) {
        message += "：";
        message += host;
    }
    const std::string_view reason = FailureReason(failure);
    if (!reason.empty()) {
        message += "（";
        message += reason;
        message += "）";
    }
    return message;
}

}  // namespace brevix::webkit
