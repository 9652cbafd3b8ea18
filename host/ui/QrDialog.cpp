#include "QrDialog.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "QrCode.h"
#include "QrPng.h"
#include "UiFonts.h"

namespace brevix {
namespace {

// Pixels a module on screen: a code of a long address still fits a small dialog.
constexpr int kScreenModulePixels = 5;

QImage PictureOf(const QString& address) {
    const std::optional<qr::QrMatrix> code = qr::EncodeQr(address.toStdString());
    if (!code) {
        return {};
    }
    const int side = code->size() * kScreenModulePixels;
    QImage picture(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < side; ++x) {
            line[x] = code->IsDark(y / kScreenModulePixels, x / kScreenModulePixels) ? 0 : 255;
        }
    }
    return picture;
}

}  // namespace

QString PictureSaveFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QrDialog::QrDialog(const QString& address, QWidget* parent)
    : QDialog(parent),
      address_(address),
      picture_(PictureOf(address)),
      copy_(new QPushButton(QStringLiteral("复制图片"))),
      save_(new QPushButton(QStringLiteral("保存图片…"))) {
    setObjectName(QStringLiteral("二维码"));
    setWindowTitle(QStringLiteral("二维码"));
    setFont(WindowFont(kControlFontPixels));

    // Shown at its own size, whole pixels a module: sharp, never smoothed.
    auto* code = new QLabel;
    code->setPixmap(QPixmap::fromImage(picture_));
    code->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(address);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(text);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile_ = [this](const QString& suggestedName) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"),
                                            QDir(PictureSaveFolder()).filePath(suggestedName),
                                            QStringLiteral("PNG 图片 (*.png)"));
    };
    connect(copy_, &QPushButton::clicked, this, &QrDialog::CopyPicture);
    connect(save_, &QPushButton::clicked, this, &QrDialog::SavePicture);
}

bool QrDialog::SaveTo(const QString& path) const {
    const std::optional<qr::QrMatrix> code = qr::EncodeQr(address_.toStdString());
    const std::string png = code ? qr::PngBytes(*code) : std::string();
    QFile file(path);
    return !png.empty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(png.data(), static_cast<qint64>(png.size())) ==
               static_cast<qint64>(png.size()) &&
           file.flush();
}

void QrDialog::CopyPicture() {
    QGuiApplication::clipboard()->setImage(picture_);
    emit statusMessage(QStringLiteral("二维码图片已复制到剪辑板"));
}

void QrDialog::SavePicture() {
    const QString suggested = QString::fromStdString(qr::PictureFileName(address_.toStdString()));
    const QString path = chooseFile_(suggested);
    if (path.isEmpty()) {
        return;
    }
    emit statusMessage(SaveTo(path) ? QStringLiteral("二维码图片已保存")
                                    : QStringLiteral("二维码图片无法保存：") + path);
}

}  // namespace brevix
