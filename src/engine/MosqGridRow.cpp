/*
 * Moves money between the two parts of one row's fixed total: both setters share one helper and
 * differ only in which part is given and which is derived.
 */
#include "MosqGridRow.h"

namespace {

// Sets `part` and gives the rest of the total to `other`.
bool setPart(MosqGridRow& row, Currency value, Currency& part, Currency& other, const QString& name, QString* error)
{
    const Currency total = row.fund.TOTAL_AMT;
    // With a total of 11.00, 4.00 passes and leaves 7.00; a negative total admits no value.
    if (value < Currency() || value > total) {
        if (error)
            *error = QStringLiteral("The %1 amount must be between 0.00 and %2.").arg(name, total.toString(2));
        return false;
    }
    part = value;
    other = total - value;
    row.fund.ADJUST = true;
    return true;
}

} // namespace

bool SetMosqPart(MosqGridRow& row, Currency mosq, QString* error)
{
    return setPart(row, mosq, row.fund.CODE1_AMT, row.fund.CODE2_AMT, QStringLiteral("MOSQ"), error);
}

bool SetMendakiPart(MosqGridRow& row, Currency mendaki, QString* error)
{
    return setPart(row, mendaki, row.fund.CODE2_AMT, row.fund.CODE1_AMT, QStringLiteral("MENDAKI"), error);
}
