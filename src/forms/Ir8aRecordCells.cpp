/*
 * Turns the current row of a form's data source, the year's parameter row and the page's IRDX8A
 * record into printed cell texts. The short getters fetch one field from one of these sources, the
 * cell methods apply a rule to what they fetch, and the two free functions at the end use the same
 * getters to set strike-outs and visibility on a layout. RecordCells keeps references, so
 * everything passed to its constructor must outlive it, and a cell asked for after the data source
 * has moved reads the new row.
 */
#include "Ir8aRecordCells.h"

#include "FormQueryRows.h"
#include "Ir8aCellRules.h"
#include "Ir8aPageData.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Layout.h"
#include "shell/WorkingContext.h"

namespace ir8a {

// Cutting the text to 10 characters drops a time part, so "2023-04-01 08:30:00" gives 1 April
// 2023. Empty or unreadable text gives an invalid QDate, which callers must test for.
QDate DateValue(const QVariant& v) {
    return v.toDate().isValid() ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString DateText(const QVariant& v) {
    const QDate d = DateValue(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

RecordCells::RecordCells(db::Connection& connection, const shell::WorkingContext& context,
                         const FormRunOptions& options, const report::MemoryDataSource& rows,
                         const QVariantMap& ir8aPara, const QVariantMap& irdx, QString& error)
    : conn_(connection), context_(context), options_(options), rows_(rows), ir8aPara_(ir8aPara), irdx_(irdx),
      error_(error) {}

QVariant RecordCells::Value(const char* field) const {
    return rows_.value(QString::fromLatin1(field));
}
QString RecordCells::Text(const char* field) const {
    return Value(field).toString();
}
Currency RecordCells::Money(const char* field) const {
    return Currency::fromVariant(Value(field));
}
QVariant RecordCells::Irdx(const char* field) const {
    return irdx_.value(QString::fromLatin1(field));
}
QVariant RecordCells::Para(const char* field) const {
    return ir8aPara_.value(QString::fromLatin1(field));
}
// The match is exact: neither "l" nor "L " makes a supplementary record.
bool RecordCells::Supplement() const {
    return Text("TYPE") == QLatin1String("L");
}
QString RecordCells::Na(const char* field, const QString& format) const {
    return NaRule(Money(field), format);
}

QString RecordCells::CodeDescription(const QString& category, const QString& code) const {
    const QVariantMap row = ReadFirstRow(
        conn_, QStringLiteral("SELECT \"DESC\" FROM CODE WHERE CATEGORY = :CATEGORY AND CODE = :CODE"),
        {{QStringLiteral("CATEGORY"), category}, {QStringLiteral("CODE"), code}}, error_);
    // Only a missing row falls back to the code. A row whose DESC is blank prints blank.
    return row.isEmpty() ? code : row.value(QStringLiteral("DESC")).toString();
}

// The branch needs its own IS NULL pair because "=" is not true in SQL when both sides are NULL;
// without it, employees and banks that both lack a branch would not match. No match gives an empty
// name.
QString RecordCells::BankName() const {
    const QVariantMap bank = ReadFirstRow(
        conn_,
        QStringLiteral(
            "SELECT PAY_BANK.BANK_NAME FROM EMPLOYEE, PAY_BANK WHERE EMPLOYEE.BANK_ID = PAY_BANK.BANK_ID "
            "AND (PAY_BANK.BANK_BRANCH = EMPLOYEE.BANK_BRANCH_CODE OR (EMPLOYEE.BANK_BRANCH_CODE IS "
            "NULL AND PAY_BANK.BANK_BRANCH IS NULL)) AND EMPLOYEE.EMP_NO = :EMPCODE"),
        {{QStringLiteral("EMPCODE"), Text("EMP_NO")}}, error_);
    return bank.value(QStringLiteral("BANK_NAME")).toString();
}

// IR8APARA is read per year, not per employee, so the commission test keeps the period off records
// that have no commission. The column's text is printed as stored, without date formatting.
QString RecordCells::CommissionPeriod(const char* column) const {
    return Money("COMMISSIONAMT") == Currency() ? QString() : Para(column).toString();
}

QString RecordCells::DirectorApproval() const {
    return Supplement() || Money("DIRECTORFEE") == Currency() ? QString()
                                                              : DateText(Para("DIRECTOR_APPROVAL"));
}

QString RecordCells::Commencement() const {
    const QVariantMap merged =
        ReadFirstRow(conn_, QStringLiteral("SELECT HIRED_DATE FROM EMPMERGE WHERE EMP_NO2 = :EMP_NO"),
                     {{QStringLiteral("EMP_NO"), Text("EMP_NO")}}, error_);
    // A merged row wins outright: if its HIRED_DATE is unset, the record's own date is not tried
    // and CommencementText receives an invalid date.
    const QDate hired = merged.isEmpty() ? DateValue(Value("HIRED_DATE"))
                                         : DateValue(merged.value(QStringLiteral("HIRED_DATE")));
    return CommencementText(hired, context_.IncomeYearNo());
}

QString RecordCells::Cessation() const {
    return CessationText(DateValue(Value("TERMINATION_DATE")), DateValue(Value("LAST_PAYMENT_DATE")),
                         context_.IncomeYearNo());
}

QString RecordCells::ServiceYears() const {
    const QDate original = DateValue(Value("ORIGINAL_HIRED_DATE"));
    // The stored length is used only when the original hire date cannot be read; otherwise the
    // figure is worked out from the dates and LEN_OF_SVS_YRS is ignored.
    if (!original.isValid())
        return report::formatValue(QStringLiteral("0.##"), Value("LEN_OF_SVS_YRS"));
    return ServiceYearsText(original, DateValue(Value("TERMINATION_DATE")), context_.IncomeYearNo());
}

// Each amount is tested by itself, not their sum, so 100 and -100 count as filled in.
bool RecordCells::GratuitiesBlank() const {
    for (const char* g : {"GRATUITY1", "GRATUITY2", "GRATUITY3", "GRATUITY4", "GRATUITY5"})
        if (Money(g) != Currency())
            return false;
    return true;
}

QString RecordCells::OverseasFund(Currency fundPaid) const {
    if (Supplement() || fundPaid == Currency())
        return QStringLiteral("NA");
    // Both flags must match. A mandatory fund whose IS_CHARGED is blank, or anything but "F",
    // still prints its amount.
    if (Irdx("IS_MANDATORY").toString() == QLatin1String("T") &&
        Irdx("IS_CHARGED").toString() == QLatin1String("F"))
        return QStringLiteral("NA");
    return NaRule(fundPaid, QStringLiteral("##,##0.00"));
}

QString RecordCells::OverseasPosting() const {
    const QString indicator = Irdx("EXEMPT_IND").toString().trimmed();
    // The posting is looked at only under indicators 6 and 7: indicator "3" with posting "1" still
    // prints "NA", while "7" with "1" prints "Full Year".
    if (indicator != QLatin1String("6") && indicator != QLatin1String("7"))
        return QStringLiteral("NA");
    const QString posting = Irdx("EXAMPT_OVERSEA_POSTING").toString().trimmed();
    return posting == QLatin1String("1")   ? QStringLiteral("Full Year")
           : posting == QLatin1String("2") ? QStringLiteral("Part of the Year")
                                           : QStringLiteral("NA");
}

// Both elements are set on each call, whatever the outcome, so a layout used for several records
// does not keep the strike-out of the previous one.
void StrikeCommissionKinds(report::Layout& layout, const RecordCells& cells, const char* monthly,
                           const char* oneTime) {
    const Currency commission = cells.Money("COMMISSIONAMT");
    const QString payment = cells.Para("COMM_PAYMENT").toString();
    layout.element(QString::fromLatin1(monthly))
        .setStrikeOut(CommissionStruckOut(commission, cells.Supplement(), payment, QStringLiteral("M")));
    layout.element(QString::fromLatin1(oneTime))
        .setStrikeOut(CommissionStruckOut(commission, cells.Supplement(), payment, QStringLiteral("O")));
}

void ShowDonationStrikes(report::Layout& layout, const RecordCells& cells,
                         const std::array<const char*, 6>& lines) {
    // All six lines are decided from this one text, built as the donations cell's rule requires,
    // so a supplementary record hands "NA" to each of them.
    const QString donations =
        cells.Supplement() ? QStringLiteral("NA") : cells.Na("FUNDAMT", QStringLiteral("##,##0.00"));
    // The order pairs each flag with the line at the same index: ISMOSQ with lines[0] up to ISEUCF
    // with lines[4]. The sixth line has no flag and goes by the OTHER_FUND amount, so the loop
    // must stop at five.
    const char* const flags[] = {"ISMOSQ", "ISCOMC", "ISSINDA", "ISCDAC", "ISEUCF"};
    for (size_t i = 0; i < std::size(flags); ++i)
        layout.element(QString::fromLatin1(lines[i]))
            .setVisible(DonationStrikeShown(cells.Text(flags[i]), donations));
    layout.element(QString::fromLatin1(lines[5]))
        .setVisible(OtherFundStrikeShown(cells.Money("OTHER_FUND"), donations));
}

} // namespace ir8a
