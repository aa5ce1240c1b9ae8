#pragma once
#include "Ui.h"

namespace ui {

// For the command-line tools: messages go to standard error; questions take their default answer,
// and nothing modal is ever shown.
class ConsoleService : public Service {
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
