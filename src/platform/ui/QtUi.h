#pragma once
// The windows' side of the ui service (kovra_platform_qtui).
#include "Ui.h"

namespace ui {

// Fits the dialog to its content and shows it modally through the installed service.
int execDialog(QDialog& dialog);
// Lets the user choose and set up a printer through the installed service; false when cancelled.
bool choosePrinter(QPrinter& printer);

// The production service: real Qt dialogs.
class QtService : public Service {
public:
    void message(const QString& text, Icon icon, const QString& caption) override;
    Answer question(const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon,
                    const QString& caption) override;
    int execDialog(QDialog& dialog) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString folder(const QString& caption, const QString& dir) override;
    bool choosePrinter(QPrinter& printer) override;
    bool openDocument(const QString& path) override;
    bool openWebPage(const QUrl& address) override;
    void quit(int exitCode) override;
};

} // namespace ui
