/*
 * Passes dialogs and printer choices to the current service, calling fitWindow() on a dialog
 * first.
 */
#include "QtUi.h"
#include "WindowFit.h"

#include <QDialog>

namespace ui {

int execDialog(QDialog& dialog)
{
    fitWindow(dialog);
    return service().execDialog(dialog);
}

bool choosePrinter(QPrinter& printer) { return service().choosePrinter(printer); }

} // namespace ui
