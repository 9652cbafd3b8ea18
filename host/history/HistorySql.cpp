#include "HistorySql.h"

namespace brevix::history {
namespace {

std::string Reason(int status) {
    switch (status & 0xFF) {  // the primary code, without the extended part
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "文件正被其他程序占用";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return "文件无法写入";
        case SQLITE_FULL:
            return "磁盘已满";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "文件已损坏";
        default:
            break;
    }
    if (status == kNewerSchema) {
        return "文件来自更新版本的程序";
    }
    return sqlite3_errstr(status);
}

}  // namespace

std::string OpenProblem(int status) {
    return "历史记录无法打开：" + Reason(status);
}

std::string WriteProblem(int status) {
    return "历史记录未保存：" + Reason(status);
}

std::string ReadProblem(int status) {
    return "历史记录无法读取：" + Reason(status);
}

bool IsLockProblem(const std::string& problem) {
    const std::string reason = Reason(SQLITE_BUSY);
    return problem.size() >= reason.size() &&
           problem.compare(problem.size() - reason.size(), reason.size(), reason) == 0;
}

}  // namespace brevix::history
