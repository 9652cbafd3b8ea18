#pragma once

// The status texts of a generation run (GBK): how far it has come, how it ended, and what
// "生成后自动复制" put on the clipboard.
#include <cstddef>

#include "Text.h"
#include "WindowControls.h"

namespace brevix {

struct ShortenResult;

// "正在生成：ANSWERED/TOTAL" while a run goes on.
Text ProgressText(size_t answered, size_t total);
// "网址已全部生成完毕" when every row succeeded, else with the tally after it.
Text SingleDoneText(size_t shortened, size_t failed);
// "批量生成完毕：N 个成功，M 个失败".
Text BatchDoneText(size_t shortened, size_t failed);
// "已复制 SERVICE 的短网址", said after the text that ends a single run.
Text CopiedServiceText(const Utf8Text& service);
// "已复制 N 行", with a word on the empty lines of failures when there are any.
Text CopiedLinesText(size_t lines, size_t failed);

// The mark a result row shows: a failure, a short address whose check found it good or
// left it in doubt, or none when it was not checked.
RowMark MarkOf(const ShortenResult& result);

}  // namespace brevix
