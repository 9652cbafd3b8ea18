#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Brevix v2.0.0325"));
    window.setFixedSize(300, 400);
    window.show();
    return QApplication::exec();
}
