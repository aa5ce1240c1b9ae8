#pragma once
// The record operations of the benefits editor (IRDX8A, one first-address and at most one
// second-address record per employee, year, document, revision and company) that need no window:
// the employee lookup, the two reads, a new record's values, the save of both records, the
// "Address?" fill, the day count and the benefit-item reference upkeep. The editor and both benefit
// imports go through these.
#include "common/RunResult.h"
#include "maintenance/RecordSave.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace db {
class Connection;
class PreparedQueries;
class Query;
class RecordSet;
}

namespace maintenance {

struct BenefitRevision;

// The employee number with which the list asks for a new record.
inline const QString NewBenefitMarker = QStringLiteral("New@@");

enum class BenefitAddress { First, Second };

// Which employees the lookup offers.
enum class BenefitLookup {
    All,   // every employee of the user (the imports, and the editor after its creation)
    New,   // paid in the year or never, without a record of the document (an amendment: without an
           // unsubmitted one), in multi-company mode of the record's company
    Edit,  // paid in the year or never, with a record of the year
    Paid,  // every employee of the user paid in the year or never (the editor's employee list)
};

// The lookup's statement: EMP_NO, EMP_NAME, LAST_PAYMENT_DATE, TERMINATION_DATE, HIRED_DATE,
// COMPANY_CODE (the work row's company), PAY_GROUP, DEPARTMENT_CODE, ADDR1-ADDR3, POSTAL_CODE,
// OCCUPATION (the work row's), NATIONAL_CODE, PASSPORT_NO, NEW_IC, ordered by EMP_NO. The access
// and hide-wage filters always apply; the selection for New and Edit only.
void PrepareBenefitEmployeeLookup(db::Query& query, const shell::WorkingContext& context, BenefitLookup lookup,
                                  const QString& document = {}, const QString& company = {});

struct BenefitEmployee {
    QString EmpNo;
    QString EmpName;
    QDate LastPaymentDate;
    QDate TerminationDate;
    QDate HiredDate;
    QString CompanyCode;
    QString PayGroup;
    QString DepartmentCode;
    QString Addr1, Addr2, Addr3;
    QString PostalCode;
    QString Occupation;
    QString NationalCode;
    QString PassportNo;
    QString NewIc;
};

} // namespace maintenance

// Texts and dates only: a lookup of every employee grows its list by moving the bytes.
Q_DECLARE_TYPEINFO(maintenance::BenefitEmployee, Q_RELOCATABLE_TYPE);

namespace maintenance {

struct [[nodiscard]] BenefitEmployees : RunResult {
    QList<BenefitEmployee> Employees;
    // The employee of that number; null when the lookup does not hold it.
    const BenefitEmployee* Find(const QString& empNo) const;
};

// ReloadEmployeeLookup (BenefitLookup::All) and the lookups of showing the editor, read.
BenefitEmployees ReloadEmployeeLookup(db::Connection& connection, const shell::WorkingContext& context,
                                      BenefitLookup lookup = BenefitLookup::All, const QString& document = {},
                                      const QString& company = {});

struct BenefitRecordKey {
    QString EmpNo;
    QString Year;
    int Revision = 1;
    QString Company;   // empty and null are one code; looked at in multi-company mode only
    QString Document;  // "O" original, "A" amendment
};

// The condition (with its binds) that selects the key's record of an address from IRDX8A: the first
// address is REC_COUNT_ID 1 or empty, the second REC_COUNT_ID 2 whatever its REC_ID.
struct BenefitRecordFilter {
    QString Condition;
    QVariantMap Binds;
};
BenefitRecordFilter BenefitRecordCondition(const shell::WorkingContext& context, const BenefitRecordKey& key,
                                           BenefitAddress address);

// Opens the editor's record set of the address on the key's record (sorted by the key's columns). A
// new record begun in it is stored only while no other user has made one of the key since. False
// with the record set's error.
bool OpenBenefitRecord(db::RecordSet& set, const shell::WorkingContext& context, const BenefitRecordKey& key,
                       BenefitAddress address);

struct [[nodiscard]] BenefitRecords : RunResult {
    std::optional<QVariantMap> First;   // the first-address record, by IRDX8A column names
    std::optional<QVariantMap> Second;  // the second-address record
};

// OpenEmployeeRecords: both records of the key, nothing for an address without one. A run over many
// employees passes its prepared queries.
BenefitRecords OpenEmployeeRecords(db::Connection& connection, const shell::WorkingContext& context,
                                   const BenefitRecordKey& key);
BenefitRecords OpenEmployeeRecords(db::PreparedQueries& queries, const shell::WorkingContext& context,
                                   const BenefitRecordKey& key);

// The employee's records of the document that are not submitted (Recordid 0), of the company.
struct [[nodiscard]] BenefitCount : RunResult {
    int Count = 0;
};
BenefitCount CountUnsubmittedBenefitRecords(db::Connection& connection, const shell::WorkingContext& context,
                                            const QString& empNo, const QString& document, const QString& company);

struct [[nodiscard]] NewBenefitRecord : RunResult {
    QVariantMap Values;      // the key, the bookkeeping and (first address) the defaults
    int RecordRevision = 1;  // the editor's revision from now on
};

// A new record of the address for the employee and document: its revision by the revision rule
// (an original's record always has revision 1), REC_COUNT_ID, REC_ID "O" or "P", Recordid 0, the
// key, and on the first address the defaults of the answers and the "NA" remarks. Refused with
// "Please select an Employee No." without an employee.
NewBenefitRecord NewBenefitRecordValues(db::Connection& connection, const shell::WorkingContext& context,
                                        const QString& empNo, const QString& document, const QString& company,
                                        BenefitAddress address);
NewBenefitRecord NewBenefitRecordValues(db::PreparedQueries& queries, const shell::WorkingContext& context,
                                        const QString& empNo, const QString& document, const QString& company,
                                        BenefitAddress address);
// The same of a revision already read: a run that adds both records of an employee reads it once.
NewBenefitRecord NewBenefitRecordValues(const BenefitRevision& revision, const shell::WorkingContext& context,
                                        const QString& empNo, const QString& document, const QString& company,
                                        BenefitAddress address);

// Writes the values into the key's record of the address: an UPDATE of the columns given when the
// record exists, else an INSERT of them (they then hold the key, as NewBenefitRecordValues gives).
// The caller holds the transaction.
RunResult StoreBenefitRecord(db::Connection& connection, const shell::WorkingContext& context,
                             const BenefitRecordKey& key, BenefitAddress address, const QVariantMap& values);
RunResult StoreBenefitRecord(db::PreparedQueries& queries, const shell::WorkingContext& context,
                             const BenefitRecordKey& key, BenefitAddress address, const QVariantMap& values);
// An INSERT of the values, for a run that read the key's records and found none of the address.
RunResult InsertBenefitRecord(db::PreparedQueries& queries, const QVariantMap& values);

// What the editor's "&Save" stores: its two records, as the window's checks left them, and the key
// of the amendment adjustment row.
struct BenefitSave {
    db::RecordSet* First = nullptr;   // the first-address record
    db::RecordSet* Second = nullptr;  // the second-address record
    QString EmpNo;
    int Revision = 1;
    QString Company;
    QString Document;  // "O" original, "A" amendment
    bool HasHomeLeaveColumn = false;
};

// Stores the records being edited (SaveRecords) and, for an amendment whose first-address record is
// being edited, the records' value in kind in the amendment adjustment row, in one transaction.
RecordsSaveResult SaveBenefitRecords(db::Connection& connection, const shell::WorkingContext& context, const BenefitSave& save);

// 366 in a leap year, else 365.
int DaysInYear(int year);
// Days of occupation, both ends counted; nothing while either date is missing.
std::optional<int> OccupationDays(const QDate& from, const QDate& to);
// "No of Day cannot exceed %d" with the year's days when `days` is above them; else empty.
QString CheckDayCount(qint64 days, int daysInYear);

// A ticked "Address?": the employee's address lines and postal code, one sharer, occupation from the
// hire date when hired in the year (else 1 January) to the termination date when the employee left
// in the year (else 31 December), and the days between.
QVariantMap AddressFromEmployee(const BenefitEmployee& employee, int incomeYear);
// An unticked "Address?": address lines and postal code empty (null on the second address), the
// dates, days and sharers null.
QVariantMap ClearedAddress(BenefitAddress address);
// "Clear": the residence entries emptied (address lines as ClearedAddress; the amounts null and the
// furniture type empty).
QVariantMap ClearedResidence(BenefitAddress address);

// The benefit-item reference (IR8ATBL) as the editor's creation brings it up to date: "G-1"
// "Swimming Pool", a "D-5" "Air Purifier" of rate 10 when missing, "E-3" "surveillance system".
RunResult UpdateBenefitItemReference(db::Connection& connection);

} // namespace maintenance
