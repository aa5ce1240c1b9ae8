/*
 * Points the program folder and XDG_DATA_HOME at two subfolders of a temporary folder while the
 * object lives, then clears the one and restores the other.
 */
#include "TempDir.h"
#include "platform/paths/Paths.h"

#include <QDir>

namespace testing_support {

TestEnvironment::TestEnvironment()
    : previousXdg_(qgetenv("XDG_DATA_HOME")), hadXdg_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    QDir(dir_.path()).mkpath("program");
    QDir(dir_.path()).mkpath("userdata");
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    paths::setProgramFolder(programFolder());
}

TestEnvironment::~TestEnvironment()
{
    paths::setProgramFolder({});
    // qgetenv returns an empty value for an unset variable too, hence the separate flag.
    if (hadXdg_)
        qputenv("XDG_DATA_HOME", previousXdg_);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TestEnvironment::programFolder() const { return dir_.path() + "/program"; }
QString TestEnvironment::dataHome() const { return dir_.path() + "/userdata"; }

} // namespace testing_support
