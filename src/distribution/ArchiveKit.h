#pragma once
// What the two archive runs (the annual tax statement and the pay history) share: their PSPARA
// settings, the per-user archive folder, the zip and manifest names, the zip step and the run's
// tail (checks, zip, manifest, clean-up). Nothing here asks the user anything: the questions and the
// zip step come in as callbacks that the windows provide.
#include "common/RunResult.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace distribution {

struct ManifestRow;

inline constexpr char TaxStatementArchiveModule[] = "EIRASZIP";
inline constexpr char PayHistoryArchiveModule[] = "EHISTZIP";

// Keys of PSPARA shared by both modules ("DELIMETER" is spelt as the table holds it).
namespace archive_key {
inline constexpr char ZipDir[] = "ZIPDIR";
inline constexpr char ZipFile[] = "ZIPFILE";
inline constexpr char ZipGroup[] = "ZIPGROUP";
inline constexpr char ManifestFile[] = "MANIFESTFILE";
inline constexpr char ManifestGroup[] = "MANIFESTGROUP";
inline constexpr char ManifestHeader[] = "MANIFESTHEADER";
inline constexpr char Delimiter[] = "DELIMETER";
inline constexpr char CheckNumber[] = "RNO";
} // namespace archive_key

struct ArchiveSetting {
    bool Exists = false;  // a missing row gives each key its default
    QString Parameter;
    QString Format;
};

// The PSPARA rows of one module, by KEY.
class ArchiveSettings {
public:
    explicit ArchiveSettings(QString module = {}) : module_(std::move(module)) {}

    // Reads every row of `module`; false with `error` when the table cannot be read.
    static bool Load(db::Connection& conn, const QString& module, ArchiveSettings* out, QString* error);

    QString Module() const { return module_; }
    ArchiveSetting Setting(const QString& key) const { return settings_.value(key); }
    bool Has(const QString& key) const { return settings_.contains(key); }
    QString Parameter(const QString& key) const { return settings_.value(key).Parameter; }
    void Set(const QString& key, const QString& parameter, const QString& format = {});

private:
    QString module_;
    QHash<QString, ArchiveSetting> settings_;
};

// The format's date and time tokens (DD/D, MM/M, YYYY/YY, HH/H, NN/N, SS/S) replaced by `at`, on the
// upper-cased format and each test on the text replaced so far; other characters stay upper-cased.
QString ApplyDateFormat(const QString& format, const QDateTime& at);

// The zip name: "ZIPFILE" with every "<GROUP>" replaced when a "ZIPGROUP" row exists (even an empty
// one), and "<DATEFORMAT>" by ApplyDateFormat when the row's FORMAT is not empty.
QString ZipFileName(const ArchiveSettings& settings, const QDateTime& runDateTime);
// The manifest name: "MANIFESTFILE" with "<GROUP>" replaced only by a non-empty "MANIFESTGROUP".
QString ManifestFileName(const ArchiveSettings& settings, const QDateTime& runDateTime);

// Before anything is removed: both names set, plain file names, and not the same file.
RunResult CheckArchiveNames(const ArchiveSettings& settings, const QDateTime& runDateTime);

struct ArchiveFolders {
    QString ArchiveRoot;        // "ZIPDIR" in its Windows spelling, ending in "\"
    QString UserArchiveFolder;  // ArchiveRoot + UserId + "\"
    QString LocalRoot;          // both folders on this machine
    QString LocalUserFolder;
};

// An empty or relative "ZIPDIR" lies under `workFolder` (the user's work folder, "C:\TEMP" when
// none is set), never under the current folder.
RunResult LoadArchiveFolder(const ArchiveSettings& settings, const QString& userId, const QString& workFolder,
                            ArchiveFolders* out);

// Removes the files of the folder whose names end in ".pdf", in any letter case. A missing folder
// holds none.
RunResult DeleteFolderPdfs(const QString& localFolder);

// What the zip step packs: the run's own files of `Folder` (bare names) into `WritePath`, the
// archive's temporary name; `ZipFile` is where it will stand, asked about when it exists.
struct ZipJob {
    QString Folder;
    QStringList Files;
    QString ZipFile;
    QString WritePath;
    QString Password;
};
// The zip step of the windows: false when the user declined to replace an existing archive or the
// archive could not be written (the step has told the user); *count: the files packed.
using ZipStep = std::function<bool(const ZipJob& job, int* count)>;
// Tells the user the end of a run that wrote its archive.
using ArchiveNotice = std::function<void(const QString& text)>;

// "Backup completed. Files Compressed : " + count.
QString BackupCompletedText(int count);
// Asks a Yes/No question; true for Yes.
using ArchiveQuestion = std::function<bool(const QString& question)>;

inline constexpr char ManifestExistsQuestion[] = "Manifest file already exists, Do you wish to overwrite it?";

// "The archive was not written. The PDF files remain in " + folder + "."
QString ArchiveNotWrittenText(const QString& localFolder);

// The run's tail once its PDFs are written. First the checks: the names, a file name that two rows
// share (one form would have replaced the other), a row whose file is missing, the manifest built
// from `rows`, an existing manifest replaced only when the question says Yes. Then the rows' files
// (nothing else of the folder) are zipped and the manifest written, both under temporary names and
// moved into place together; only then is `notice` told and the PDFs removed. Any stop leaves the
// PDFs, and neither a new zip nor a new manifest under its name. A zip and manifest that a killed run
// of these settings (at whatever moment) was putting in place are first finished or undone, and that
// run's hidden files removed; its zip in place, told by the moment in its name, finishes the pair also
// when its hidden journal was removed since.
RunResult FinishArchive(const ArchiveSettings& settings, const ArchiveFolders& folders, const QDateTime& runDateTime,
                        const std::vector<ManifestRow>& rows, const ZipStep& zipFolder, const ArchiveQuestion& ask,
                        const ArchiveNotice& notice);

} // namespace distribution
