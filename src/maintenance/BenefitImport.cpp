/*
 * Imports a workbook of value-in-kind rows in two passes over the same file. The first converts
 * and checks the filled rows and gathers their problems without touching the database; if there
 * are any, the import ends with that list. Then the user's employees are loaded, and the second
 * pass reads the rows again and stores them inside one transaction, computing the residence value
 * for rows that bring none. An error or a cancel in either pass returns before the commit, and the
 * messages of the residence checks are shown after it.
 */
#include "maintenance/BenefitImport.h"

#include "common/Currency.h"
#include "common/TextFunctions.h"
#include "maintenance/Appendix8AChecks.h"
#include "maintenance/Appendix8AValues.h"
#include "maintenance/BenefitRecords.h"
#include "maintenance/ImportAmounts.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Transaction.h"
#include "platform/xls/Workbook.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <iterator>

namespace maintenance {

namespace {

// Reading starts at this row of the sheet; the rows above it are not looked at.
constexpr int kFirstRow = 9;

// Decides what a cell that does not convert leads to. A bad Amount is listed and reading goes on,
// while a bad Date or WholeNumber stops the import. Text and Coded cells are kept as texts; the
// accepted codes are checked separately.
enum class CellKind { Amount, Text, Coded, Date, WholeNumber };

// The column is the key under which the value is stored. The name differs from it in places, such
// as AVRENT_EMPLOYEE for AVRENT_EMPLOYEE1, and is used for messages alone.
struct BenefitColumn {
    const char* column;  // IRDX8A
    const char* name;    // in the conversion message
    CellKind kind;
};

// Columns B to BD in their order. Text-kind cells of amount and date columns are read as amounts
// and dates, as every reader of the record takes them.
const BenefitColumn kColumns[] = {
    {"RESIDENCE_VALUE", "RESIDENCE_VALUE", CellKind::Amount},
    {"ADDR1", "ADDR1", CellKind::Text},
    {"ADDR2", "ADDR2", CellKind::Text},
    {"ADDR3", "ADDR3", CellKind::Text},
    {"POSTAL", "POSTAL", CellKind::Text},
    {"OCCP_FROM", "OCCP_FROM", CellKind::Date},
    {"OCCP_TO", "OCCP_TO", CellKind::Date},
    {"NO_OF_DAY", "NO_OF_DAY", CellKind::Amount},
    {"AV/RENT_EMPLOYER", "AVRENT_EMPLOYER", CellKind::Amount},
    {"AVRENT_EMPLOYEE1", "AVRENT_EMPLOYEE", CellKind::Amount},
    {"FURNITURE_VALUE", "FURNITURE_VALUE", CellKind::Amount},
    {"PUBLICUTILITIES", "PUBLICUTILITIES", CellKind::Amount},
    {"TEL", "TEL", CellKind::Amount},
    {"PAGER", "PAGER", CellKind::Amount},
    {"SUITCASE", "SUITCASE", CellKind::Amount},
    {"GOLFBAG", "GOLFBAG", CellKind::Amount},
    {"CAMERA", "CAMERA", CellKind::Amount},
    {"SERVANT", "SERVANT", CellKind::Amount},
    {"DRIVER", "DRIVER", CellKind::Amount},
    {"TOTAL_ACCUM", "TOTAL_ACCUM", CellKind::Amount},
    {"COST_OF_HOME", "COST_OF_HOME", CellKind::Amount},
    {"INTEREST_PAYMENT1", "INTEREST_PAYMENT", CellKind::Amount},
    {"LIFE_INSURANCE1", "LIFE_INSURANCE", CellKind::Amount},
    {"FREE_HOLIDAY1", "FREE_HOLIDAY", CellKind::Amount},
    {"EDUCATIOANL_EXPENSE1", "EDUCATIOANL_EXPENSE", CellKind::Amount},
    {"NON_MONETORY_AWARD1", "NON_MONETORY_AWARD", CellKind::Amount},
    {"CLUD_FEE1", "CLUD_FEE", CellKind::Amount},
    {"ASSET_GAIN1", "ASSET_GAIN", CellKind::Amount},
    {"VEHICLE_COST1", "VEHICLE_COST", CellKind::Amount},
    {"CAR_BENEFIT1", "CAR_BENEFIT", CellKind::Amount},
    {"FURNITURE_RENT", "FURNITURE_RENT", CellKind::Amount},
    {"HOTEL_ACCOMMODATION", "HOTEL_ACCOMMODATION", CellKind::Amount},
    {"HOTEL_AMT", "HOTEL_AMT", CellKind::Amount},
    {"FURNITURE_INDICATOR", "FURNITURE_INDICATOR", CellKind::Text},
    {"NO_OF_EMP_SHARE", "NO_OF_EMP_SHARE", CellKind::WholeNumber},
    {"DIRECTOR_FEE", "DIRECTOR_FEE", CellKind::Amount},
    {"FUND_DESC", "FUND_DESC", CellKind::Text},
    {"ACCRUED_1", "ACCRUED_1", CellKind::Amount},
    {"ACCRUED_2", "ACCRUED_2", CellKind::Amount},
    {"FUND_PAID_EMPLOYER", "FUND_PAID_EMPLOYER", CellKind::Amount},
    {"REMARK", "REMARK", CellKind::Text},
    {"IS_MANDATORY", "IS_MANDATORY", CellKind::Coded},
    {"IS_CHARGED", "IS_CHARGED", CellKind::Coded},
    {"PR_CONT_STATUS", "PR_CONT_STATUS", CellKind::Coded},
    {"RENOUNCEMENT_SPR", "RENOUNCEMENT_SPR", CellKind::Date},
    {"OTHER_CPFEE", "OTHER_CPFEE", CellKind::Amount},
    {"OTHER_CPFER", "OTHER_CPFER", CellKind::Amount},
    {"VARIANCE_ER", "VARIANCE_ER", CellKind::Amount},
    {"OTHER_CONTRIBUTE", "OTHER_CONTRIBUTE", CellKind::Coded},
    {"RETRENCH_APPROVED", "RETRENCH_APPROVED", CellKind::Coded},
    {"RETRENCH_APPR_DATE", "RETRENCH_APPR_DATE", CellKind::Date},
    {"INCOME_TAX", "INCOME_TAX", CellKind::Coded},
    {"INC_BORNE_ER", "INC_BORNE_ER", CellKind::Amount},
    {"INC_BORNE_EE", "INC_BORNE_EE", CellKind::Amount},
    {"ID_NOS", "ID_NOS", CellKind::Coded},
};
// A zero-based index: column A is 0 and the 55 entries above take 1 to 55, so the address stands
// at 56. Adding an entry to the table moves it one column to the right.
constexpr int kAddressColumn = 1 + int(std::size(kColumns));  // BE

// The codes a cell may hold. They are compared exactly, so "y" is refused where "Y" is accepted.
// An empty cell is accepted for each of the columns below.
struct CodedAnswer {
    const char* column;
    QStringList accepted;
    const char* text;
    const char* hint;
};

const CodedAnswer kAnswers[] = {
    {"IS_MANDATORY", {"Y", "N", ""}, "Error : Invalid Value. FieldName : [Are contribution Mandatory]  Value : ",
     " The Valid value should be either Y/N/blank"},
    {"IS_CHARGED", {"Y", "N", ""},
     "Error : Invalid Value. FieldName : [Were contributions charged / deductions by a Singapore Permanent Establishment?]  Value : ",
     " The Valid value should be either Y/N/blank"},
    {"PR_CONT_STATUS", {"T", "F", ""},
     "Error : Invalid Value. FieldName : [Whether approval has been obtained from CPF board]  Value : ",
     " The Valid value should be either T/F/blank"},
    {"OTHER_CONTRIBUTE", {"T", "F", ""},
     "Error : Invalid Value. FieldName : [Whether Vol CPF contribution are obligatory]  Value : ",
     " The Valid value should be either T/F/blank"},
    {"RETRENCH_APPROVED", {"Y", "N", ""},
     "Error : Invalid Value. FieldName : [Approval obtained from IRAS for Retrenchement Benefits]  Value : ",
     " The Valid value should be either Y/N/blank"},
    {"INCOME_TAX", {"F", "P", "H", "N", ""},
     "Error : Invalid Value. FieldName : [Employee's Income Tax Borne By Employer]  Value : ",
     " The Valid value should be either F/P/H/N"},
    {"ID_NOS", {"E", "N", ""}, "Error : Invalid Value. FieldName : [Gains from exercise of stock option]  Value : ",
     " The Valid value should be either E/N"},
};

// "A" for 0, "Z" for 25, "AA" for 26.
QString columnLetters(int index)
{
    QString letters;
    // Letters have no zero digit, hence the n - 1 in both places. For index 56, n is 57: 56 % 26 =
    // 4 gives E, then n = 56 / 26 = 2 and 1 % 26 = 1 puts B in front, which makes "BE".
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// One sheet row in two forms. Cells keeps what the file says and Values what goes into the record;
// they differ for the check boxes, where a "Y" is stored as "T". Checks of the file's answers must
// therefore use Cells.
struct BenefitRow {
    int Line = 0;
    QString EmpNo;      // column A as read
    QString Overwrite;  // column B
    BenefitAddress Address = BenefitAddress::First;
    QVariantMap Cells;   // the cell texts by IRDX8A column
    QVariantMap Values;  // what is stored, by IRDX8A column
    QString LastCell;    // the last cell text read: the one that did not convert when reading stops
};

// Where the rows come from and the year they are for.
struct BenefitSheet {
    QString Name;
    int DaysInYear = 365;
};

// An empty cell is 0; a text that is no amount, or an amount beyond what the editor takes and the
// files carry (days also within the year's), is 0 with its problem listed.
Currency ReadImportAmount(const QString& text, const BenefitColumn& column, int line, const BenefitSheet& sheet,
                          QStringList& problems)
{
    if (text.isEmpty())
        return {};
    if (const std::optional<Currency> amount = Currency::parse(text)) {
        const QString name = QLatin1String(column.column);
        // The general bound comes first and the day count is checked only when it passed, so a
        // cell brings one problem at most.
        QString outside = CellOutOfBound(text, *amount, BenefitAmountBound(name));
        if (outside.isEmpty() && name == QLatin1String("NO_OF_DAY"))
            outside = CheckDayCount(amount->raw() / Currency::Scale, sheet.DaysInYear);
        if (outside.isEmpty())
            return *amount;
        problems << QStringLiteral("'%1' %2 Field : %3 at Line : %4 Sheet : %5")
                        .arg(text, outside, QLatin1String(column.name))
                        .arg(line)
                        .arg(sheet.Name);
        return {};
    }
    problems << QStringLiteral("'%1' is not a valid floating point value Field : %2 at Line : %3")
                    .arg(text, QLatin1String(column.name))
                    .arg(line);
    return {};
}

// False with the error when a date or a whole number does not convert; the import stops then.
bool ReadBenefitInKindRow(const xls::Workbook& book, int line, const BenefitSheet& sheet, BenefitRow& row, QStringList& problems,
                          QString* error)
{
    // Fills Cells and Values for the whole row. Problems collect in the list and leave a usable
    // value behind, so one pass can report them for the entire file; a false return leaves the row
    // half filled.
    const QString n = QString::number(line);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const BenefitColumn& c = kColumns[i];
        // The table starts at column B, so entry 0 has index 1.
        const QString ref = columnLetters(i + 1) + n;
        const QString text = book.cellText(ref).trimmed();
        const QString column = QLatin1String(c.column);
        // Noted before the conversion, so that a stop can name the very cell that failed.
        row.LastCell = text;
        row.Cells.insert(column, text);
        switch (c.kind) {
        case CellKind::Amount:
            row.Values.insert(column, ReadImportAmount(text, c, line, sheet, problems).toVariant());
            break;
        case CellKind::Text:
        case CellKind::Coded:
            // Named by the template's title, the IRDX8A column.
            if (const QString problem = FileTextProblem(text, column); !problem.isEmpty())
                problems << QStringLiteral("'%1' %2 Field : %3 at Line : %4").arg(text, problem, column).arg(line);
            row.Values.insert(column, text);
            break;
        case CellKind::Date: {
            if (text.isEmpty()) {
                // A null value and not a left-out key: when the record exists already, an empty
                // cell clears its date.
                row.Values.insert(column, QVariant());
                break;
            }
            // The date is taken from the cell itself, and the text serves for the empty test and
            // the message.
            const QDate date = book.cellDate(ref);
            if (!date.isValid()) {
                *error = QStringLiteral("'%1' is not a valid date").arg(text);
                return false;
            }
            row.Values.insert(column, date);
            break;
        }
        case CellKind::WholeNumber: {
            // Starts as true because an empty cell skips the conversion and counts as 0. A text
            // such as "2.0" is no whole number and stops the import.
            bool ok = true;
            const int value = text.isEmpty() ? 0 : text.toInt(&ok);
            if (!ok) {
                *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
                return false;
            }
            if (const QString outside = AmountOutOfBound(Currency::fromWhole(value), BenefitAmountBound(column)); !outside.isEmpty())
                problems << QStringLiteral("'%1' %2 Field : %3 at Line : %4 Sheet : %5")
                                .arg(text, outside, QLatin1String(c.name))
                                .arg(line)
                                .arg(sheet.Name);
            // A number out of bounds is put in as well, but its listed problem ends the import
            // before the saving pass.
            row.Values.insert(column, value);
            break;
        }
        }
    }
    // The two answers of check boxes are kept as Y/N in the file and stored as the boxes' codes.
    for (const char* box : {"IS_MANDATORY", "IS_CHARGED"}) {
        // Anything other than "Y" becomes "F", a blank cell included, so an unanswered box is
        // stored as unticked.
        const QString answer = row.Cells.value(QLatin1String(box)).toString();
        row.Values.insert(QLatin1String(box), answer == QLatin1String("Y") ? QStringLiteral("T") : QStringLiteral("F"));
    }
    // Tests the cell texts and not the amounts: a typed "0" sets ID_TYPE to "T", while two empty
    // cells give "F".
    const bool adjusted = !row.Cells.value(QStringLiteral("OTHER_CPFEE")).toString().isEmpty() ||
                          !row.Cells.value(QStringLiteral("OTHER_CPFER")).toString().isEmpty();
    row.Values.insert(QStringLiteral("ID_TYPE"), adjusted ? QStringLiteral("T") : QStringLiteral("F"));
    // A filled column B marks the residence value as entered by hand. This is the tick that keeps
    // later computations from replacing it.
    row.Values.insert(QStringLiteral("OVERWRITE"), !row.Overwrite.isEmpty());
    return true;
}

void ValidateBenefitAnswer(const BenefitRow& row, QStringList& problems)
{
    // Adds to the list without stopping, so each wrong code of a row is reported. It needs a row
    // whose cells have all been read.
    for (const CodedAnswer& answer : kAnswers) {
        const QString value = row.Cells.value(QLatin1String(answer.column)).toString();
        if (!answer.accepted.contains(value))
            problems << QLatin1String(answer.text) + value + QStringLiteral("\n\r") + QLatin1String(answer.hint);
    }
}

// Holds what both passes share. The order of use is Rows with Check, LoadEmployees, then Rows with
// Save; saving before the employees are loaded would find none and skip each filled row.
class BenefitImportRun {
public:
    BenefitImportRun(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback)
        : conn_(connection), context_(context), feedback_(feedback), queries_(connection)
    {
    }

    // Check reads and lists problems without a query. Save converts the same cells again and
    // writes each row.
    enum class Pass { Check, Save };

    // One pass over the workbook (ImportBenefitInKindRows). Cancelled when the user stopped it.
    RunResult Rows(const QString& fileName, Pass pass, BenefitImportResult& result)
    {
        // The object runs both passes, so the state of the first must not leak into the second.
        progressShown_ = false;
        BenefitRow row;
        // Names the row's employee and the cell that did not convert, where there are such.
        const auto stop = [&](const QString& message, const QString& value = {}) {
            // Progress is ended only when it was begun, as a failure can come before the first
            // filled row, for instance when the workbook does not open.
            if (progressShown_)
                feedback_.EndProgress();
            QString text = message;
            if (!row.EmpNo.isEmpty())
                text += QStringLiteral("\r\nEmployee # ") + row.EmpNo;
            if (!value.isEmpty())
                text += QStringLiteral(" Value : ") + value;
            return RunResult::Failure(text);
        };
        xls::Workbook book;
        if (!book.open(fileName))
            return stop(book.errorString());
        // The number of days limits NO_OF_DAY and follows from the income year.
        const BenefitSheet sheet{book.sheetName(), DaysInYear(context_.IncomeYearNo())};
        result.Summary.Sheet = sheet.Name;
        QSet<QString> seen;  // employee and address of the rows before
        const int lastRow = book.lastRow();
        for (int line = kFirstRow; line <= lastRow; ++line) {
            // Asked before each row, so a cancel falls between two rows. During Save the rows
            // already written are left uncommitted.
            if (!feedback_.StepProgress()) {
                if (progressShown_)
                    feedback_.EndProgress();
                return RunResult::Cancel();
            }
            // A fresh row keeps a stop on this line from naming the employee or the cell of the
            // line before.
            row = BenefitRow();
            row.Line = line;
            const QString n = QString::number(line);
            row.EmpNo = book.cellText(QStringLiteral("A") + n).trimmed();
            row.LastCell = row.EmpNo;
            // The width is a count, so the index of the last column plus one covers A to BE. Both
            // passes share the summary, and counting in Save alone lists a blank line once.
            if (book.isBlankRow(line, kAddressColumn + 1)) {
                if (pass == Pass::Save)
                    result.Summary.Skip(kSkippedBlank, line);
                continue;
            }
            // Column B is read here as a flag and again by the row reader as RESIDENCE_VALUE: an
            // amount given in the file is at the same time the sign to keep it.
            row.Overwrite = book.cellText(QStringLiteral("B") + n).trimmed();
            // Only "2" means the second address; an empty cell or any other text means the first.
            row.Address = book.cellText(columnLetters(kAddressColumn) + n).trimmed() == QLatin1String("2") ? BenefitAddress::Second
                                                                                                            : BenefitAddress::First;
            QString error;
            // The checking branch ends with continue, so nothing below it runs before the whole
            // file has been looked at.
            if (pass == Pass::Check) {
                showProgress(QStringLiteral("Validate Value In Kind record :") + row.EmpNo);
                if (row.EmpNo.isEmpty())
                    result.Lines << QStringLiteral("Employee# missing at Line : %1").arg(line);
                // Upper-cased as the employee lookup does it, so "ab1" and "AB1" with the same
                // address are duplicates. One employee may have two rows, one for each address.
                const QString key = row.EmpNo.toUpper() + QLatin1Char('|') + QString::number(int(row.Address));
                if (!row.EmpNo.isEmpty() && seen.contains(key))
                    result.Lines << QStringLiteral("Employee# %1 Duplicate record in the input file at Line : %2").arg(row.EmpNo).arg(line);
                seen.insert(key);
                // This stop replaces the list: the caller drops the problems gathered so far and
                // reports the cell that failed.
                if (!ReadBenefitInKindRow(book, line, sheet, row, result.Lines, &error))
                    return stop(error, row.LastCell);
                ValidateBenefitAnswer(row, result.Lines);
                continue;
            }
            QStringList conversions;  // none: the checking pass found none
            if (!ReadBenefitInKindRow(book, line, sheet, row, conversions, &error))
                return stop(error, row.LastCell);
            // A failed row ends the pass, and the row's employee is added to the message. Skipped
            // rows come back as success and let it go on.
            if (RunResult saved = SaveBenefitInKindRow(row, result); !saved.IsOk())
                return stop(saved.Message);
        }
        if (progressShown_)
            feedback_.EndProgress();
        return RunResult::Success();
    }

    RunResult LoadEmployees()
    {
        BenefitEmployees employees = ReloadEmployeeLookup(conn_, context_);
        // On failure the earlier list and its index stay untouched.
        if (!employees.IsOk())
            return employees;
        employees_ = employees.Employees;
        byNumber_.clear();
        // The index holds positions in the list, so both must be filled together. When two numbers
        // differ only in case, the later one is found.
        for (int i = 0; i < employees_.size(); ++i)
            byNumber_.insert(employees_[i].EmpNo.toUpper(), i);
        return RunResult::Success();
    }

    QStringList CheckMessages() const { return checkMessages_; }

private:
    void showProgress(const QString& text)
    {
        // Begins the progress display with the first text and afterwards changes just the text, so
        // begin and end stay paired.
        if (progressShown_) {
            feedback_.SetProgressText(text);
        } else {
            feedback_.BeginProgress(10, text);
            progressShown_ = true;
        }
    }

    const BenefitEmployee* findEmployee(const QString& empNo) const
    {
        // The pointer refers into employees_ and holds until the list is loaded again. Null means
        // the number is not in the user's list.
        const auto it = byNumber_.constFind(empNo.toUpper());
        return it == byNumber_.cend() ? nullptr : &employees_[*it];
    }

    static bool submitted(const std::optional<QVariantMap>& record)
    {
        // A missing record is not submitted. Otherwise a SUB_DATE other than empty or "0", or a
        // RECORDID above 0, is enough.
        if (!record)
            return false;
        const QVariant date = record->value(QStringLiteral("SUB_DATE"));
        const bool dated = !date.isNull() && !date.toString().isEmpty() && date.toString() != QLatin1String("0");
        return dated || record->value(QStringLiteral("RECORDID")).toInt() > 0;
    }

    RunResult SaveBenefitInKindRow(BenefitRow& row, BenefitImportResult& result)
    {
        // Rows of employees outside the user's list are left alone, whether their record exists or not.
        const BenefitEmployee* employee = findEmployee(row.EmpNo);
        if (!employee) {
            result.Summary.Skip(kSkippedNotYourEmployee, row.Line);
            return RunResult::Success();
        }
        // Built from the list's spelling of the employee number and not from the file's. The
        // import writes the original document, "O", and in single-company mode leaves the company
        // empty.
        const BenefitRecordKey key{employee->EmpNo, context_.IncomeYear, 1, context_.MultiCompany ? employee->CompanyCode : QString(),
                                   QStringLiteral("O")};
        BenefitRecords records = OpenEmployeeRecords(queries_, context_, key);
        if (!records.IsOk())
            return records;
        // Both addresses are looked at: once one of them is submitted, a row for the other is
        // skipped too. The skip is recorded and the import goes on.
        if (submitted(records.First) || submitted(records.Second)) {
            showProgress(QStringLiteral("Fail to Update Value In Kind record :") + row.EmpNo +
                         QStringLiteral(". There is an existing record had submit to IRAS API"));
            result.Summary.Skip(kSkippedSubmitted, row.Line);
            return RunResult::Success();
        }
        // Asks about the row's own address, so a second address can be new while the first is
        // updated.
        const bool exists = row.Address == BenefitAddress::First ? records.First.has_value() : records.Second.has_value();
        showProgress(QStringLiteral("Update Value In Kind record :") + row.EmpNo);
        QVariantMap values;
        if (exists) {
            // The template has no cells for these columns. Resetting them keeps amounts of the
            // older record from staying beside the imported ones.
            for (const char* zero : {"VALUE_SWIMMING", "UNIT_SWIMMING", "DAY_SWIMMING", "UPKEEP", "HOME_PASSAGE_SELF",
                                     "HOME_PASSAGE_WIFE", "HOME_PASSAGE_CHILD", "TOTAL_BENEFIT", "OTHER_BENEFIT1"})
                values.insert(QLatin1String(zero), 0);
            values.insert(QStringLiteral("QHQ_STATUS"), QString());
            values.insert(QStringLiteral("BENEFIT_REMARK"), QStringLiteral("NA"));
            if (row.Address == BenefitAddress::Second)
                values.insert(QStringLiteral("REC_ID"), QStringLiteral("P"));
        } else {
            // A new record starts from the editor's defaults for its address, which cover the
            // columns the file does not bring.
            NewBenefitRecord fresh = NewBenefitRecordValues(queries_, context_, employee->EmpNo, QStringLiteral("O"), key.Company, row.Address);
            if (!fresh.IsOk())
                return fresh;
            values = fresh.Values;
        }
        // Comes after the resets or defaults, because inserting a map replaces values under the
        // same key: what the file says wins.
        values.insert(row.Values);
        if (RunResult stored = StoreBenefitRecord(queries_, context_, key, row.Address, values); !stored.IsOk())
            return stored;
        // Counted only after the store succeeded.
        ++(exists ? result.Updated : result.Inserted);
        ++result.Summary.Imported;
        // With column B filled the residence value is the file's own, so neither the computation
        // nor its checks run for the row.
        if (!row.Overwrite.isEmpty())
            return RunResult::Success();
        return ComputeImportedResidence(key, row.Address);
    }

    // The imported record's residence value, as "&Save" of the editor computes and checks it.
    RunResult ComputeImportedResidence(const BenefitRecordKey& key, BenefitAddress address)
    {
        // Reads back the record just stored, since the computation and the checks need its other
        // columns as well as those of the file.
        BenefitRecords records = OpenEmployeeRecords(queries_, context_, key);
        if (!records.IsOk())
            return records;
        std::optional<QVariantMap>& record = address == BenefitAddress::First ? records.First : records.Second;
        if (!record)
            return RunResult::Success();
        // Takes a column as dated when it converts to a date or holds any text at all.
        const auto dated = [&](const char* column) { return record->value(QLatin1String(column)).toDate().isValid() ||
                                                            !record->value(QLatin1String(column)).toString().isEmpty(); };
        // Without an occupation date there is no residence to value. The record keeps the 0 that
        // the empty column B brought, and the checks are left out.
        if (!dated("OCCP_FROM") && !dated("OCCP_TO"))
            return RunResult::Success();
        // Has to come before the checks, which look at the computed RESIDENCE_VALUE and
        // FURNITURE_VALUE.
        RecomputeResidence(*record, record->value(QStringLiteral("OVERWRITE")).toBool(), DaysInYear(context_.IncomeYearNo()));

        // The check compares LookupEmpNo with the record's EMPCODE. Both go back to the same key
        // here, whereas in the editor the number is the user's choice.
        Appendix8ACheckContext checks;
        checks.IncomeYear = context_.IncomeYear;
        checks.MultiCompany = context_.MultiCompany;
        checks.RecordYear = context_.IncomeYearNo();
        checks.Original = true;
        checks.LookupEmpNo = key.EmpNo;
        QString error;
        if (!LoadSection45Facts(queries_, context_.UserId, key.EmpNo, checks, &error))
            return RunResult::Failure(error);
        // The first-address check may change the record by clearing tax-borne amounts; the
        // second-address check leaves it alone.
        const QList<Appendix8AFinding> findings =
            address == BenefitAddress::First ? CheckFirstAddressRecord(*record, checks) : CheckSecondAddressRecord(*record, checks);
        for (const Appendix8AFinding& finding : findings) {
            // One refused record fails the import as a whole, because the failure travels up past
            // the commit.
            if (finding.error)
                return RunResult::Failure(finding.text);
            // Most check texts name the employee already; the number is put in front only of those
            // that do not contain it.
            checkMessages_ << (finding.text.contains(key.EmpNo) ? finding.text
                                                                 : QStringLiteral("Employee# ") + key.EmpNo + QLatin1Char(' ') + finding.text);
        }
        QVariantMap values;
        // Stores just what the steps above may have changed: the two computed values and the two
        // tax-borne amounts. For a second address the latter are written back as they were read.
        for (const char* column : {"RESIDENCE_VALUE", "FURNITURE_VALUE", "INC_BORNE_ER", "INC_BORNE_EE"})
            values.insert(QLatin1String(column), record->value(QLatin1String(column)));
        return StoreBenefitRecord(queries_, context_, key, address, values);
    }

    db::Connection& conn_;
    // The context, like the connection and the feedback, is held by reference and must outlive the
    // run.
    const shell::WorkingContext& context_;
    RunFeedback& feedback_;
    db::PreparedQueries queries_;  // the statements of every row, prepared once for the run
    QList<BenefitEmployee> employees_;
    QHash<QString, int> byNumber_;  // upper-cased employee number -> index in employees_
    // Filled while rows are saved and read by the caller after the commit.
    QStringList checkMessages_;
    bool progressShown_ = false;
};

} // namespace

BenefitImportResult ImportBenefitInKind(db::Connection& connection, const shell::WorkingContext& context, const QString& fileName,
                                        RunFeedback& feedback)
{
    BenefitImportResult result;
    // Ends an import that stored nothing. Lines, counts and summary are cleared, since a saving
    // pass may have counted rows that were not committed.
    const auto finish = [&](const RunResult& run) {
        result.Status = run.Status;
        result.Message = run.Message;
        result.Lines.clear();
        result.Inserted = result.Updated = 0;
        result.Summary = ImportSummary();
        return result;
    };
    BenefitImportRun run(connection, context, feedback);
    if (RunResult checked = run.Rows(fileName, BenefitImportRun::Pass::Check, result); !checked.IsOk())
        return finish(checked);
    // Does not go through finish, which would clear the very lines the user needs in order to
    // correct the file.
    if (!result.Lines.isEmpty()) {
        result.Status = RunStatus::Error;
        return result;
    }
    // Loaded after the check, so a file with problems costs no query, and before the saving pass,
    // which looks up each row's employee.
    if (RunResult loaded = run.LoadEmployees(); !loaded.IsOk())
        return finish(loaded);
    // Spans all rows of the file, so they are stored together or not at all. The returns below
    // leave before the commit.
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return finish(RunResult::Failure(connection.lastError()));
    if (RunResult saved = run.Rows(fileName, BenefitImportRun::Pass::Save, result); !saved.IsOk())
        return finish(saved);
    if (!tx.commit())
        return finish(RunResult::Failure(connection.lastError()));
    // Messages go out only once the rows are stored, so none of them speaks of a record that was
    // not kept. Clearing first removes what earlier work left in the feedback.
    feedback.ClearMessages();
    for (const QString& message : run.CheckMessages())
        feedback.AddMessage(message);
    if (!run.CheckMessages().isEmpty())
        feedback.ShowMessages(QString());
    return result;
}

} // namespace maintenance
