#pragma once
// The manifest of an archive: one delimited line per archived PDF for the document-management
// system, from the user's P_HIST2 rows (annual tax statement) or P_HIST4 rows (pay history).
#include "common/RunResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}

namespace distribution {

class ArchiveSettings;

struct ManifestRow {
    QString EmpNo;        // names the employee in a message, not written
    QString Worker;       // the GPID
    QString PeriodEnd;    // Pay_Period_End_Date and Payment_Date
    QString DisplayDate;  // the PDF's file date
    QString FileName;
};

// The report names of the annual tax statement's five documents, in manifest order.
const QStringList& TaxStatementReportNames();

// The tax forms' rows of the user (the five report names), by employee and document order; the
// period end is the income year's 31 December.
bool ReadTaxStatementManifestRows(db::Connection& conn, const QString& userId, const QString& incomeYear,
                                  std::vector<ManifestRow>* rows, QString* error);
// The pay-history rows of the user and report name, by employee; the period end is the row's own.
bool ReadPayHistoryManifestRows(db::Connection& conn, const QString& userId, const QString& reportName,
                                std::vector<ManifestRow>* rows, QString* error);

struct Manifest {
    QString FileName;
    QByteArray Content;  // empty when there are no rows: no manifest is written
    int Lines = 0;       // data lines, without the header
};

// The manifest's bytes: the header when "MANIFESTHEADER" is "YES" (any case), ten columns joined by
// "DELIMETER" ("," without the row; an empty one joins them directly), check numbers counted on from
// "RNO" (0 without the row), lines ended by CR LF, values unquoted. Refused, naming the setting or the
// employee: an "RNO" that is not a whole number, a value holding the delimiter, CR or LF, a character
// the one-byte file cannot hold.
RunResult BuildManifest(const ArchiveSettings& settings, const QDateTime& runDateTime,
                        const std::vector<ManifestRow>& rows, Manifest* out);

// Writes the manifest's bytes to `path` whole (under a temporary name renamed into place), or not at all.
RunResult SaveManifest(const Manifest& manifest, const QString& path);

} // namespace distribution
