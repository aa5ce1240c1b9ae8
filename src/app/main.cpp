// The program: reads no command-line parameters; starts on the company picker.
#include "shell/core/Connections.h"
#include "shell/main/FormCompany.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("kovra-iras");
    FormCompany = new TFormCompany;
    FormCompany->show();
    const int exitCode = app.exec();
    delete FormCompany;
    FormCompany = nullptr;
    releaseConnections();
    return exitCode;
}
