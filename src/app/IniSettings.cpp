/*
 * Reads an INI file into a flat map and picks the start-up values out of it by section and key.
 * The text is parsed once, then each value is looked up, defaulted and cut to length on its own. A
 * missing or unreadable file leaves the struct's defaults, and fileFound and readError tell the
 * two cases apart. A separate helper settles the data folder.
 */
#include "IniSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

using Entries = QHash<QString, QString>;  // "SECTION\nKey" -> value

// Parsed names never contain a line break, so "A" with "BC" and "AB" with "C" stay distinct.
QString entryKey(const QString& section, const QString& key) { return section + QLatin1Char('\n') + key; }

// The old INI reader matched section and key names exactly, kept the first of duplicate keys and
// dropped one pair of quotes around a value; this does the same.
Entries parse(const QString& text)
{
    Entries entries;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A heading without its closing bracket still counts: "[PATH" gives PATH.
            section = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without an equals sign and lines with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The length check spares a lone quote, which is both first and last character.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const QString k = entryKey(section, key);
        if (!entries.contains(k))
            entries.insert(k, value);
    }
    return entries;
}

QString read(const Entries& entries, const char* section, const char* key, const QString& defaultValue = {})
{
    const auto it = entries.constFind(entryKey(QLatin1String(section), QLatin1String(key)));
    // The default serves a missing key only: "TAXAGENT=" reads as empty, not "false", and
    // taxAgentValid() rejects it.
    const QString value = it == entries.constEnd() ? defaultValue : it.value();
    return value.left(IniValueMaxLength);
}

} // namespace

IniSettings readIniSettings(const QString& path)
{
    IniSettings s;
    if (!QFileInfo::exists(path))
        return s;
    s.fileFound = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.readError = file.errorString();
        return s;
    }
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in front would hide the bracket of a section heading on the first
    // line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const Entries e = parse(text);

    s.dictionary = read(e, "PATH", "DICTIONARY");
    s.serverType = read(e, "SETTING", "SERVERTYPE");
    s.communicationType = read(e, "SETTING", "CommunicationType");
    s.proxy = read(e, "SETTING", "PROXY");
    s.taxAgent = read(e, "SETTING", "TAXAGENT", QStringLiteral("false"));
    s.sqlLimit = read(e, "SETTING", "SETSQLLIMIT");
    s.dir = read(e, "PATH", "DIR");
    s.adDomain = read(e, "SETTING", "AD_DOMAIN");
    s.consolidatedDatabase = read(e, "SETTING", "CONSOLED_DATABASE");
    s.cryptograph = read(e, "SETTING", "Cryptograph");
    return s;
}

QString dataFolderFor(const QString& programFolder, const QString& dir)
{
    QString folder = dir.isEmpty() ? programFolder : dir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
