// The smallest Qt Widgets program that shows a window: the window benchmark's measure of what
// starting any such program costs on this machine.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Окно"));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
