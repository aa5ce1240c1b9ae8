#pragma once
// The merge pass of a generation run: an employee who moved to a new employee number (EMPMERGE) is
// reported once, under the new number; records that carry no amount are dropped, the others are
// counted, and a zero-value submission turns every amount into its negative.
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Connection;
}
class Appendix8AStore;
struct Ir8aRecord;
class Ir8aRecordSet;
class RunFeedback;
class TDataModule3;

struct MergePair {
    QString oldNo;  // EMP_NO1
    QString newNo;  // EMP_NO2
};

// The old numbers (EMP_NO1) of EMPMERGE.
bool LoadMergedOldNumbers(db::Connection& conn, QSet<QString>& oldNumbers, QString* error);

// A link keeps the earlier hire date of its two records (one without a date gives the other's), so
// the person's IR8A period starts when the person started, whichever record ceased. The link
// setup's Generate and every generation run store it alike; `oldNo` empty stores it on every link.
bool StoreEarlierHireDate(db::Connection& conn, const QString& oldNo, QString* error);

// Adds each old number's "C" record into the new number's and removes the old one. When the new
// number has no "C" record, the old record is renamed to the new number (the person's income is
// kept) and the line goes to `messages`. "L" records stay under their number.
void MergeEmployeeRecords(Ir8aRecordSet& records, const std::vector<MergePair>& pairs, QStringList& messages);

// True when the 18 columns that decide a record's emptiness are all 0.
bool IsEmptyRecord(const Ir8aRecord& row);

// What the empty-record rule needs to know of an employee.
struct MergeEmployeeFacts {
    bool exists = false;  // EMPLOYEE has the number
    QDate hired;
    bool hasAdjustment = false;  // an adjustment row of the run's batch
    bool hasPay = true;          // multi-company mode: pay history in the company
};

struct RecordCountRules {
    QString batch;           // FBatch ("Z" already turned into "O")
    QString requestedBatch;  // the caller's batch
    int incomeYear = 0;
};

struct RecordCounts {
    int original = 0;
    int amendment = 0;
};

// Drops the empty records (saying so for employees of the year with no adjustment row) and counts
// the others.
RecordCounts DropEmptyAndCount(Ir8aRecordSet& records, const RecordCountRules& rules,
                               const std::function<MergeEmployeeFacts(const QString&)>& facts, QStringList& messages);

// Every currency amount of every record, except FUNDAMT and MOSQ, turned into its negative.
void NegateIR8ARAmounts(Ir8aRecordSet& records);

// The whole pass on the run's records: the pairs (in multi-company mode only those with pay in the
// company under both numbers), the Appendix 8A benefits of an original run, the empty records, the
// counters of `dm` and the zero-value option. `paid`: employees with pay history in the run.
bool MergeEmployees(TDataModule3& dm, Appendix8AStore& store, const QSet<QString>& paid, RunFeedback& feedback,
                    QString* error);
