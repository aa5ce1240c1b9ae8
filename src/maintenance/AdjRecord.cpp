/*
 * Compares import rows by trimmed employee and company, with a separator so that "1"+"23" differs
 * from "12"+"3".
 */
#include "maintenance/AdjRecord.h"

#include <algorithm>

QString TAdjRecord::Key() const
{
    return EmpNo.trimmed() + QChar(0x1F) + CompanyCode.trimmed();
}

bool TAdjRecord::IsDuplicateIn(const QList<TAdjRecord>& list) const
{
    const QString key = Key();
    return std::any_of(list.begin(), list.end(), [&key](const TAdjRecord& other) { return other.Key() == key; });
}
