/*
 * Answers through up to three tests in a fixed order, the refunds first; the first one that
 * settles the matter returns.
 */
#include "QualifiesForIr8s.h"

#include "DataModule4.h"
#include "IncomeTaxFields.h"
#include "SubmissionEmployee.h"
#include "engine/Ir8aRecord.h"
#include "engine/RecordCompletion.h"

namespace {

Currency Absolute(Currency value) { return value < Currency() ? -value : value; }

bool HasRefundForYear(const SubmissionEmployee& employee, const TDataModule4& dm)
{
    for (const Appendix8ARow& refund : dm.Refunds(employee.EMP_NO)) {
        // Each row is tested on its own, so one refund is enough. The absolute values keep 100
        // from the employer and -100 from the employee from cancelling out to 0.
        if (Absolute(refund.Amount(QStringLiteral("ER_REFUND"))) + Absolute(refund.Amount(QStringLiteral("EE_REFUND"))) !=
            Currency())
            return true;
    }
    return false;
}

} // namespace

bool QualifiesForIr8s(const SubmissionEmployee& employee, const Ir8aRecord& record, const Appendix8ARow& irdx8a,
                      const TDataModule4& dm)
{
    if (HasRefundForYear(employee, dm))
        return true;
    // This branch returns either way, so with pay in the year the posting date is not looked at.
    if (dm.HasPay(employee.EMP_NO))
        return record.PAYMENT_IN_LIEU != Currency() || record.VARIANCE != Currency() || record.VOLEMPEE != Currency();
    return !IsEmptyDate(RowDate(irdx8a, QStringLiteral("OVERSEA_FROM")));
}
