#include "ProgramLook.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

// The icons live in this static library: naming their initialiser here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void LoadIconResources() {
    Q_INIT_RESOURCE(ProgramIcon);
}

namespace brevix {

namespace {

// The icon at each size it ships in, its files decoded now.
QIcon DecodedProgramIcon() {
    LoadIconResources();
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/brevix-%1.png").arg(side), QSize(side, side));
    }
    return icon;
}

// Decodes the icon's six pictures when one of them is first asked for, not when the icon is
// made: the program's start does not wait for them, and a window that is never drawn with its
// icon (offscreen, or on a desktop that takes it from the desktop entry) never decodes them.
class ProgramIconEngine : public QIconEngine {
  public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Decoded().actualSize(size, mode, state);
    }
    // In device pixels: QIcon has scaled `size` already on a high-density screen.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Decoded().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Decoded().availableSizes(mode, state);
    }
    // The pictures are built into the program: there is always an icon, decoded or not.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("brevix-program-icon"); }
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

  private:
    const QIcon& Decoded() {
        if (decoded_.isNull()) {
            decoded_ = DecodedProgramIcon();
        }
        return decoded_;
    }

    QIcon decoded_;
};

}  // namespace

QIcon ProgramIcon() {
    // QIcon takes the engine and deletes it with its last copy.
    return QIcon(new ProgramIconEngine);
}

QTranslator* InstallQtChinese(QCoreApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    translator->setParent(&app);  // the application owns it from here on
    return translator.release();
}

}  // namespace brevix
