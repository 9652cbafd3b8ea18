#pragma once

// What a description-file call answers when it does not give a short address.
// Written once here as UTF-8; callers convert the finished message to GBK. A request that
// got no reply is said by webkit::ConnectFailedMessage.
#include <string>
#include <string_view>

namespace brevix::sxcu::msg {

inline constexpr std::string_view kUnreadable = "描述文件无法读取";
inline constexpr std::string_view kNotJson = "描述文件不是有效的 JSON";
inline constexpr std::string_view kNoRequestUrl = "描述文件缺少 RequestURL";
inline constexpr std::string_view kNotShortener = "描述文件不是短网址服务";
inline constexpr std::string_view kUnfilled = "描述文件尚未填写";
inline constexpr std::string_view kUnsupportedSyntax = "不支持的描述语法";
inline constexpr std::string_view kBadSyntax = "描述语法有误";
inline constexpr std::string_view kUnsupportedMethod = "不支持的请求方法";
inline constexpr std::string_view kUnsupportedBody = "不支持的请求体";
inline constexpr std::string_view kBadRequestUrl = "请求地址无效";
inline constexpr std::string_view kBadHeader = "请求头无效";
inline constexpr std::string_view kDataNotJson = "请求数据不是有效的 JSON";
inline constexpr std::string_view kBadRegex = "正则表达式无效";
inline constexpr std::string_view kTooManyRedirects = "服务重定向次数过多";
inline constexpr std::string_view kNoShortUrl = "服务未返回短网址";
inline constexpr std::string_view kEmptyReply = "回复为空";
inline constexpr std::string_view kTooComplex = "描述文件过于复杂";
inline constexpr std::string_view kNeedsInput = "描述文件需要输入";
// The title of a {prompt} or $prompt$ that names none.
inline constexpr std::string_view kDefaultPromptTitle = "自定义名称";

// "服务未返回短网址（未找到 {json:url}）": a lookup of the result found nothing.
inline std::string NothingFound(std::string_view call) {
    return std::string(kNoShortUrl) + "（未找到 " + std::string(call) + "）";
}

// "服务出错（HTTP 503）"
inline std::string ServiceError(int status) {
    return "服务出错（HTTP " + std::to_string(status) + "）";
}

// `head` alone, or "head：detail" when there is a detail.
inline std::string WithDetail(std::string_view head, std::string_view detail) {
    std::string text(head);
    if (!detail.empty()) {
        text += "：";
        text += detail;
    }
    return text;
}

}  // namespace brevix::sxcu::msg
