// The program: reads no command-line parameters; starts on the company picker.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("kovra-iras");
    QMainWindow window;
    window.setWindowTitle("Kovra IRAS");
    window.show();
    return app.exec();
}
