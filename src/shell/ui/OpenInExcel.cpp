#include "shell/ui/OpenInExcel.h"

#include "platform/paths/Paths.h"
#include "platform/ui/Ui.h"

#include <QDir>

namespace shell {

bool OpenInExcel(const QString& path)
{
    const QString file = paths::mapWindowsPath(path);
    if (ui::openDocument(file))
        return true;
    // Without a desktop program for the file the user still has to find it, so say where it is.
    ui::showMessage(QStringLiteral("The file is saved as %1. No program on this computer could open it.")
                        .arg(QDir::toNativeSeparators(file)));
    return false;
}

} // namespace shell
