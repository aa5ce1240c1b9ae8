#pragma once
// The field functions that read the employee, the data module and the year: the designation, the
// identity-number checks, the merged employee's hired date, the employer name and the Appendix 8A
// annual value. Problems become rows of the run's error log.
#include "common/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

class Appendix8ARow;
class IncomeTaxErrorLog;
class TDataModule4;
struct SubmissionEmployee;

// The CODE "OCU" description of the employee's occupation, with the special-character row logged,
// trimmed and without "#$D#$A" in any case; an empty result logs its row. The caller pads it to 30.
QString GetOccupationDesc(const SubmissionEmployee& employee, const TDataModule4& dm, IncomeTaxErrorLog& log);

// Checks the number in the employee column ("INCOME_TAX_AC_NO", "EMP_PASS_AC_NO", "NEW_IC"; other
// columns are not checked) and logs what is wrong with it.
void CheckEmployeeIdNo(const QString& column, const QString& value, const SubmissionEmployee& employee,
                       IncomeTaxErrorLog& log);

// The HIRED_DATE of the EMPMERGE row that names the employee as EMP_NO2, otherwise `date`.
QDate LinkedEmployeeHiredDate(const SubmissionEmployee& employee, const QDate& date, const TDataModule4& dm);

// COMPANY of the selected company's PAYPARA2 row in multi-company mode, otherwise of PAYPARA1;
// empty when that row is missing.
QString GetEmployerName(const TDataModule4& dm);
// The same for a file header: a missing row also logs "DataBase Year not defined !" (or, for the
// selected company, "Company Name not found !") once in the run.
QString GetEmployerName(const TDataModule4& dm, IncomeTaxErrorLog& log);
// The header's registration number: CO_REG of the same row through NormalisePayerId, blank-filled
// to 12 without cutting; 12 blanks, with the missing row's message once in the run, without the row.
QString EmployerRegistrationField(const TDataModule4& dm, IncomeTaxErrorLog& log);

// A parameter or record column written as stored, through the Latin-1 rule under the column's name.
QString RowText(const Appendix8ARow& row, const QString& column, IncomeTaxErrorLog& log);

// The employee's address as the IR8A records wrap it: the trimmed ADDR1, ADDR2 and ADDR3 with a
// blank between them; empty when all three are empty.
QString EmployeeAddressText(const SubmissionEmployee& employee);

// The identity type and number the Appendix 8A, 8B and IR8S records take, without the IR8A file's
// checks: NRIC ("1"), tax reference ("2"), work permit ("4") or passport ("6"), '/' removed; type
// " " and no number when the employee has none.
struct PlainIdentity {
    QString type;
    QString number;
};
PlainIdentity EmployeePlainIdentity(const SubmissionEmployee& employee);

// The name as Latin-1, padded to 40, and the 40 blanks after it.
QString EmployeeNameField(const SubmissionEmployee& employee, IncomeTaxErrorLog& log);

// The sex (1) and the date of birth (8), each logged when blank.
QString SexAndBirthFields(const SubmissionEmployee& employee, IncomeTaxErrorLog& log);

// The IRAS code (N1CLAIM) of the employee's NATIONAL_CODE, as nationality or, with `country`, as
// country of address; a blank code is logged. Nothing when NATIONAL_CODE has no "NAT" row.
std::optional<QString> NationClaimCode(const SubmissionEmployee& employee, const TDataModule4& dm, bool country,
                                       IncomeTaxErrorLog& log);

// The annual value of an Appendix 8A row: AV/RENT_EMPLOYER when OVERWRITE is ticked, otherwise the
// residence computation's apportioned share for the income year; cut to cents.
Currency ApportionApp8aAnnualValue(const Appendix8ARow& row, int incomeYear);
