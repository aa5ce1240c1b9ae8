#pragma once
#include "Ui.h"

namespace ui {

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
    void quit(int exitCode) override;
};

} // namespace ui
