#include "AboutDocument.h"

#include <QStringList>

namespace brevix {

namespace {

// One text line as HTML: escaped, with its leading blanks kept.
QString Line(const QString& text) {
    const QString escaped = text.toHtmlEscaped();
    qsizetype blanks = 0;
    while (blanks < escaped.size() && escaped[blanks] == u' ') {
        ++blanks;
    }
    return QStringLiteral("&nbsp;").repeated(blanks) + escaped.mid(blanks);
}

// Lines of HTML shown one below the other.
QString Paragraph(const QStringList& lines) {
    return QStringLiteral("<p>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

}  // namespace

QString AboutStyleSheet() {
    return QStringLiteral(
        "body { font-size: 15pt; color: #000; font-family: \"微软雅黑\"; }\n"
        "p { font-size: 15pt; color: #000; font-family: \"微软雅黑\"; }\n"
        "h1 { font-family: \"微软雅黑\"; font-size: 23pt; font-weight: 700; color: #ff0004; }\n"
        "h2 { font-size: 23pt; font-family: \"微软雅黑\"; font-weight: 700; }\n"
        "h3 { font-size: 21pt; font-family: \"微软雅黑\"; font-weight: 700; }\n"
        "h4 { font-size: 19pt; color: black; font-family: \"微软雅黑\"; font-weight: 700; }\n"
        "h5 { font-size: 17pt; color: #ff9900; font-family: \"微软雅黑\"; }\n"
        "sm { font-size: 13pt; color: #999999; font-family: \"微软雅黑\"; }\n"
        "pre { font-size: 13pt; font-family: \"微软雅黑\"; background-color: #fbedbb; }\n"
        "code { color: #900; font-family: \"微软雅黑\"; }\n"
        "a:link { text-decoration: none; color: #2B7CF9; }\n"
        "a:hover { text-decoration: underline; color: #2B7CF9; }\n"
        "sub { font-size: 50%; vertical-align: bottom; }\n"
        "sup { font-size: 50%; vertical-align: top; }\n"
        "big { font-size: 125%; }\n"
        "small { font-size: 75%; }\n"
        ".comment { color: green; }\n");
}

QString AboutHtml() {
    const QString updateLink = QStringLiteral("● 更新链接：<a href=\"%1\">检查更新</a>")
                                   .arg(QString::fromLatin1(kDownloadPageAddress));
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h1>0 × 01 软件说明</h1>");
    html += QStringLiteral("<h5>软件信息：</h5>");
    html += Paragraph({updateLink, Line(QStringLiteral("● 软件名称：Brevix")),
                       Line(QStringLiteral("● 当前版本：2.0.0325")),
                       Line(QStringLiteral("● 编译日期：2020-03-25"))});
    html += QStringLiteral("<h5>软件用途：</h5>");
    html += Paragraph({Line(QStringLiteral("● 用于将长链接快速生成短网址，")),
                       Line(QStringLiteral("   并且部分短网址具有防红效果；")),
                       Line(QStringLiteral("● 可将单条长网址生成多接口短网址，")),
                       Line(QStringLiteral("   也可将批量长网址生成为单接口短网址；")),
                       Line(QStringLiteral("● 将生成接口由内置转换为动态链接库，")),
                       Line(QStringLiteral("   方便接口的后续维护，使其更高效。"))});
    html += QStringLiteral("<h1>0 × 02 待完善功能</h1>");
    html += QStringLiteral("<sm>以下功能做不出来，请提交代码</sm>");
    html += Paragraph({Line(QStringLiteral("● 多线程加载插件与生成短网址")),
                       Line(QStringLiteral("● 软件开启后自动加载插件")),
                       Line(QStringLiteral("● 列表可直接删除接口插件")),
                       Line(QStringLiteral("● 可自定义插件开关"))});
    html += QStringLiteral("<h1>0 × 03 感谢名单</h1>");
    html += Paragraph({Line(QStringLiteral("● 感谢每一位提交代码与报告问题的贡献者")),
                       Line(QStringLiteral("● 感谢各短网址服务开放的接口"))});
    html += QStringLiteral("</body></html>");
    return html;
}

}  // namespace brevix
