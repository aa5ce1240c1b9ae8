/*
 * Finishes one employee's "C" record from figures the caller has already read, in a fixed chain of
 * steps where later ones overwrite or reuse earlier results. The small functions above it sum
 * groups of columns from a row and supply the benefit and contribution figures. VARIANCE and
 * VOLEMPER change meaning along the way, so moving a step changes the outcome. Medisave mode
 * leaves the chain early, and otherwise the supplementary bonus is posted last.
 */
#include "RecordCompletion.h"

Appendix8ARow::Appendix8ARow(const QVariantMap& values)
{
    // Keys are stored in upper case and lookups are raised to it too, so the case of the caller's
    // column names does not matter.
    for (auto it = values.begin(); it != values.end(); ++it)
        values_.insert(it.key().toUpper(), it.value());
}

Currency Appendix8ARow::Amount(const QString& column) const
{
    return Currency::fromVariant(values_.value(column.toUpper()));
}

QString Appendix8ARow::Text(const QString& column) const
{
    const QVariant v = values_.value(column.toUpper());
    return v.isNull() ? QString() : v.toString().trimmed();
}

const QStringList& BenefitPairColumns()
{
    static const QStringList columns = [] {
        QStringList out;
        // These are database column names, so their odd spellings must stay. Each name yields two
        // columns, such as CAR_BENEFIT and CAR_BENEFIT1, making twenty in all.
        for (const char* name : {"INTEREST_PAYMENT", "LIFE_INSURANCE", "FREE_HOLIDAY", "EDUCATIOANL_EXPENSE",
                                 "NON_MONETORY_AWARD", "CLUD_FEE", "ASSET_GAIN", "VEHICLE_COST", "CAR_BENEFIT",
                                 "OTHER_BENEFIT"}) {
            out << QString::fromLatin1(name) << QString::fromLatin1(name) + QLatin1Char('1');
        }
        return out;
    }();
    return columns;
}

const QStringList& FurnitureItemColumns()
{
    static const QStringList columns{QStringLiteral("TOTAL_BENEFIT"), QStringLiteral("PUBLICUTILITIES"),
                                     QStringLiteral("TEL"),           QStringLiteral("PAGER"),
                                     QStringLiteral("SUITCASE"),      QStringLiteral("GOLFBAG"),
                                     QStringLiteral("CAMERA"),        QStringLiteral("SERVANT"),
                                     QStringLiteral("DRIVER"),        QStringLiteral("UPKEEP")};
    return columns;
}

Currency RecordBenefitValue(const Appendix8ARow& row)
{
    // HOTEL_AMT is taken off the accommodation value: 500.00 with 120.00 counts as 380.00.
    Currency v = row.Amount(QStringLiteral("HOTEL_ACCOMMODATION")) - row.Amount(QStringLiteral("HOTEL_AMT"));
    v += row.Amount(QStringLiteral("COST_OF_HOME"));
    for (const QString& c : BenefitPairColumns())
        v += row.Amount(c);
    return v;
}

Currency RecordFurnitureValue(const Appendix8ARow& row)
{
    Currency v;
    for (const QString& c : FurnitureItemColumns())
        v += row.Amount(c);
    return v;
}

Currency RecordValueInKind(const Appendix8ARow& row) { return RecordBenefitValue(row) + RecordFurnitureValue(row); }

Currency EmployerContribution(const Appendix8ARow& row)
{
    // The contribution is left out only when both marks have exactly these values; a blank in
    // either one still counts it.
    if (row.Text(QStringLiteral("IS_MANDATORY")) == QLatin1String("T") &&
        row.Text(QStringLiteral("IS_CHARGED")) == QLatin1String("F"))
        return Currency();
    return row.Amount(QStringLiteral("FUND_PAID_EMPLOYER"));
}

namespace {

// Pairs a record column, held as a pointer to member, with the line codes reported for it.
struct NegativeColumn {
    Currency Ir8aRecord::*column;
    QStringList lines;
};

} // namespace

CompletionResult CompleteEmployeeRecord(Ir8aRecordSet& records, const QString& empNo, const CompletionInput& in)
{
    CompletionResult result;
    Ir8aRecord& r = records.FindOrAppend(empNo, QStringLiteral("C"));
    const bool roundDown = in.roundDown;

    // F1
    Currency voluntaryEmployee;
    if (in.ytdVoluntary) {
        voluntaryEmployee = in.ytdVoluntary->first.abs();
        r.VOLEMPEE = voluntaryEmployee;
        r.VOLEMPER = in.ytdVoluntary->second.abs();
    }
    // F2
    r.VALUEINKIND = Currency();
    // Filled only from the row read after the claims; without that row it stays empty and does not
    // hold back the F8 step.
    QString keptIdType;
    // F3
    if (in.mainRow) {
        const Appendix8ARow& main = *in.mainRow;
        if (main.Text(QStringLiteral("ID_TYPE")) == QLatin1String("T")) {
            voluntaryEmployee = main.Amount(QStringLiteral("OTHER_CPFEE"));
            r.VOLEMPEE = voluntaryEmployee;
            r.VOLEMPER = main.Amount(QStringLiteral("OTHER_CPFER"));
        }
        // TOTAL starts afresh here, while the director's fee is added to what the record already
        // holds.
        r.TOTAL = main.Amount(QStringLiteral("ACCRUED_2")) + EmployerContribution(main);
        r.DIRECTORFEE += RoundAmount(main.Amount(QStringLiteral("DIRECTOR_FEE")), roundDown);
    }
    // F4
    if (in.finalRun) {
        for (const Appendix8ARow& row : in.amendmentRows)
            r.TOTAL += row.Amount(QStringLiteral("ACCRUED_2")) + EmployerContribution(row);
    }
    // F6 (F5, the claims, has run on the main row the caller read after it)
    if (in.mainRowAfterClaims) {
        const Appendix8ARow& main = *in.mainRowAfterClaims;
        keptIdType = main.Text(QStringLiteral("ID_TYPE"));
        r.VALUEINKIND += RecordBenefitValue(main);
        if (in.hasHomeLeaveColumn)
            r.VALUEINKIND += main.Amount(QStringLiteral("HOME_LEAVE_PASSAGE"));
    }
    // F7
    Currency employeeRefund;
    Currency employerRefund;
    for (const RefundRow& refund : in.refunds) {
        // Each refund is rounded before it is summed, which can differ from rounding the sum.
        employeeRefund += RoundAmount(refund.EE_REFUND, roundDown);
        employerRefund += RoundAmount(refund.ER_REFUND, roundDown);
    }
    // F8
    if (keptIdType != QLatin1String("T") && in.cpfVariance &&
        (!in.cpfVariance->empeeVariance.isZero() || !in.cpfVariance->EmperVariance.isZero())) {
        // VARIANCE keeps the unrounded employer figure and VOLEMPER the rounded one. The employee
        // figure is replaced only by a positive variance; with a zero or negative one the amount
        // from F1 or F3 stands.
        r.VARIANCE = in.cpfVariance->EmperVariance;
        r.VOLEMPER = RoundAmount(r.VARIANCE, roundDown);
        if (in.cpfVariance->empeeVariance > Currency()) {
            voluntaryEmployee = RoundAmount(in.cpfVariance->empeeVariance.abs(), roundDown);
            r.VOLEMPEE = voluntaryEmployee;
        }
    }
    // F9
    for (const Appendix8ARow& row : in.documentRows)
        r.VALUEINKIND += RecordFurnitureValue(row);

    // C2
    if (in.payCpfEmpee)
        r.CPFEE = in.payCpfEmpee->abs() - voluntaryEmployee - employeeRefund.abs();

    // Run once on each path, and only after the columns it adds have their final values, VARIANCE
    // among them.
    auto addOtherItemsToTotal = [&r] {
        r.TOTAL += r.COMMISSIONAMT + r.PENSIONAMT + r.GRATUITYAMT + r.RETIREAMT + r.ENTERAMT + r.TRANSAMT +
                   r.OTHERAMT + r.VALUEINKIND + r.PROFIT + r.VARIANCE;
    };

    // C3
    if (in.medisaveMode) {
        // VARIANCE must take the signed amount before VOLEMPER loses its sign: -50.00 leaves
        // -50.00 in VARIANCE, which goes into the total, and 50.00 in VOLEMPER.
        r.VARIANCE = r.VOLEMPER;
        r.VOLEMPER = r.VARIANCE.abs();
        r.LEAVEPAY = in.line10Total;
        r.FOOD = employerRefund;
        addOtherItemsToTotal();
        // Leaves before the C4 steps: CPFEE keeps its C2 value, negative columns stay as they are
        // and no supplementary bonus is posted.
        return result;
    }

    // C4.1
    if (in.payCpfEmpee) {
        if (in.FUND_CLASS != QLatin1String("T") && in.FUND_CLASS != QLatin1String("A"))
            r.VARIANCE = r.VOLEMPER;
        // Replaces the C2 figure, taking off only one of the two amounts. With 1000.00 paid,
        // 200.00 voluntary and 50.00 refunded, C2 gave 750.00 and this gives 800.00; with nothing
        // voluntary it gives 950.00.
        r.CPFEE = !voluntaryEmployee.isZero() ? in.payCpfEmpee->abs() - voluntaryEmployee
                                              : in.payCpfEmpee->abs() - employeeRefund.abs();
    }
    // C4.2
    if (!voluntaryEmployee.isZero())
        r.VOLEMPEE = voluntaryEmployee;
    // C4.3
    if (in.IS_SOCSO_OLD == QLatin1String("E")) {
        r.VARIANCE = Currency();
        r.VOLEMPER = Currency();
        r.PAYMENT_IN_LIEU = Currency();
    } else {
        if (in.ISINCPREFIXS == QLatin1String("F"))
            r.VARIANCE = r.CPFEE;
        // VARIANCE is the source for all three columns. With "F" it has just taken CPFEE, so
        // 800.00 there ends up in each; otherwise CPFEE is overwritten by the VARIANCE of the
        // earlier steps.
        r.CPFEE = r.VARIANCE;
        r.VOLEMPER = r.VARIANCE;
        r.PAYMENT_IN_LIEU = r.VARIANCE;
    }
    // C4.4, C4.5
    r.VOLEMPER += in.line10Total;
    r.VARIANCE = r.VOLEMPER - employerRefund.abs();
    if (r.VARIANCE < Currency())
        r.VARIANCE = Currency();
    // C4.6: a negative allowance column goes into the gross salary and its listed items stay.
    const NegativeColumn negatives[] = {
        {&Ir8aRecord::TRANSAMT, {QStringLiteral("61")}},
        {&Ir8aRecord::ENTERAMT, {QStringLiteral("62")}},
        {&Ir8aRecord::OTHERAMT, {QStringLiteral("6"), QStringLiteral("63")}},
        {&Ir8aRecord::COMMISSIONAMT, {QStringLiteral("4")}},
    };
    for (const NegativeColumn& n : negatives) {
        // A reference into the record, so the changes below act on the column itself.
        Currency& value = r.*(n.column);
        if (value < Currency()) {
            // A TRANSAMT of -30.00 turns a GROSSWAGE of 4000.00 into 3970.00 and becomes zero.
            // This has to happen before C4.7, or the negative amount would lower TOTAL as well.
            r.GROSSWAGE += value;
            value = Currency();
        } else {
            // Line codes are handed to the caller only for columns that were zero or above.
            result.clearedNegativeLines << n.lines;
        }
    }
    // C4.7
    addOtherItemsToTotal();
    // C4.8
    if (!in.supplementaryBonus.isZero())
        (void)records.AddToIR8ARColumn(QStringLiteral("BONUS"), empNo, QStringLiteral("L"), in.supplementaryBonus);
    return result;
}
