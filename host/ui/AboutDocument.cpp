#include "AboutDocument.h"

#include <QFile>

#include "BrevixVersion.h"

// The resources live in this static library: naming their initialiser here keeps the linker
// from dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void LoadAboutResources() {
    Q_INIT_RESOURCE(AboutDocument);
}

namespace brevix {

namespace {

QString Resource(const QString& name) {
    LoadAboutResources();
    QFile file(QStringLiteral(":/about/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString AboutStyleSheet() {
    return Resource(QStringLiteral("About.css"));
}

QString AboutHtml() {
    QString html = Resource(QStringLiteral("About.html"));
    html.replace(QStringLiteral("{{download}}"), QString::fromLatin1(kDownloadPageAddress));
    html.replace(QStringLiteral("{{version}}"), QString::fromUtf8(version::kDisplayVersion));
    html.replace(QStringLiteral("{{date}}"), QString::fromUtf8(version::kReleaseDate));
    return html;
}

}  // namespace brevix
