#pragma once
// The program's own tables and the columns and indexes it adds to payroll tables, kept at level 2.6
// of PAYPARA.IR8A_VERSION. The logon runs the ladder at every company logon as ADSSYS; F10 in the
// picker re-indexes two tables and sets the level back to 2.0 so the next logon runs it again.
#include "common/Currency.h"
#include "platform/db/Connection.h"
#include "shell/Notices.h"

#include <QString>
#include <QStringList>
#include <vector>

class RunFeedback;

namespace shell {

inline const QString GroupIrasApi2019 = QStringLiteral("IRASAPI2019");
inline const QString GroupEIras = QStringLiteral("E_IRAS");

// A column of a program table: the AddField type code ("C", "$", "I", "TS", "M" memo, "+" AutoInc,
// ...) and, for "C", its size.
struct ProgramColumn {
    QString name;
    QString code;
    int size = 0;
};

struct ProgramIndex {
    QString name;
    QString expression;  // "A;B;C"
};

struct ProgramTable {
    QString name;
    std::vector<ProgramColumn> columns;  // as created; the ladder adds the rest
    std::vector<ProgramIndex> indexes;
    bool dictionaryOnly = false;         // E_IRAS: a free-table company must already have it
};

// IRASAPI, IRASAPI_DTL, IRASAPI_LOG, IRASAPI_REPORT, IRASAPI_SETUP, IRASAPI_TEMP (group
// "IRASAPI2019", in this order) and E_IRAS (group "E_IRAS").
const std::vector<ProgramTable>& programTables();

// Upgrade levels.
inline const Currency LevelReindexed = Currency::fromRaw(20000);  // 2.0
inline const Currency Level24 = Currency::fromRaw(24000);
inline const Currency Level25 = Currency::fromRaw(25000);
inline const Currency LevelCurrent = Currency::fromRaw(26000);    // 2.6, this release

// IR8A_VERSION of the first PAYPARA row; missing column, no row or empty give 0.
Currency ReadUpgradeLevel(db::Connection& conn);
// Writes IR8A_VERSION of the first PAYPARA row (a row is added when there is none).
bool WriteUpgradeLevel(db::Connection& conn, Currency level, QString* error = nullptr);

// Dictionary: the table is in the dictionary. Free tables: "SELECT * FROM <table>" opens, given the
// free-table password of an encrypted table whatever `encrypted` says (the payroll encrypts more
// tables than the callers name as encrypted).
bool TableExists(db::Connection& conn, const QString& table, bool encrypted);

// Every "System Update" step text given since the last clear, in order (read by tests and support).
QStringList& UpgradeStepHistory();

// Creates the missing tables of a group, each with a "Creating table - <name>" step in a "System
// Update" progress of its own on `steps`; on a dictionary each new table is granted to PENDRA8. E_IRAS
// is only created on a dictionary. False with "<error>\n\r<statement>" in `error`; a table whose
// creation failed is not left half made.
bool CreateIrasTables(db::Connection& conn, const QString& group, QString* error, RunFeedback& steps);

enum class AddFieldResult {
    NoTable,     // the table does not exist: nothing happens
    Unchanged,   // the column is there and compares equal, or the code has no clause for the case
    Added,
    Altered,     // a table rebuild with the new declared type, data kept
    Failed,      // message in `notices`; the table is as it was; the upgrade goes on
    OpenFailed,  // the table could not be read: message in `notices`, the logon ends
};

// The add-or-alter of one column (table t, column f, encrypted e, size text n, type code c):
// a missing column is added; an existing one is compared (type, and size for strings) when c is
// "AS" or "IC" or n is "0", and rebuilt with the code's type when it differs.
AddFieldResult AddField(db::Connection& conn, const QString& table, const QString& field, bool encrypted,
                        const QString& size, const QString& code, Notices& notices);

// The index routines. Each works on a connection of its own to the company database (as ADSSYS on a
// dictionary), prepares the table (SetInit) and (re)creates its indexes, dropping only those.
// CreateINDEXIRDX8A puts its own error in `notices` and returns false; the others return false with
// the error in `error` for the caller to end the logon with (`notices` holds what the administrator
// switch had to say).
bool CreateINDEXIRDX8A(db::Connection& company, Notices& notices);
bool CreateINDEXIRDX8A_CHECK(db::Connection& company, Notices& notices, QString* error = nullptr);
bool CreateINDEXIR8A_ADJ_CHECK(db::Connection& company, Notices& notices, QString* error = nullptr);
bool CreateINDEXIRASAPI_TEMP(db::Connection& company, Notices& notices, QString* error = nullptr);

struct UpgradeResult {
    bool ok = true;          // false: the logon ends (its message is in `notices`)
    bool complete = false;   // every step succeeded and the level is 2.6
    bool worked = false;     // some level's work ran
    Currency level;          // the level recorded at the end
    QString error;           // the text of the message that ended the logon
    Notices notices;         // every message of the run, in order, for the caller to show
};

// The ladder, steps 1-4: IR8A_VERSION, E_IRAS, the level 2.4/2.5 work and the level 2.6 work. Runs
// as ADSSYS and leaves the connection so; a level is recorded only when all of its steps succeeded.
// Each group of "System Update" steps is one progress on `steps` (the logon's window, or a tool's
// console), begun with an empty text; each step sets its text.
UpgradeResult RunSchemaUpgrade(db::Connection& conn, RunFeedback& steps);

// The logon's steps 4 and 5: the ladder, then back to PENDRA8 (also after a failure).
UpgradeResult UpgradeCompanyDatabase(db::Connection& conn, RunFeedback& steps);

struct [[nodiscard]] ReindexResult {
    bool ok = false;  // false when cancelled or failed
    Notices notices;  // the driver's message of a failed step, or the completion message
};

// F10 in the picker's company grid for the company at `companyDbPath`, after the caller showed the
// warning and asked "Re-indexing tables ?" (`confirmed`: Yes). The connection is left disconnected on
// that path; when confirmed, the two index rebuilds and the revision fix run as ADSSYS, then
// IR8A_VERSION := 2.0 as PENDRA8. After a failed step the connection is switched back to the payroll
// user.
ReindexResult ReindexCompany(db::Connection& conn, const QString& companyDbPath, bool confirmed);

} // namespace shell
