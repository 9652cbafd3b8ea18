#pragma once

// What a failed system call says to the user (UTF-8): the common causes in Chinese, as the
// rest of the program speaks; any other cause as the C library words it.
#include <string>

namespace brevix {

// "文件不存在", "没有权限", "磁盘空间不足", "是文件夹", or strerror's text for `errnum`.
std::string SystemErrorText(int errnum);

}  // namespace brevix
