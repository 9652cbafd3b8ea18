#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace brevix {

// Where "保存图片…" starts: the user's pictures folder when there is one, else the home folder.
QString PictureSaveFolder();

// A small dialog with the QR code of one short address, the address under it, and buttons
// that copy the picture or save it as a PNG file.
class QrDialog : public QDialog {
    Q_OBJECT
  public:
    // Asks where to save, given a suggested file name (the file dialog offers it in
    // PictureSaveFolder()); an empty answer saves nothing.
    using SaveChooser = std::function<QString(const QString& suggestedName)>;

    // `address` must make a QR code (a short address does); the picture is empty otherwise.
    QrDialog(const QString& address, QWidget* parent);

    // The code as drawn: black modules on white, quiet zone included, whole pixels a module.
    const QImage& Picture() const { return picture_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* SaveButton() const { return save_; }
    // Replaces the file dialog that "保存图片…" opens (tests).
    void SetSaveChooser(SaveChooser chooser) { chooseFile_ = std::move(chooser); }

    // Writes the picture as a PNG file; false when that failed.
    bool SaveTo(const QString& path) const;

  signals:
    void statusMessage(const QString& text);

  private:
    void CopyPicture();
    void SavePicture();

    QString address_;
    QImage picture_;
    QPushButton* copy_;
    QPushButton* save_;
    SaveChooser chooseFile_;
};

}  // namespace brevix
