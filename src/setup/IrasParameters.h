#pragma once
// The IRAS parameters of an income year and company (IR8APARA): the values of a new row, the copy
// from the previous year, the defaults filled on opening, the checks before a row is stored, and the
// reading and writing of the rows. Rows are plain maps of upper-case column names to values.
#include "common/RunResult.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "setup/TableRow.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace setup {

using ParameterRow = QVariantMap;

bool HasOnlyEmailChars(const QString& text);
bool IsValidEmail(const QString& text);

// The optional columns, found by name.
struct ParameterColumns {
    bool recalculateCpf = false;  // RECALCULATE_CPF
    bool overwriteHlp = false;    // IS_OVERWRITE_HLP
};

QString Text(const ParameterRow& row, const QString& column);  // trimmed; null gives ""
QDate DateOf(const ParameterRow& row, const QString& column);  // null when empty or invalid

// wwTableParaNewRecord.
ParameterRow NewParameterRow(const QString& incomeYear, const ParameterColumns& columns);
// Fills a new row from the previous year's row; `yearCompany` is COMPANY of the year's PAYPARA1 row.
void CopyPreviousYearParameters(const ParameterRow& previous, ParameterRow& row, const shell::WorkingContext& context,
                                const QString& yearCompany, const ParameterColumns& columns);
// The empty dates, NSP code, organisation type, periods and switches of an opened row; true when
// anything was filled.
bool FillEmptyParameters(ParameterRow& row, const QString& incomeYear);
// A converted database's empty cut-off is offered as the year's last period; nothing else changes.
void OfferConvertPeriod(ParameterRow& row, const QString& incomeYear);
// IS_VOL of an "other allowance" code: "T" for TRAN, "E" for ENTE, else "O".
QString OtherAllowanceVolFlag(const QString& code);

// The checks shared by the closing check and the store check; empty when the row passes.
QString OrganisationTypeError(const ParameterRow& row);
QString PayerIdError(const ParameterRow& row);
QString DirectorApprovalError(const ParameterRow& row, const QString& incomeYear);
QString ConvertPeriodError(const ParameterRow& row);
bool BonusDeclaredOutsideYear(const ParameterRow& row, const QString& incomeYear);
QString BonusDateMessage(const QString& incomeYear);
bool ContactMissing(const ParameterRow& row);

// wwTableParaBeforePost: the first error refusing the store, empty when it may be stored; `notices`
// gets the informing messages shown before it.
QString BeforePostError(const ParameterRow& row, const shell::WorkingContext& context, QStringList* notices);

// Two rows hold the same values (texts compared trimmed, the row identity ignored).
bool SameValues(const ParameterRow& a, const ParameterRow& b);

class IrasParameterStore {
public:
    IrasParameterStore(db::Connection& connection, const shell::WorkingContext& context);

    ParameterColumns columns() const { return columns_; }

    // FormShow steps 1 and 7 to 9 and 12: the reference row, the registration of the year's rows,
    // the year's row created or copied, its empty values filled, the other allowances' flags.
    // Problems of storing are returned as lines to show; the run goes on.
    RunResult PrepareYear();
    // Step 7: refreshes CO_REG and COMPANY of the year's rows; true when (year, CoReg,
    // SelectedCompany) exists.
    bool LocateYearParameters(QString* error = nullptr);

    std::optional<ParameterRow> ReferenceRow(QString* error = nullptr) const;
    std::vector<ParameterRow> YearRows(QString* error = nullptr) const;
    std::optional<ParameterRow> Find(const QString& year, const QString& coReg, QString* error = nullptr) const;
    // The words refusing `row` when another of the year's rows already holds its registration number
    // (compared trimmed, regardless of case), or the error of reading them; empty when it is free.
    QString RegistrationTaken(const ParameterRow& row) const;

    // Writes a row (update by its row identity, or insert when it has none) in one transaction; the stored
    // row comes back in `stored`.
    RunResult Store(const ParameterRow& row, ParameterRow* stored = nullptr);
    RunResult Remove(const ParameterRow& row);

    bool ComputeResidence() const;
    RunResult SetComputeResidence(bool on);

    // COMPANY of the year's PAYPARA1 row.
    QString YearCompany() const;
    // Opens (CO_REG, COMPANY) of the year's PAYPARA1 rows and of the PAYPARA2 rows whose CO_REG is
    // not among them, ordered by CO_REG.
    bool OpenCoRegChoices(db::Query& query) const;
    // CODE of the first PAYPARA2 row with that CO_REG, regardless of case.
    QString CompanyCodeOf(const QString& coReg) const;
    // ALLOW_CODE and DESC of the year's codes, for the NSP lists.
    std::vector<std::pair<QString, QString>> AllowanceCodes() const;

private:
    RunResult SetOtherAllowanceFlags();

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    ParameterColumns columns_;
};

} // namespace setup
