#include "maintenance/Appendix8AValues.h"

#include "engine/RecordCompletion.h"
#include "engine/ResidenceApply.h"
#include "engine/ResidenceValue.h"

namespace maintenance {

void RecomputeResidence(QVariantMap& record, bool overwrite, int daysInYear)
{
    if (overwrite)
        return;
    const ResidenceValueResult value = ComputeResidenceValue(ResidenceRowOf(Appendix8ARow(record)), daysInYear);
    if (value.branch == ResidenceBranch::AnnualValueShare)
        record.insert(QStringLiteral("FURNITURE_VALUE"), value.furnitureValue.toVariant());
    record.insert(QStringLiteral("RESIDENCE_VALUE"), value.residenceValue.toVariant());
}

} // namespace maintenance
