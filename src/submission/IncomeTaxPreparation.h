#pragma once
// What the income-tax format dialog and the API console check and prepare before a run: the output
// names, the batch list, the nationality mapping, the employee fix-up grids and the postal-code flag.
// Plain functions over the company connection; the dialogs show what they return.
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

// The output folder of the submission files: KOVRA.ini [SETTING] IRAS_OUTPUT_DIR of the program
// folder, "C:\KOVRASYS\QN8\IRAS\" when missing, through the path mapping.
QString IncomeTaxOutputFolder();

// A text made safe as part of a file name: path separators, ".." and control characters become "_".
QString CleanFileNamePart(const QString& text);

// The five output names of a submission dialog, in the order IR8A, IR8S, Appendix 8A, supplement,
// Appendix 8B.
struct OutputNames {
    QString Ir8a;
    QString Ir8s;
    QString App8a;
    QString Supplement;
    QString App8b;
};

// folder + code + "IRAS_IR8A_" + stamp "YYYYMMDDHHMM" + ".txt" and so on, the clock read once per
// name; one separator between folder and name, none added after a folder that ends with one.
OutputNames IncomeTaxFileNames(const QString& folder, const QString& companyCode,
                               const std::function<QDateTime()>& clock = &QDateTime::currentDateTime);
// The file names that the default name at `path` (or an Appendix 8B chunk name made from one) has
// when made in another minute: the same name with any time stamp, as a pattern that matches a whole
// file name. None for a name of another form, such as one the user typed.
std::optional<QRegularExpression> IncomeTaxNameOfOtherMinutes(const QString& path);
// The gateway's names: folder + code + "_IRAS_IR8A.txt" and so on, "_CS_..." at the root folder.
OutputNames GatewayFileNames(const QString& folder, const QString& companyCode);

// One entry of the batch list: its text and its value ("O", or the revision as a number).
struct BatchItem {
    QString Display;
    QString Value;
};

// "Original" first, then one "Amendment" entry per revision of the user's IR8A_ADJ rows of the year.
bool LoadBatchItems(db::Connection& conn, const shell::WorkingContext& context, QList<BatchItem>& items,
                    QString* error);
// 1 for "O", otherwise the value as a number.
int RevisionOfBatch(const QString& value);
// "O" for "O", otherwise "A".
QString BatchIndOfBatch(const QString& value);

// The employee IN-list of the user's selection: "AND EMPLOYEE.EMP_NO IN(...)" with its binds,
// or empty for nobody.
struct EmployeeInList {
    QString Condition;
    QVariantMap Binds;
    bool IsEmpty() const { return Condition.isEmpty(); }
};

enum class GridEditor { Plain, NationalityLookup, Gender };

struct GridColumn {
    QString Field;   // the query's field
    int Width = 0;   // in characters
    QString Title;
    GridEditor Editor = GridEditor::Plain;
    QString Stored;  // the EMPLOYEE column it is saved to
};

// One of the employee fix-up grids: the window's texts, the query (the IN-list goes in before line
// InListAt), the columns, the read-only fields and the message that stops the run when rows remain.
struct FixupGrid {
    QString Caption;
    QString Note;
    QStringList Lines;
    int InListAt = 0;
    QList<GridColumn> Columns;
    QStringList ReadOnly;
    bool GenderVisible = false;
    bool LookupBound = false;
    QString Message;
};

// National code, FIN number, gender and address, in the order they are checked.
QList<FixupGrid> IncomeTaxFixupGrids();
// The grid's query on `query` with DATE1 (1 January of the income year), NEXT_DATE (1 January of the
// assessment year) and the IN-list's binds.
void PrepareFixupQuery(db::Query& query, const FixupGrid& grid, const EmployeeInList& employees,
                       const shell::WorkingContext& context);

// Marks the listed employees paid in the year and hired before the next without a six-character
// postal code with a foreign address (IS_EA_OLD 'F'). The rows changed, or -1 with *error.
int MarkForeignAddresses(db::Connection& conn, const shell::WorkingContext& context, const EmployeeInList& employees,
                         QString* error);
QString ForeignAddressMessage(int count);

// The 'NAT' codes whose N1CLAIM is empty.
bool UnmappedNationalityCodes(db::Connection& conn, QStringList& codes, QString* error);

// The saved value of an entered authority code: the trimmed code when IRAS_NAT_2007 holds it exactly,
// else empty with *message "Invalid IRAS Nationality code : " + the code.
bool CheckIrasNationalityCode(db::Connection& conn, const QString& entered, QString& saved, QString* message);
// Stores the checked value of one 'NAT' code into `saved`; a refused code is stored blank. False with
// *error when the database fails; *message carries the check's text.
bool SaveNationalityMapping(db::Connection& conn, const QString& code, const QString& entered, QString& saved,
                            QString* message, QString* error);
// Fills empty mappings from IR8ACODE (non-empty codes only, through the check). The check's texts go
// to *messages. False with *error at the first database failure; the rows saved so far stay.
bool PrefillNationalityMapping(db::Connection& conn, QStringList* messages, QString* error);

// Saves an employee's edited grid columns with one bound UPDATE; only the columns the grids edit are
// accepted. False with *error.
bool UpdateEmployeeColumns(db::Connection& conn, const QString& empNo, const QVariantMap& values, QString* error);

// What a generator window's creation clears: every IRAS_ADDR postal code blanked and the user's
// ERRORLOG rows deleted. The first failure's text, or empty.
QString ClearRunTables(db::Connection& conn, const QString& userId);

// The texts of the checks.
inline const QString NationalityNotDefinedMessage =
    QStringLiteral("Nationality code not defined. Please setup the IRAS code!");
inline const QString NationalityStopMessage =
    QStringLiteral("Please setup the IRAS code to continue the IRAS submission!");
inline const QString ValidationErrorsMessage =
    QStringLiteral("There are validation errors reported. Please resolve the problem to output the submission!");
inline const QString ValidatingEmployeesText =
    QStringLiteral("Validating employee data in progress, please wait !");
