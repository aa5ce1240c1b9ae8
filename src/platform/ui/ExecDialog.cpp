#include "Ui.h"
#include "WindowFit.h"

#include <QDialog>

namespace ui {

int execDialog(QDialog& dialog)
{
    fitWindow(dialog);
    return service().execDialog(dialog);
}

} // namespace ui
