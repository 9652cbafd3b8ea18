#include "ClipboardRun.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "DesktopNotice.h"
#include "ServiceContext.h"

namespace brevix {

namespace {

// How long the program holds the clipboard at most, when nobody takes it over.
constexpr std::chrono::minutes kLongestHold{3};

struct ClipboardMode {
    std::string_view option;
    ClipboardAnswer (*work)(ServiceContext& services, const std::string& clipboardText);
};

// One line per mode.
constexpr ClipboardMode kModes[] = {
    {"--shorten-clipboard", ShortenClipboardText},
    {"--expand-clipboard", ExpandClipboardText},
};

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Holds the clipboard until another owner takes it, or until the longest hold is over.
void HoldClipboard(QClipboard& clipboard) {
    QTimer longest;
    longest.setSingleShot(true);
    QObject::connect(&longest, &QTimer::timeout, qApp, &QCoreApplication::quit);
    QObject::connect(&clipboard, &QClipboard::dataChanged, qApp, [&clipboard] {
        if (!clipboard.ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    longest.start(kLongestHold);
    if (clipboard.ownsClipboard()) {
        QCoreApplication::exec();
    }
}

// "SUMMARY：BODY" on one line: said on standard error whatever the desktop shows, so that a key
// pressed on a desktop without notifications, or a run from a terminal, still tells.
std::string StandardErrorLine(const ClipboardAnswer& answer) {
    std::string line = answer.summary;
    if (!answer.body.empty()) {
        line += "：";
        for (const char c : answer.body) {
            line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return line + '\n';
}

}  // namespace

std::optional<ClipboardWork> ClipboardModeOf(const QStringList& arguments) {
    for (const ClipboardMode& mode : kModes) {
        if (arguments.contains(
                QLatin1String(mode.option.data(), static_cast<qsizetype>(mode.option.size())))) {
            return ClipboardWork(mode.work);
        }
    }
    return std::nullopt;
}

int RunOnClipboard(const ClipboardWork& work) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QByteArray text = clipboard->text(QClipboard::Clipboard).toUtf8();
    const ClipboardAnswer answer = [&] {
        // The mode's calls end with it: no runner process of a plug-in outlives the work, nor
        // waits while the clipboard is held.
        ServiceContext services;
        return work(services, text.toStdString());
    }();
    if (answer.replacement) {
        clipboard->setText(FromUtf8(*answer.replacement), QClipboard::Clipboard);
    }
    const std::string line = StandardErrorLine(answer);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::optional<QDBusPendingCall> notice =
        SendDesktopNotice(FromUtf8(answer.summary), FromUtf8(answer.body));
    if (answer.replacement) {
        HoldClipboard(*clipboard);  // the notice goes out meanwhile
    } else if (notice) {
        notice->waitForFinished();  // delivered before the program ends; its time-out holds
    }
    return answer.status;
}

}  // namespace brevix
