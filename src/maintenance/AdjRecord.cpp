#include "maintenance/AdjRecord.h"

#include <algorithm>

bool TAdjRecord::IsDuplicateIn(const QList<TAdjRecord>& list) const
{
    return std::any_of(list.begin(), list.end(), [this](const TAdjRecord& other) {
        return other.EmpNo == EmpNo && other.CompanyCode == CompanyCode;
    });
}
