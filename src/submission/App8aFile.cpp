/*
 * Writes the Appendix 8A text file as fixed-width records: one header starting with 0, then
 * records starting with 1 for the employees who have benefits in kind. WriteIncomeTaxApp8aFile
 * decides whether a file is due, opens it, and walks the run's employees, and Detail turns each of
 * their appendix rows into one record. Fields are found by position alone, so every piece must
 * keep its exact width. Problems in the data go to the shared error log, while lookup and file
 * errors drop the file and end the run.
 */
#include "App8aFile.h"

#include "DataModule4.h"
#include "EmployeeFields.h"
#include "IncomeTaxErrorLog.h"
#include "IncomeTaxFields.h"
#include "IncomeTaxRecordFile.h"
#include "Ir8aFile.h"
#include "SubmissionEmployee.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "engine/ResidenceValue.h"
#include "shell/WorkingContext.h"

#include <QFile>

namespace {

const QString file = QStringLiteral("A8A");

QString Blanks(int width) { return QString(width, QLatin1Char(' ')); }

QString Header(const IncomeTaxWriter& w)
{
    const Appendix8ARow& para = w.dm.ir8apara();
    // Cleared before the first header field is built, so that a problem logged for the header is
    // not put down to an employee.
    w.log.IncomeTaxCurrentEmployee.clear();
    return QStringLiteral("0") + PadTextField(RowText(para, QStringLiteral("COMPANY_TYPE"), w.log), 1) +
           PadTextField(w.dm.Context().IncomeYear, 4) +
           PadTextField(RowText(para, QStringLiteral("PAYER_ID"), w.log), 1) +
           App8EmployerFields(w) + Blanks(30) + PadTextField(file, 10) + Blanks(432);
}

} // namespace

// The type comes first and the number is padded to 12 characters after it.
QString App8IdentityField(const SubmissionEmployee& e, IncomeTaxErrorLog& log)
{
    const PlainIdentity id = EmployeePlainIdentity(e);
    return id.type + PadTextField(Latin1Text(id.number, QStringLiteral("NEW_IC"), log), 12);
}

QString App8EmployerFields(const IncomeTaxWriter& w)
{
    IncomeTaxErrorLog& log = w.log;
    const Appendix8ARow& para = w.dm.ir8apara();
    // These two run as statements of their own, before the concatenation below, whose operands C++
    // may evaluate in any order.
    const QString authorised = AuthorisedPersonField(w);
    const QString telephone = HeaderTelephone(w);
    // After the registration come fields of 30, 30, 60, 20 and 60 characters, a batch letter and
    // an eight-digit run date, such as 20240305 for 5 March 2024. Any batch but O is written as A.
    return EmployerRegistrationField(w.dm, log) + PadTextField(authorised, 30) +
           PadTextField(Latin1Text(para.Text(QStringLiteral("DESIGNATION")), QStringLiteral("DESIGNATION"), log), 30) +
           PadTextField(Latin1Text(GetEmployerName(w.dm, log), QStringLiteral("COMPANY"), log), 60) +
           PadTextField(telephone, 20) +
           PadTextField(Latin1Text(para.Text(QStringLiteral("EMAIL_ADDR")), QStringLiteral("EMAIL_ADDR"), log), 60) +
           (w.options.Batch == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A")) +
           w.options.EffectiveRunDate().toString(QStringLiteral("yyyyMMdd"));
}

namespace {

// Pos 95 to 184: the residential address wrapped into three fields, its special characters logged
// once under the field's own name and dropped.
QString ResidentialAddress(const Appendix8ARow& row, const QString& emp, IncomeTaxErrorLog& log)
{
    const QString addr1 = row.Text(QStringLiteral("ADDR1"));
    const QString addr2 = row.Text(QStringLiteral("ADDR2"));
    const QString addr3 = row.Text(QStringLiteral("ADDR3"));
    const QString postal = row.Text(QStringLiteral("POSTAL"));
    // The logged value keeps the postal code apart from the street, as the address is written.
    const QString problem = SpecialCharacterRow(log, emp, QStringLiteral("Residential Address"),
                                                TrimStr(addr1 + addr2 + addr3 + QLatin1Char(' ') + postal));
    if (!problem.isEmpty())
        log.AppendErrorLog(problem);
    const QString text = TrimStr(addr1 + QLatin1Char(' ') + TrimStr(addr2) + QLatin1Char(' ') + TrimStr(addr3) +
                                 QLatin1Char(' ') + postal);
    // Characters outside Latin-1 are dropped before wrapping, so they take up no room; the joined
    // fields have to fill exactly the 90 characters from 95 to 184.
    return AddressFields(Latin1Only(text)).join(QString());
}

// Builds the record strictly from left to right. The position given to the helpers, such as 206,
// does not place the text; it only has to agree with the length of rec so far. Changing a width
// therefore shifts every later field and makes the positions after it wrong.
QString Detail(const IncomeTaxWriter& w, const SubmissionEmployee& e, const Appendix8ARow& row)
{
    IncomeTaxErrorLog& log = w.log;
    const QString emp = e.EMP_NO;
    const QString place = DetailPlace(emp, file);
    const auto amount = [&](const char* column) { return row.Amount(QLatin1String(column)); };
    const auto cents = [&](Currency value, int position) { return CentsField(value, 9, place, position, log); };
    const auto whole = [&](const char* column, int width, int position) {
        return NumberField(QString::number(TruncCurrencyToDollars(amount(column))), width, place, position, log);
    };
    const auto date = [&](const char* column) { return DateField(RowDate(row, QLatin1String(column))); };

    QString rec = QStringLiteral("1") + App8IdentityField(e, log);
    rec += EmployeeNameField(e, log);
    rec += ResidentialAddress(row, emp, log);
    rec += date("OCCP_FROM") + date("OCCP_TO");
    rec += whole("NO_OF_DAY", 3, 201);

    const Currency annualValue = ApportionApp8aAnnualValue(row, w.dm.Context().IncomeYearNo());
    const Currency furnitureValue = amount("FURNITURE_VALUE");
    const Currency furnitureRent = amount("FURNITURE_RENT");
    // The number of sharers is written only beside an annual value or furniture rent; otherwise a
    // fixed 00 keeps the two characters filled.
    if (annualValue > Currency() || furnitureRent > Currency())
        rec += NumberField(FormatIncomeTaxAmount(QStringLiteral("0"), amount("NO_OF_EMP_SHARE")), 2, place, 204, log);
    else
        rec += QStringLiteral("00");
    rec += cents(annualValue, 206);
    rec += PadTextField(RowText(row, QStringLiteral("FURNITURE_INDICATOR"), log).left(1), 1);
    rec += cents(furnitureValue, 216);
    // With an annual value the rent field is left blank, not zero, because the value at 234 then
    // does not use the rent.
    rec += annualValue > Currency() ? Blanks(9) : cents(furnitureRent, 225);
    // An annual value of 24000 with furniture of 9600 gives 33600; when both are zero the
    // furniture rent stands in, so a rent of 1200 gives 1200.
    rec += cents(annualValue > Currency() || furnitureValue > Currency() ? annualValue + furnitureValue : furnitureRent, 234);
    ResidenceRow paid;
    paid.AvRentEmployee = amount("AV/RENT_EMPLOYEE");
    paid.AvRentEmployee1 = amount("AVRENT_EMPLOYEE1");
    rec += cents(EmployeeRentPaid(paid), 243);
    // Taken from its stored column, not worked out from the fields before it. Only this figure,
    // not those at 206 to 243, enters the total.
    const Currency residence = amount("RESIDENCE_VALUE");
    rec += cents(residence, 252);

    const Currency utilities = amount("PUBLICUTILITIES") + amount("SUITCASE") + amount("TEL") + amount("PAGER") +
                               amount("GOLFBAG") + amount("CAMERA");
    const Currency driver = amount("DRIVER");
    const Currency upkeep = amount("UPKEEP") + amount("SERVANT");
    // Utilities of 300, a driver of 1200 and upkeep of 500 give 2000 at 288, and only this sum is
    // carried to the total.
    const Currency furnishing = utilities + driver + upkeep;
    rec += cents(utilities, 261) + cents(driver, 270) + cents(upkeep, 279) + cents(furnishing, 288);

    // The record shows the cost, the HOTEL_AMT deducted and the difference: 5000 less 1000 gives
    // 4000, and the total takes the 4000.
    const Currency hotel = amount("HOTEL_ACCOMMODATION") - amount("HOTEL_AMT");
    rec += cents(amount("HOTEL_ACCOMMODATION"), 297) + cents(amount("HOTEL_AMT"), 306) + cents(hotel, 315);
    Currency homeLeave = amount("COST_OF_HOME");
    // The column is not in every row's data, so its presence is tested before it is read.
    if (row.Has(QStringLiteral("HOME_LEAVE_PASSAGE")))
        homeLeave += amount("HOME_LEAVE_PASSAGE");
    rec += cents(homeLeave, 324);
    rec += whole("HOME_PASSAGE_SELF", 2, 333) + whole("HOME_PASSAGE_WIFE", 2, 335) + whole("HOME_PASSAGE_CHILD", 2, 337);
    const QString qhq = row.Text(QStringLiteral("QHQ_STATUS"));
    // Anything but Y or N becomes one blank, which keeps the following fields in place.
    rec += qhq == QLatin1String("Y") || qhq == QLatin1String("N") ? qhq : QStringLiteral(" ");

    // Starts from the net sums only, so their parts are not counted twice.
    Currency total = residence + furnishing + hotel + homeLeave;
    // Adds the value to the total as a side effect of writing its field. The total is therefore
    // complete only after the last pair, at 421, and must be written after it. With 27000 so far,
    // interest of 500 makes it 27500.
    const auto pair = [&](Currency value, int position) {
        total += value;
        return cents(value, position);
    };
    rec += pair(amount("INTEREST_PAYMENT") + amount("INTEREST_PAYMENT1"), 340);
    rec += pair(amount("LIFE_INSURANCE") + amount("LIFE_INSURANCE1"), 349);
    rec += pair(amount("FREE_HOLIDAY") + amount("FREE_HOLIDAY1"), 358);
    rec += pair(amount("EDUCATIOANL_EXPENSE") + amount("EDUCATIOANL_EXPENSE1"), 367);
    rec += pair(amount("NON_MONETORY_AWARD") + amount("NON_MONETORY_AWARD1") + amount("OTHER_BENEFIT"), 376);
    rec += pair(amount("CLUD_FEE") + amount("CLUD_FEE1"), 385);
    rec += pair(amount("ASSET_GAIN") + amount("ASSET_GAIN1"), 394);
    rec += pair(amount("VEHICLE_COST") + amount("VEHICLE_COST1"), 403);
    rec += pair(amount("CAR_BENEFIT") + amount("CAR_BENEFIT1"), 412);
    rec += pair(amount("OTHER_BENEFIT1"), 421);
    rec += cents(total, 430);
    // The total ends at 438, and 262 blanks bring the record to 700 characters.
    return rec + Blanks(212 + 50);
}

bool AnyBenefitsInKind(TDataModule4& dm)
{
    // Looks at all loaded records, not only the run's employees. A false may also come from a
    // failed lookup, so the caller must check LookupError before relying on it.
    for (const Ir8aRecord* record : dm.Ir8arRows()) {
        if (record->VALUEINKIND != Currency())
            return true;
    }
    return false;
}

} // namespace

IncomeTaxFileResult WriteIncomeTaxApp8aFile(const IncomeTaxWriter& w, const QString& kind)
{
    IncomeTaxFileResult result;
    const QString path = w.options.App8aFile;
    IncomeTaxRecordFile out;
    const auto fail = [&](const QString& message) { return DropFile(w, out, path, result, RunStatus::Error, message); };
    // No path means this file was not asked for; the result stays at its defaults and nothing on
    // disk is touched.
    if (TrimStr(path).isEmpty())
        return result;
    // The old file goes before the early returns below, so a run that writes no file does not
    // leave an earlier one looking like its result. A staged run leaves the target alone at this
    // point.
    if (!w.staged)
        QFile::remove(path);
    if (kind == QLatin1String("L"))
        return result;
    const bool benefits = AnyBenefitsInKind(w.dm);
    if (!w.dm.LookupError().isEmpty())
        return fail(w.dm.LookupError());
    // Leaving before the file is opened avoids a file with only a header when nobody has benefits.
    if (!benefits)
        return result;

    QString error;
    if (!OpenRunFile(w, out, path, &error))
        return fail(error);
    w.feedback.SetProgressText(QStringLiteral("Ready for writing..........") + path);
    if (!out.WriteRecord(Header(w), &error))
        return fail(error);

    const QString label = QStringLiteral("IRA8A Process Employee ");
    w.feedback.BeginProgress(static_cast<int>(w.employees.size()), label);
    for (const SubmissionEmployee& e : w.employees) {
        // False means the user cancelled, which is reported apart from an error.
        if (!StepEmployee(w, label, e.EMP_NO))
            return StopFile(w, out, path, result, RunStatus::Cancelled);
        const Ir8aRecord* record = w.dm.Ir8ar(e.EMP_NO, QStringLiteral("C"));
        // Checked before the null test, as a failed lookup would otherwise look like an employee
        // without a record and be skipped silently.
        if (!w.dm.LookupError().isEmpty())
            return fail(w.dm.LookupError());
        if (!record || record->VALUEINKIND == Currency())
            continue;
        const std::vector<Appendix8ARow> rows = w.dm.Irdx8a(e.EMP_NO, {}, w.options.Batch, w.options.Revision);
        if (!w.dm.LookupError().isEmpty())
            return fail(w.dm.LookupError());
        for (const Appendix8ARow& row : rows) {
            // A second row with neither a residence value nor an address is only an empty place
            // and gets no record. Rows with another REC_COUNT_ID are written even when they are as
            // empty.
            if (row.Text(QStringLiteral("REC_COUNT_ID")).toInt() == 2 &&
                row.Amount(QStringLiteral("RESIDENCE_VALUE")) == Currency() &&
                TrimStr(row.Text(QStringLiteral("ADDR1"))).isEmpty())
                continue;
            // Passed as a callable, so WriteDetailRecord runs the building of the record itself.
            const auto detail = [&] { return Detail(w, e, row); };
            if (!WriteDetailRecord(w, out, e.EMP_NO, QStringLiteral("A8A"), detail, result.Count, &error))
                return fail(error);
        }
    }
    w.feedback.EndProgress();
    w.feedback.SetProgressText(QStringLiteral("File(Appendix 8A) have been generated."));
    result.CountLabel = QStringLiteral("Total AP8A Employee Count : ") + QString::number(result.Count);
    // Count can still be 0 here, for instance when the benefits found earlier belong to employees
    // outside this run, so the finish is told whether any record followed the header.
    if (!FinishFile(out, path, result.Count > 0, &error))
        return fail(error);
    return result;
}
