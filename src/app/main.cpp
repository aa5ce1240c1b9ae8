// The program: reads no command-line parameters; starts on the company picker.
#include "shell/Connections.h"
#include "shell/DbHelpers.h"
#include "shell/ui/ShowNotices.h"
#include "app/FormCompany.h"
#include "platform/report/QtOutput.h"
#include "platform/ui/DefaultButton.h"
#include "platform/ui/WheelRule.h"
#include "platform/ui/WindowFit.h"
#include "platform/ui/QtUi.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("kovra-iras");
    ui::install(std::make_unique<ui::QtService>());
    ui::installDefaultButtonRule();
    ui::installPopupRule();
    ui::installWheelRule();
    report::installOutput(std::make_unique<report::QtOutput>());
    // Encrypted free tables open with the stored table passwords.
    shell::InstallTablePasswords({}, [](shell::Notices&& notices) { shell::ShowNotices(std::move(notices)); });
    FormCompany = new TFormCompany;
    FormCompany->show();
    const int exitCode = app.exec();
    delete FormCompany;
    FormCompany = nullptr;
    releaseConnections();
    return exitCode;
}
