#pragma once
// The key of one adjustment import row, by which the import finds rows that occur twice in a file.
#include <QList>
#include <QString>

class TAdjRecord {
public:
    TAdjRecord(const QString& empNo, const QString& companyCode) : EmpNo(empNo), CompanyCode(companyCode) {}

    QString EmpNo;
    QString CompanyCode;

    // The two texts without their blanks (the import stores them so), case kept; equal keys are one
    // record.
    QString Key() const;

    // True when the list holds a record with the same key. The caller adds this record to the list
    // afterwards, duplicate or not.
    bool IsDuplicateIn(const QList<TAdjRecord>& list) const;
};
