#include <QApplication>

#include "MainWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    brevix::MainWindow window;
    window.CentreOnScreen();
    window.show();
    return QApplication::exec();
}
