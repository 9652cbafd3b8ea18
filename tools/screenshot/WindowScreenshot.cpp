// Takes a picture of the window after one session, as a user would click it:
//   brevix_screenshot --out FILE.png [--page 生成|插件|设定|关于|历史|二维码] [--plugins FOLDER]
//                     [--batch SERVICE --long LINES]
// Presses "刷新" on the page "插件" and, once the list is filled, "生成" on the page "生成" (with
// --batch, in batch mode through SERVICE, the box holding LINES, "\n" between lines);
// when the results are in, shows the page asked for (default "生成") and saves the window as
// a PNG with QWidget::grab(). "二维码" saves the QR dialog of the first short address instead. The
// plug-ins come from FOLDER, by default the build's DLL folder. Exit code 0 when saved, 1 when the
// session or the saving failed, 2 for bad arguments.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "Charset.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "QrDialog.h"
#include "ReportList.h"
#include "StatusTexts.h"

namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kGiveUpMilliseconds = 60'000;

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The page index that stands for the QR dialog.
constexpr int kQrDialog = -2;

int PageIndex(const QTabWidget& tabs, const QString& caption) {
    if (caption == QStringLiteral("二维码")) {
        return kQrDialog;
    }
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.tabText(i) == caption) {
            return i;
        }
    }
    return -1;
}

// Clicks through the session step by step, each step once the previous one is done.
class Session : public QObject {
  public:
    Session(brevix::MainWindow& window, int page, QString out, QString batchService,
            QString longLines)
        : window_(window),
          page_(page),
          out_(std::move(out)),
          batchService_(std::move(batchService)),
          longLines_(std::move(longLines)) {
        connect(&poll_, &QTimer::timeout, this, &Session::Step);
        poll_.start(kPollMilliseconds);
        QTimer::singleShot(kGiveUpMilliseconds, this, [this] { Finish(false, "timed out"); });
    }
    int ExitCode() const { return exitCode_; }

  private:
    enum class Stage { kRefresh, kGenerate, kWaitForResults, kPicture };

    void Step() {
        const QString status = window_.StatusText();
        switch (stage_) {
            case Stage::kRefresh:
                window_.Tabs()->setCurrentWidget(window_.PluginTab());
                window_.PluginTab()->RefreshButton()->click();
                stage_ = Stage::kGenerate;
                break;
            case Stage::kGenerate:
                if (status == FromUtf8(brevix::status::kAllPluginsLoaded)) {
                    window_.Tabs()->setCurrentWidget(window_.GenerateTab());
                    const bool anyPlugin = window_.PluginTab()->PluginList()->rowCount() > 0;
                    if (anyPlugin && !batchService_.isEmpty()) {
                        ChooseBatch();
                    }
                    if (anyPlugin) {
                        window_.GenerateTab()->GenerateButton()->click();
                    }
                    stage_ = anyPlugin ? Stage::kWaitForResults : Stage::kPicture;
                }
                break;
            case Stage::kWaitForResults:
                // Single mode's end, with or without its tally; batch mode's.
                if (status.startsWith(FromUtf8(brevix::status::kAllGenerated)) ||
                    status.startsWith(QStringLiteral("批量生成完毕"))) {
                    stage_ = Stage::kPicture;
                }
                break;
            case Stage::kPicture:
                if (page_ == kQrDialog) {
                    SaveQrDialog();
                    break;
                }
                // The history shows what the run made.
                window_.FlushHistory();
                // One more turn after switching pages, so that the page is laid out and drawn.
                if (window_.Tabs()->currentIndex() != page_) {
                    window_.Tabs()->setCurrentIndex(page_);
                    break;
                }
                Finish(window_.grab().save(out_, "PNG"), "cannot write the picture");
                break;
        }
    }

    void ChooseBatch() {
        brevix::GeneratePage& generate = *window_.GenerateTab();
        generate.BatchSwitch()->setChecked(true);
        generate.BatchPlugin()->setCurrentIndex(generate.BatchPlugin()->findText(batchService_));
        generate.LongAddress()->setPlainText(longLines_);
    }

    // Opens the QR dialog of the first result that is a web address, and saves it once drawn.
    void SaveQrDialog() {
        if (auto* dialog = window_.findChild<brevix::QrDialog*>()) {
            Finish(dialog->grab().save(out_, "PNG"), "cannot write the picture");
            return;
        }
        brevix::ReportList& results = *window_.GenerateTab()->Results();
        for (int row = 0; row < results.rowCount(); ++row) {
            if (results.CellText(row, 1).startsWith(QStringLiteral("http"))) {
                results.selectRow(row);
                window_.ShowCurrentResultQr();
                return;
            }
        }
        Finish(false, "no short address to show");
    }

    void Finish(bool saved, const char* failure) {
        poll_.stop();
        exitCode_ = saved ? 0 : 1;
        if (saved) {
            std::printf("saved %s\n", qPrintable(out_));
        } else {
            std::fprintf(stderr, "brevix_screenshot: %s\n", failure);
        }
        std::fflush(nullptr);
        window_.close();
    }

    brevix::MainWindow& window_;
    const int page_;
    const QString out_;
    const QString batchService_;
    const QString longLines_;
    QTimer poll_;
    Stage stage_ = Stage::kRefresh;
    int exitCode_ = 1;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a picture of the Brevix window."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                 QStringLiteral("file"));
    const QCommandLineOption page(
        QStringLiteral("page"),
        QStringLiteral("Page to show: 生成, 插件, 设定, 关于, 历史 or 二维码."),
        QStringLiteral("caption"), QStringLiteral("生成"));
    const QCommandLineOption plugins(QStringLiteral("plugins"),
                                     QStringLiteral("Plug-in folder (default: the build's)."),
                                     QStringLiteral("folder"), QStringLiteral(BREVIX_PLUGIN_DIR));
    const QCommandLineOption batch(QStringLiteral("batch"),
                                   QStringLiteral("Generate in batch mode through this service."),
                                   QStringLiteral("service"));
    const QCommandLineOption longLines(QStringLiteral("long"),
                                       QStringLiteral("Long addresses for --batch, one a line."),
                                       QStringLiteral("lines"));
    parser.addOptions({out, page, plugins, batch, longLines});
    parser.process(app);

    if (!parser.isSet(out)) {
        std::fprintf(stderr, "brevix_screenshot: --out FILE.png is required\n");
        return 2;
    }
    brevix::ProgramWindow program(brevix::Utf8ToLocal(parser.value(plugins).toStdString()));
    brevix::MainWindow& window = program.Window();
    const int pageIndex = PageIndex(*window.Tabs(), parser.value(page));
    if (pageIndex == -1) {
        std::fprintf(stderr, "brevix_screenshot: no page %s\n", qPrintable(parser.value(page)));
        return 2;
    }
    window.show();
    Session session(window, pageIndex, parser.value(out), parser.value(batch),
                    parser.value(longLines).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    const int loopResult = QApplication::exec();
    return loopResult != 0 ? loopResult : session.ExitCode();
}
