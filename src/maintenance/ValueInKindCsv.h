#pragma once
// The value-in-kind CSV imports of the benefits editor: one employee per line, written into the
// employee's first-address Appendix 8A record (IRDX8A) of the editor's document and revision. Each
// line is its own transaction, so a failing line changes nothing of its employee and the run goes
// on; the failures are listed once in the run's message list.
#include "common/Currency.h"
#include "common/RunResult.h"
#include "maintenance/ImportSummary.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <optional>

class RunFeedback;

namespace db {
class Connection;
}

namespace maintenance {

enum class ValueInKindImportKind {
    BenInKind,   // "Benefit In Kind -1": ImportValueInKindCsv
    BenInKind2,  // "Benefit In Kind -2  [Detailed]": ImportValueInKindHotelCsv
    Fitting,     // "Fitting && Furniture": nothing
};

// The kind of the menu item's name ("BenInKind", "BenInKind2", "Fitting"); nothing for another.
std::optional<ValueInKindImportKind> ValueInKindImportKindNamed(const QString& name);

// What of the editor an import reads and changes: the document and revision of the records, the
// company (the employee's, once one of the list is imported) and the employee left open.
struct ValueInKindEditorState {
    QString DocumentType = QStringLiteral("O");
    int RecordRevision = 1;
    QString RecordCompanyCode;
    QString CurrentEmpNo;
};

// One line cut at every comma: ImportValueInKindCsv keeps double quotes and at most 25 columns,
// ImportValueInKindHotelCsv drops double quotes and keeps the first 58 of a longer line.
struct ValueInKindLine {
    QStringList Columns;
    bool ExceedsMaxColumns = false;
};
ValueInKindLine SplitValueInKindLine(const QString& line, ValueInKindImportKind kind);

// The message-list title of the imports' failures.
inline const QString ValueInKindImportTitle = QStringLiteral("Value In Kind Import");

struct [[nodiscard]] ValueInKindImportResult : RunResult {
    int LinesWritten = 0;  // lines that changed a record
    int LinesFailed = 0;   // lines reported in the message list and rolled back
    ImportSummary Summary;  // lines written, and lines skipped by reason (blank lines among them)
};

// The imports over a chosen file. Ok also when lines failed (they are in Lines and in the message
// list, each with its line number and employee); Cancelled when the user stopped the run, the lines
// before staying written; Error, with nothing written, when the file cannot be read.
// ImportValueInKindCsv runs without the first-address checks; ImportValueInKindHotelCsv with them.
// A line whose employee is not in the editor's lookup changes nothing and is not reported (a header
// line is such a line); an employee of the editor's list without a first-address record gets both
// records first; a record submitted through the API is never changed, its line is reported.
ValueInKindImportResult ImportValueInKindCsv(db::Connection& connection, const shell::WorkingContext& context,
                                             ValueInKindEditorState& editor, const QString& fileName,
                                             RunFeedback& feedback);
ValueInKindImportResult ImportValueInKindHotelCsv(db::Connection& connection, const shell::WorkingContext& context,
                                                  ValueInKindEditorState& editor, const QString& fileName,
                                                  RunFeedback& feedback);

// The hotel rates per person and month beside the record's persons, days and values: calculated,
// never stored. RATEG20 (self, spouse or child over 20) 250, RATE8TO20 100, RATE3TO7 50, RATE3 25.
struct HotelRate {
    QString Field;
    Currency Rate;
};
QList<HotelRate> HotelRatesPerPerson();

// The record's benefit items (IR8AREC rows of the employee and year with REC_ID "O", by CODE), each
// with the RATE of the first IR8ATBL row of its code (null when the code has none).
struct BenefitItem {
    QString Code;
    QVariant Rate;
};
struct [[nodiscard]] BenefitItemsResult : RunResult {
    QList<BenefitItem> Items;
};
BenefitItemsResult ReadBenefitItems(db::Connection& connection, const QString& empNo, const QString& year);

} // namespace maintenance
