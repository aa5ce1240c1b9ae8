/*
 * Turns the raw command line into one Arguments value, or into nothing plus a message that names
 * the argument at fault. ParseArguments checks the count, decodes the texts, copies them by
 * position and then validates them in turn, so the first failure is the one reported. onServer
 * judges by databaseFolder alone, and both the connection type check and databasePath build on it.
 * Messages count arguments from 1 while the list counts from 0, so "Argument 5" is a[4].
 */
#include "SubmitterArgs.h"

#include "common/GlobalFunctions.h"
#include "platform/db/ServerAddress.h"
#include "platform/paths/Paths.h"

#include <QRegularExpression>

namespace submitter {

bool Arguments::onServer() const { return db::isServerAddress(databaseFolder); }

// The name matters only for a company in a file: DEMO becomes DEMO.ADD under the mapped folder. A
// server address is returned unchanged and databaseName plays no part in the result.
QString Arguments::databasePath() const
{
    if (onServer())
        return databaseFolder;
    return paths::join(paths::mapWindowsPath(databaseFolder), databaseName + ".ADD");
}

namespace {

bool allDigits(const QString& text, int length)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() == length && digits.match(text).hasMatch();
}

// The prefix the console puts before argument 7 and 9; a text without it is taken as it is.
QString withoutPrefix(const QString& text, const QString& prefix)
{
    // The comparison is case-sensitive and one prefix is removed: "<COMPANY>ACME" gives "ACME",
    // and "<COMPANY>" alone gives an empty company.
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

} // namespace

std::optional<Arguments> ParseArguments(const QStringList& raw, QString* error)
{
    // Writes through the caller's pointer without testing it, so error must not be null.
    auto fail = [error](const QString& why) -> std::optional<Arguments> {
        *error = why;
        return std::nullopt;
    };
    // This comes before any indexing. Together with the padding of a 14-item list below, it
    // guarantees that a[0] to a[14] exist.
    if (raw.size() != 15 && raw.size() != 14)
        return fail(QStringLiteral("Expected 15 arguments (14 without a proxy), got %1.").arg(raw.size()));
    // Decoding comes after the count, and each raw argument yields exactly one entry, so a decoded
    // text cannot shift the positions.
    QStringList a;
    for (const QString& arg : raw)
        a << UnescapeSubmitterArg(arg);
    if (a.size() == 14)
        a << QString();

    // a[3] and a[10] are left out of this copying because they become numbers, which can fail,
    // further down.
    Arguments r;
    r.databaseFolder = a[0];
    r.databaseName = a[1];
    r.userId = a[2];
    r.connectionType = a[4];
    r.version = a[5];
    r.selection = withoutPrefix(a[6], QStringLiteral("<QUERY>"));
    r.batchInd = a[7];
    r.company = withoutPrefix(a[8], QStringLiteral("<COMPANY>"));
    r.year = a[9];
    r.option = a[11];
    r.submissionId = a[12];
    r.taxAgent = a[13];
    r.proxy = a[14];

    if (r.databaseFolder.isEmpty() || r.databaseName.isEmpty())
        return fail(QStringLiteral("Argument 1 or 2: the company database folder and name must not be empty."));
    // The console passes "1" for a company on a database server, "2" for a company in a file.
    if (r.onServer() != (r.connectionType == QLatin1String("1")))
        return fail(r.onServer() ? QStringLiteral("Argument 5: a company on a database server is reached with \"1\", not \"%1\".")
                                       .arg(r.connectionType)
                                 : QStringLiteral("Argument 5: \"1\" names a company on a database server, but argument 1 is "
                                                  "no server address."));
    if (r.onServer()) {
        // This local text hides the parameter of the same name. The lambda captured the caller's
        // pointer earlier, so the reason still reaches the caller, with the argument number in
        // front.
        QString error;
        if (!db::parseServerAddress(r.databaseFolder, &error))
            return fail(QStringLiteral("Argument 1: ") + error);
    }
    if (r.userId.isEmpty())
        return fail(QStringLiteral("Argument 3: the user id must not be empty."));
    bool ok = false;
    r.logId = a[3].toLongLong(&ok);
    // toLongLong also accepts a sign, so "+5" converts to 5 and only allDigits turns it away.
    // Passing the text's own size leaves the length open.
    if (!ok || r.logId <= 0 || !allDigits(a[3], a[3].size()))
        return fail(QStringLiteral("Argument 4: the log id must be a number above 0, not \"%1\".").arg(a[3]));
    if (r.batchInd != QLatin1String("O") && r.batchInd != QLatin1String("A"))
        return fail(QStringLiteral("Argument 8: the batch indicator must be \"O\" or \"A\", not \"%1\".").arg(r.batchInd));
    if (!allDigits(r.year, 4))
        return fail(QStringLiteral("Argument 10: the year must have four digits, not \"%1\".").arg(r.year));
    r.revision = a[10].toInt(&ok);
    // A value too large for an int clears ok, so it is refused and not cut down.
    if (!ok || r.revision < 1 || !allDigits(a[10], a[10].size()))
        return fail(QStringLiteral("Argument 11: the revision must be a number of at least 1, not \"%1\".").arg(a[10]));
    if (r.option != QLatin1String("C") && r.option != QLatin1String("L"))
        return fail(QStringLiteral("Argument 12: the IR8A option must be \"C\" or \"L\", not \"%1\".").arg(r.option));
    // The id stays text, which keeps leading zeros: "000000000012" is still twelve characters
    // long.
    if (!allDigits(r.submissionId, 12))
        return fail(QStringLiteral("Argument 13: the submission id must have twelve digits, not \"%1\".").arg(r.submissionId));
    if (r.taxAgent != QLatin1String("true") && r.taxAgent != QLatin1String("false"))
        return fail(QStringLiteral("Argument 14: the tax agent flag must be \"true\" or \"false\", not \"%1\".").arg(r.taxAgent));
    return r;
}

} // namespace submitter
