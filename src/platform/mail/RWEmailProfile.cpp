/*
 * Reads an ini file in one pass, remembering from line to line whether the wanted section is open,
 * and turns the outbox found there into a path. A file that cannot be opened and one without the
 * section both come back with found false.
 */
#include "platform/mail/RWEmailProfile.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>

namespace mail {

RWEmailProfile readRWEmailProfile(const QString& folder)
{
    RWEmailProfile profile;
    QFile file(QDir(folder).filePath(QStringLiteral("RWEmail.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return profile;
    bool inProfile = false;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Also removes the CR that a Windows line ending leaves after the split at LF.
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Another section's header closes this one, while found stays true once set.
            inProfile = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Profile"), Qt::CaseInsensitive) == 0;
            profile.found = profile.found || inProfile;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Drops lines without an equals sign or with nothing before it.
        if (!inProfile || equals <= 0 || line.startsWith(u';'))
            continue;
        const QString key = line.left(equals).trimmed();
        // Only the first equals sign separates, so a value may contain more of them. When a key is
        // repeated, the last one counts.
        const QString value = line.mid(equals + 1).trimmed();
        if (key.compare(QLatin1String("Sender"), Qt::CaseInsensitive) == 0)
            profile.sender = value;
        else if (key.compare(QLatin1String("Outbox"), Qt::CaseInsensitive) == 0)
            profile.outbox = value;
    }
    return profile;
}

QString rwEmailOutbox(const RWEmailProfile& profile, const QString& folder)
{
    return QDir(folder).absoluteFilePath(paths::mapWindowsPath(profile.outbox));
}

}  // namespace mail
