/*
 * Works out the archive's file and folder names from the module's settings and turns a finished
 * set of PDFs into a zip with its manifest. ArchiveSettings::Load reads the rows; the name
 * templates built from them feed both the names of one run and the patterns for the names of any
 * run. FinishArchive tests names, files and manifest before it writes, stages both outputs,
 * publishes them together and deletes the PDFs last. It works in the folders that
 * LoadArchiveFolder gives, so that call comes first.
 */
#include "ArchiveKit.h"
#include "ArchiveManifest.h"

#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/paths/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace distribution {

namespace {

const QString GroupToken = QStringLiteral("<GROUP>");
const QString DateFormatToken = QStringLiteral("<DATEFORMAT>");
const QString DefaultWorkFolder = QStringLiteral("C:\\TEMP");

// The longer token wins; the shorter one is only looked for when the longer one is absent.
void replaceToken(QString& text, const QString& longToken, const QString& longValue, const QString& shortToken,
                  const QString& shortValue)
{
    // The choice is made once for the whole text: in "DD-D" the single D stays, giving "05-D" on
    // the fifth.
    if (text.contains(longToken))
        text.replace(longToken, longValue);
    else if (text.contains(shortToken))
        text.replace(shortToken, shortValue);
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The fields of a date format in the order their tokens are replaced, each with its long (padded)
// and short token.
constexpr int YearField = 2;
// A field's index is its place in DateTokens and in the values of ApplyDateFormat; YearField and
// both lists have to keep the same order.
constexpr int DateFields = 6;
const char* const DateTokens[DateFields][2] = {{"DD", "D"}, {"MM", "M"}, {"YYYY", "YY"},
                                               {"HH", "H"}, {"NN", "N"}, {"SS", "S"}};

// The upper-cased format with each field's token replaced by `text`(field, padded).
QString replaceDateTokens(const QString& format, const std::function<QString(int field, bool padded)>& text)
{
    // Fields are replaced one after another in the same text, so what the callback returns must
    // hold no letter of a later token; digits meet that. Literal letters in the format come out in
    // upper case, and a D, M, H, N or S among them can be read as a token.
    QString out = format.toUpper();
    for (int field = 0; field < DateFields; ++field)
        replaceToken(out, QLatin1String(DateTokens[field][0]), text(field, true), QLatin1String(DateTokens[field][1]),
                     text(field, false));
    return out;
}

QString withDateFormat(QString name, const QString& format, const QDateTime& at)
{
    if (!format.isEmpty() && name.toUpper().contains(DateFormatToken))
        name.replace(DateFormatToken, ApplyDateFormat(format, at), Qt::CaseInsensitive);
    return name;
}

// A file name setting with its group applied: the run's moment is all that is left to fill in.
struct NameTemplate {
    QString Name;
    QString Format;
};

NameTemplate zipNameTemplate(const ArchiveSettings& settings)
{
    const ArchiveSetting zip = settings.Setting(QLatin1String(archive_key::ZipFile));
    QString name = zip.Parameter;
    // An existing but empty ZIPGROUP removes the token; only a missing row leaves it.
    if (name.toUpper().contains(GroupToken) && settings.Has(QLatin1String(archive_key::ZipGroup)))
        name.replace(GroupToken, settings.Parameter(QLatin1String(archive_key::ZipGroup)), Qt::CaseInsensitive);
    return {name, zip.Format};
}

NameTemplate manifestNameTemplate(const ArchiveSettings& settings)
{
    const ArchiveSetting manifest = settings.Setting(QLatin1String(archive_key::ManifestFile));
    // An empty group counts like a missing one here and leaves the token in the name, where an
    // empty ZIPGROUP removes it.
    const QString group = settings.Parameter(QLatin1String(archive_key::ManifestGroup));
    QString name = manifest.Parameter;
    if (name.toUpper().contains(GroupToken) && !group.isEmpty())
        name.replace(GroupToken, group, Qt::CaseInsensitive);
    return {name, manifest.Format};
}

// What the date format gives at any moment: each token stands in as a character no format holds,
// which then becomes the digits it may give.
QString anyDatePattern(const QString& format)
{
    // Even codes from U+E000 stand for the long token, odd ones for the short: YYYY is U+E004, YY
    // is U+E005. These private-use characters contain no token letters, so later replacements pass
    // over them.
    const auto stand = [](int field, bool padded) { return QChar(0xE000 + 2 * field + (padded ? 0 : 1)); };
    const QString marked = replaceDateTokens(format, [&](int field, bool padded) { return QString(stand(field, padded)); });
    // For "YYYY-M" the marked text is U+E004, a dash and U+E003, and the pattern is four digits, a
    // literal dash and one or two digits.
    QString pattern;
    for (const QChar c : marked) {
        // A short field may give one digit or two, the year included: 2005 under YY is "5".
        const int mark = c.unicode() - 0xE000;
        if (mark < 0 || mark >= 2 * DateFields)
            pattern += QRegularExpression::escape(QString(c));
        else if (mark % 2 == 1)
            pattern += QStringLiteral("[0-9]{1,2}");
        else
            pattern += mark / 2 == YearField ? QStringLiteral("[0-9]{4}") : QStringLiteral("[0-9]{2}");
    }
    return pattern;
}

// Every name that the template gives, whatever the moment of the run.
QRegularExpression anyRunsName(const NameTemplate& name)
{
    if (name.Format.isEmpty())
        return QRegularExpression(QRegularExpression::escape(name.Name));
    QStringList parts;
    // The pieces around the token are escaped one by one, so that the dot of ".zip" matches only a
    // dot, and the date pattern is put where each token stood.
    for (const QString& part : name.Name.split(DateFormatToken, Qt::KeepEmptyParts, Qt::CaseInsensitive))
        parts << QRegularExpression::escape(part);
    return QRegularExpression(parts.join(anyDatePattern(name.Format)));
}

bool isPlainFileName(const QString& name)
{
    // Names and user ids are appended to the archive folder, so a separator or a dot name would
    // lead elsewhere. An empty text passes; the callers test for that.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool endsWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'));
}

bool isRootedPath(const QString& folder)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return drive.match(folder).hasMatch() || folder.startsWith(QLatin1Char('\\')) || folder.startsWith(QLatin1Char('/'));
}

RunResult checkName(const ArchiveSettings& settings, const char* key, const QString& name)
{
    if (name.trimmed().isEmpty())
        return RunResult::Failure(QStringLiteral("The archive setting %1 of module %2 gives no file name.")
                                      .arg(QLatin1String(key), settings.Module()));
    if (!isPlainFileName(name))
        return RunResult::Failure(QStringLiteral("The archive setting %1 of module %2 gives \"%3\", which is not a plain file name.")
                                      .arg(QLatin1String(key), settings.Module(), name));
    return RunResult::Success();
}

// The rows' files as they lie in the folder (letter case may differ from the row), each named once.
RunResult runFiles(const QString& localFolder, const std::vector<ManifestRow>& rows, QStringList* files)
{
    // A row's "A1.PDF" finds "a1.pdf", and the list gets the folder's spelling, which a
    // case-sensitive file system needs to open the file.
    QHash<QString, QString> present; // lower-case name -> the name in the folder
    const QDir dir(localFolder);
    // A folder that does not exist lists nothing, so the first row is reported missing; without
    // rows the result is an empty list and success.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        present.insert(name.toLower(), name);
    QHash<QString, const ManifestRow*> byName;
    files->clear();
    for (const ManifestRow& row : rows) {
        const QString key = row.FileName.toLower();
        // The map keeps pointers into rows, so rows must not change during the loop. A name seen
        // before means two documents were written to one file, and the zip would lack one of them.
        if (const ManifestRow* earlier = byName.value(key)) {
            const QString whose = earlier->EmpNo == row.EmpNo
                                      ? QStringLiteral("for two documents of employee %1").arg(row.EmpNo)
                                      : QStringLiteral("for employee %1 and again for employee %2")
                                            .arg(earlier->EmpNo, row.EmpNo);
            return RunResult::Failure(QStringLiteral("The archive file %1 is named %2: one document has replaced "
                                                     "the other. Check the file-name templates.")
                                          .arg(row.FileName, whose));
        }
        byName.insert(key, &row);
        if (!present.contains(key))
            return RunResult::Failure(QStringLiteral("The archive file %1 of employee %2 is missing from %3.")
                                          .arg(row.FileName, row.EmpNo, QDir::toNativeSeparators(localFolder)));
        *files << present.value(key);
    }
    return RunResult::Success();
}

} // namespace

void ArchiveSettings::Set(const QString& key, const QString& parameter, const QString& format)
{
    settings_.insert(key, ArchiveSetting{true, parameter, format});
}

bool ArchiveSettings::Load(db::Connection& conn, const QString& module, ArchiveSettings* out, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT \"KEY\", \"PARAMETER\", \"FORMAT\" FROM PSPARA WHERE \"CODE\" = :CODE"));
    q.bind(QStringLiteral("CODE"), module);
    if (!q.open()) {
        if (error)
            *error = QStringLiteral("Cannot read the archive settings %1: %2").arg(module, q.lastError());
        return false;
    }
    // *out is replaced as a whole, and only after the query has opened; a module without rows
    // loads as an empty set and returns true.
    ArchiveSettings settings(module);
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        settings.Set(q.asString(QStringLiteral("KEY")), q.asString(QStringLiteral("PARAMETER")),
                     q.asString(QStringLiteral("FORMAT")));
    *out = std::move(settings);
    return true;
}

QString ApplyDateFormat(const QString& format, const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    // Same order as DateTokens. At 14:07:09 on 5 March 2024 the format "yyyymmdd_hhnnss" gives
    // "20240305_140709".
    const int values[] = {d.day(), d.month(), d.year(), t.hour(), t.minute(), t.second()};
    return replaceDateTokens(format, [&](int field, bool padded) {
        if (field == YearField)
            return QString::number(padded ? d.year() : d.year() % 100);
        return padded ? twoDigits(values[field]) : QString::number(values[field]);
    });
}

QString ZipFileName(const ArchiveSettings& settings, const QDateTime& runDateTime)
{
    const NameTemplate zip = zipNameTemplate(settings);
    return withDateFormat(zip.Name, zip.Format, runDateTime);
}

QString ManifestFileName(const ArchiveSettings& settings, const QDateTime& runDateTime)
{
    const NameTemplate manifest = manifestNameTemplate(settings);
    return withDateFormat(manifest.Name, manifest.Format, runDateTime);
}

RunResult CheckArchiveNames(const ArchiveSettings& settings, const QDateTime& runDateTime)
{
    const QString zip = ZipFileName(settings, runDateTime);
    const QString manifest = ManifestFileName(settings, runDateTime);
    RunResult result = checkName(settings, archive_key::ZipFile, zip);
    if (result.IsOk())
        result = checkName(settings, archive_key::ManifestFile, manifest);
    // The manifest is written after the zip and would replace it.
    if (result.IsOk() && zip == manifest)
        result = RunResult::Failure(QStringLiteral("The archive settings ZIPFILE and MANIFESTFILE of module %1 name the same file \"%2\".")
                                        .arg(settings.Module(), zip));
    return result;
}

RunResult LoadArchiveFolder(const ArchiveSettings& settings, const QString& userId, const QString& workFolder,
                            ArchiveFolders* out)
{
    // A blank id would make the user's folder the archive root itself, and the run deletes the
    // PDFs of that folder; ".." would point above the root.
    if (userId.trimmed().isEmpty() || !isPlainFileName(userId))
        return RunResult::Failure(QStringLiteral("The user id \"%1\" cannot name an archive folder.").arg(userId));
    // A rooted setting replaces the work folder, any other is added to it. With the setting
    // "ARCH", a blank work folder and user U1, the user's folder is C:\TEMP\ARCH\U1\, and an empty
    // setting gives C:\TEMP\U1\.
    const QString zipDir = settings.Parameter(QLatin1String(archive_key::ZipDir)).trimmed();
    QString root = workFolder.trimmed().isEmpty() ? DefaultWorkFolder : workFolder.trimmed();
    if (isRootedPath(zipDir)) {
        root = zipDir;
    } else if (!zipDir.isEmpty()) {
        if (!endsWithSeparator(root))
            root += QLatin1Char('\\');
        root += zipDir;
    }
    if (!endsWithSeparator(root))
        root += QLatin1Char('\\');
    ArchiveFolders folders;
    // Each folder is kept twice: the Windows path, which the steps are given, and the mapped local
    // path, which the file work here uses.
    folders.ArchiveRoot = root;
    folders.UserArchiveFolder = root + userId + QLatin1Char('\\');
    folders.LocalRoot = paths::mapWindowsPath(root);
    folders.LocalUserFolder = paths::join(folders.LocalRoot, userId);
    *out = folders;
    return RunResult::Success();
}

RunResult DeleteFolderPdfs(const QString& localFolder)
{
    const QDir dir(localFolder);
    if (!dir.exists())
        return RunResult::Success();
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    // Subfolders and files of other kinds are left alone. The first file that cannot be removed
    // ends the loop, with earlier ones already gone.
    for (const QFileInfo& info : files) {
        if (!info.fileName().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            continue;
        QFile file(info.filePath());
        if (!file.remove())
            return RunResult::Failure(QStringLiteral("Cannot delete the file %1: %2").arg(info.filePath(), file.errorString()));
    }
    return RunResult::Success();
}

QString ArchiveNotWrittenText(const QString& localFolder)
{
    return QStringLiteral("The archive was not written. The PDF files remain in ") + QDir::toNativeSeparators(localFolder)
           + QLatin1Char('.');
}

QString BackupCompletedText(int count)
{
    return QStringLiteral("Backup completed. Files Compressed : ") + QString::number(count);
}

RunResult FinishArchive(const ArchiveSettings& settings, const ArchiveFolders& folders, const QDateTime& runDateTime,
                        const std::vector<ManifestRow>& rows, const ZipStep& zipFolder, const ArchiveQuestion& ask,
                        const ArchiveNotice& notice)
{
    RunResult result = CheckArchiveNames(settings, runDateTime);
    if (!result.IsOk())
        return result;
    QStringList files;
    result = runFiles(folders.LocalUserFolder, rows, &files);
    if (!result.IsOk())
        return result;
    // Every check of the manifest comes before the zip, so a refused manifest leaves no archive
    // without its list.
    Manifest manifest;
    result = BuildManifest(settings, runDateTime, rows, &manifest);
    if (!result.IsOk())
        return result;
    const QString zipFile = paths::join(folders.LocalRoot, ZipFileName(settings, runDateTime));
    const QString manifestFile = paths::join(folders.LocalRoot, manifest.FileName);
    // Asked only when a manifest will really be written over an existing one. Without an ask
    // function the answer counts as no. An existing zip of that name raises no question.
    if (manifest.Lines > 0 && QFileInfo::exists(manifestFile)
        && !(ask && ask(QString::fromLatin1(ManifestExistsQuestion))))
        return RunResult::Failure(ArchiveNotWrittenText(folders.LocalUserFolder));
    // Without rows the folder may not exist yet, and the zip step is handed it.
    if (!QDir().mkpath(folders.LocalUserFolder))
        return RunResult::Failure(QStringLiteral("Cannot create the folder %1.").arg(folders.LocalUserFolder));

    // The zip and its manifest appear together or not at all, whatever stops the run between them.
    // Their names hold the run's moment, so a set that a killed run of these settings left is told by
    // the names any run of them gives; the next run finishes or undoes it and clears its hidden files.
    paths::StagedFiles staged;
    QString begun;
    if (!staged.beginAlsoMatching({zipFile, manifestFile},
                                  {anyRunsName(zipNameTemplate(settings)), anyRunsName(manifestNameTemplate(settings))},
                                  &begun))
        return RunResult::Failure(begun);
    // The job gets the zip's final path and its staged one; the zip has to be written to the
    // staged path for publish to bring it out.
    const ZipJob job{folders.LocalUserFolder, files, zipFile, staged.stage(zipFile), QString()};
    int count = 0;
    // Leaving before publish keeps both final names untouched, and the PDFs stay for another try.
    // A missing zip step counts as a failed one.
    if (!zipFolder || !zipFolder(job, &count))
        return RunResult::Failure(ArchiveNotWrittenText(folders.LocalUserFolder));
    if (manifest.Lines > 0) {
        result = SaveManifest(manifest, staged.stage(manifestFile));
        if (!result.IsOk())
            return result;
    }
    QString error;
    if (!staged.publish(&error))
        return RunResult::Failure(error);
    if (notice)
        notice(BackupCompletedText(count));
    // Last, because the PDFs must stay until publish has succeeded. Every PDF in the folder goes,
    // listed in rows or not, and a file that cannot be deleted makes the result an error although
    // the archive is already in place.
    return DeleteFolderPdfs(folders.LocalUserFolder);
}

} // namespace distribution
