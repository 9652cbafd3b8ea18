#include "RunTexts.h"

#include <string>

#include "Charset.h"
#include "LinkCheck.h"
#include "ShorteningSession.h"

namespace brevix {
namespace {

std::string Tally(size_t shortened, size_t failed) {
    return std::to_string(shortened) + " 个成功，" + std::to_string(failed) + " 个失败";
}

}  // namespace

Text ProgressText(size_t answered, size_t total) {
    return Utf8ToLocal("正在生成：" + std::to_string(answered) + "/" + std::to_string(total));
}

Text SingleDoneText(size_t shortened, size_t failed) {
    const std::string done = "网址已全部生成完毕";
    return Utf8ToLocal(failed == 0 ? done : done + "：" + Tally(shortened, failed));
}

Text BatchDoneText(size_t shortened, size_t failed) {
    return Utf8ToLocal("批量生成完毕：" + Tally(shortened, failed));
}

Text CopiedServiceText(const Utf8Text& service) {
    return Utf8ToLocal("已复制 " + service + " 的短网址");
}

Text CopiedLinesText(size_t lines, size_t failed) {
    return Utf8ToLocal("已复制 " + std::to_string(lines) + " 行" +
                       (failed == 0 ? "" : "（失败的行留空）"));
}

RowMark MarkOf(const ShortenResult& result) {
    if (!result.shortened) {
        return RowMark::kFailed;
    }
    if (!result.check) {
        return RowMark::kNone;
    }
    switch (result.check->verdict) {
        case LinkVerdict::kVerified:
            return RowMark::kVerified;
        case LinkVerdict::kThroughPage:
        case LinkVerdict::kUnverified:
            return RowMark::kWarning;
        default:
            // A verdict against the link, whatever its kind.
            return RowMark::kFailed;
    }
}

}  // namespace brevix
