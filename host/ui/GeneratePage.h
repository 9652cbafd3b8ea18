#pragma once

#include "TabPage.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace brevix {

class ReportList;

// The page "生成": the long-address box, the batch switch and drop-down, the button and the
// result list.
class GeneratePage : public TabPage {
    Q_OBJECT
  public:
    explicit GeneratePage(const QSize& tabControlSize, QWidget* parent = nullptr);

    QPlainTextEdit* LongAddress() const { return longAddress_; }
    QCheckBox* BatchSwitch() const { return batchSwitch_; }
    QComboBox* BatchPlugin() const { return batchPlugin_; }
    QPushButton* GenerateButton() const { return generateButton_; }
    ReportList* Results() const { return results_; }

  signals:
    void generateClicked();
    void resultMenuRequested();

  private:
    QPlainTextEdit* longAddress_;
    QCheckBox* batchSwitch_;
    QComboBox* batchPlugin_;
    QPushButton* generateButton_;
    ReportList* results_;
};

}  // namespace brevix
