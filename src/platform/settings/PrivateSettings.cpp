#include "PrivateSettings.h"

#include "platform/paths/Paths.h"
#include "platform/ui/Ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace PrivateSettings {

QString filePath() { return paths::join(paths::programFolder(), "kovra-private.ini"); }

std::optional<QString> value(const char* key)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    const QString v = ini.value(QString::fromLatin1(key)).toString();
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

std::optional<QString> require(const char* key, const QString& what)
{
    auto v = value(key);
    if (!v)
        ui::showError(what + " is not configured in kovra-private.ini.");
    return v;
}

bool write(const QMap<QString, QString>& values, QString* error)
{
    const QString path = filePath();
    {
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (error)
                *error = "Cannot write " + path;
            return false;
        }
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = "Cannot restrict the permissions of " + path;
        return false;
    }
    return true;
}

}  // namespace PrivateSettings
