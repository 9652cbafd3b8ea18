#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace brevix {

std::string SystemErrorText(int errnum) {
    switch (errnum) {
        case ENOENT:
            return "文件不存在";
        case EACCES:
        case EPERM:
        case EROFS:
            return "没有权限";
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EISDIR:
            return "是文件夹";
        default:
            return std::strerror(errnum);
    }
}

}  // namespace brevix
