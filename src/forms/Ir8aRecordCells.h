#pragma once
// The cells of one IR8A record that Form IR8A, its customised layout and the checking report fill
// alike: the record's fields, its IRDX8A answers and the rules that read them.
#include "FormRunOptions.h"
#include "common/Currency.h"
#include "platform/report/MemoryDataSource.h"

#include <QString>
#include <QVariantMap>
#include <array>

namespace db {
class Connection;
}
namespace report {
class Layout;
}
namespace shell {
class WorkingContext;
}

namespace ir8a {

class RecordCells {
public:
    // The sources are the form's own: its rows at the record being printed, the year's IR8APARA row
    // and the page's IRDX8A record. A cell whose statement fails puts the message into `error`.
    RecordCells(db::Connection& connection, const shell::WorkingContext& context,
                const FormRunOptions& options, const report::MemoryDataSource& rows,
                const QVariantMap& ir8aPara, const QVariantMap& irdx, QString& error);

    QVariant Value(const char* field) const;
    QString Text(const char* field) const;
    Currency Money(const char* field) const;
    QVariant Irdx(const char* field) const;
    QVariant Para(const char* field) const;
    // A supplementary record (TYPE "L").
    bool Supplement() const;
    // "NA" for 0, else the field in the format.
    QString Na(const char* field, const QString& format) const;
    // The description of a code of the category, or the code itself.
    QString CodeDescription(const QString& category, const QString& code) const;

    // The bank the salary is credited to: PAY_BANK's name for the employee's bank and branch.
    QString BankName() const;

    // The commission period column of IR8APARA; empty without a commission.
    QString CommissionPeriod(const char* column) const;
    // The director's fee approval date of IR8APARA; empty for "L" or without a fee.
    QString DirectorApproval() const;
    // The hire date (of the merged employee's EMPMERGE row when there is one), shown only in the
    // income year or before 1969.
    QString Commencement() const;
    QString Cessation() const;
    // Length of service: from ORIGINAL_HIRED_DATE, else the stored LEN_OF_SVS_YRS.
    QString ServiceYears() const;
    // GRATUITY1 to GRATUITY5 are all 0.
    bool GratuitiesBlank() const;
    // 6. contributions outside Singapore: "NA" for "L", for 0 and for a mandatory fund not charged.
    QString OverseasFund(Currency fundPaid) const;
    // e2 overseas posting.
    QString OverseasPosting() const;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    const FormRunOptions& options_;
    const report::MemoryDataSource& rows_;
    const QVariantMap& ir8aPara_;
    const QVariantMap& irdx_;
    QString& error_;
};

// Strikes out in the layout the commission kind the record was not paid as: `monthly` ("M") and
// `oneTime` ("O").
void StrikeCommissionKinds(report::Layout& layout, const RecordCells& cells, const char* monthly,
                           const char* oneTime);
// Shows the lines over the donation funds (Mendaki, Community Chest, SINDA, CDAC, ECF, then the other
// tax-exempt donations) unless the record gives to the fund and its donations cell shows an amount.
void ShowDonationStrikes(report::Layout& layout, const RecordCells& cells,
                         const std::array<const char*, 6>& lines);

// A date of the database ("yyyy-mm-dd" text or a date) as a QDate, and as "dd/mm/yyyy" (empty when
// unset).
QDate DateValue(const QVariant& value);
QString DateText(const QVariant& value);

} // namespace ir8a
