/*
 * Turns a status, SQLite's own or a negative one from HistorySql.h, into a sentence for the user:
 * what failed, then the reason. The lock test reads that sentence back, so the reason must stay at
 * its end.
 */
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
        case SQLITE_IOERR:
            return "文件读写出错";
        case SQLITE_NOMEM:
            return "内存不足";
        case SQLITE_FULL:
            return "磁盘已满";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "文件已损坏";
        default:
            break;
    }
    // The negative codes match nothing above, as -1 & 0xFF is 255 and -3 gives 253, so the whole
    // status is compared here.
    switch (status) {
        case kNewerSchema:
            return "文件来自更新版本的程序";
        case kIsFolder:
            return "路径是文件夹，不是文件";
        case kNotRegularFile:
            return "不是普通文件（管道、设备或套接字）";
        default:
            break;
    }
    // SQLite's own words are English: the user gets the code, to look up or to report.
    return "数据库错误（代码 " + std::to_string(status) + "）";
}

}  // namespace

std::string OpenProblem(int status) {
    return "历史记录无法打开：" + Reason(status);
}

std::string ReadingOpenProblem(int status) {
    const int primary = status & 0xFF;
    // For these three codes Reason speaks of writing, which would mislead someone who only reads.
    const bool noAccess = status >= 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
                                          primary == SQLITE_READONLY);
    return noAccess ? "历史记录无法打开：文件无法读取" : OpenProblem(status);
}

std::string WriteProblem(int status) {
    return "历史记录未保存：" + Reason(status);
}

std::string ReadProblem(int status) {
    return "历史记录无法读取：" + Reason(status);
}

// Compares only the ending, so any prefix will do, and SQLITE_LOCKED matches too because it shares
// the text. The size check keeps the subtraction from wrapping on a shorter or empty problem.
bool IsLockProblem(const std::string& problem) {
    const std::string reason = Reason(SQLITE_BUSY);
    return problem.size() >= reason.size() &&
           problem.compare(problem.size() - reason.size(), reason.size(), reason) == 0;
}

}  // namespace brevix::history
