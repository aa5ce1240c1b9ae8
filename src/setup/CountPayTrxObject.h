#pragma once
// The CPF recomputation of one employee's payroll step (period and cycle): the wages classified
// from the pay items, the month's contributions under the employee's class, the bonus shares, and
// the write-back into the employee's year-to-date, bonus and warning rows held in memory.
#include "CpfRecalcData.h"
#include "engine/CpfCeilings.h"
#include "engine/CpfRateTable.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace setup {

// What a run is given instead of reading the working context; the four boxes of Period Initialize.
struct CpfRecalcOptions {
    int runYear = 0;     // the income year, or the next year during its months
    int incomeYear = 0;  // fixed for the run
    QString CoReg;
    bool MultiCompany = false;
    bool recalculateWages = false;  // "Recalculate Ordinary/Additional Wages ?" shown and ticked
    bool clearVoluntary = false;    // "Clear  Voluntary record ?"
    bool excludeBonusp = false;     // "Excluding BONUSP  except for CPF Contribution "
    bool noBonusInCpfMax = false;   // "Do not include BONUSP in the CPFMAX calculation?"
    std::size_t employeesPerRead = 256;  // the employees whose rows a run reads and holds at a time
};

// "OWLIMIT" and "OWLIMITGOV" of a period; another name gives "Invalid Parameter : " + name.
CeilingResult GetCpfCeiling(const QString& name, const QString& period);

// Years from the date's month to the period's month, two decimals (days ignored).
Currency YearsAtPeriod(const QString& period, const QDate& date);

// The three columns of the rate-class table; empty: no contribution. The monthly column gives
// "NONE" (no contribution) to a permanent resident before approval. `previous` is what the
// back-allocation keeps for a class it does not know.
QString MonthlyRateClass(const QString& fundClass, Currency prYears);
QString ActualRateClass(const QString& fundClass, Currency prYears);
QString AllocationRateClass(const QString& fundClass, Currency prYears, const QString& previous);

// The monthly band of a rate row for the month's wage: bands 4 to 1 each need a non-zero employer
// rate. Nothing when no band applies (a wage equal to SALARY_TO1, or every fitting band without an
// employer rate): the band number then stays as it was, with both rates cleared.
std::optional<CpfWageBand> SelectMonthlyBand(const CpfRateRow& row, Currency wage);

class TCountPayTrxObject {
public:
    TCountPayTrxObject(const CpfRecalcParameters& parameters, CpfRecalcOptions options);

    void SetRunYear(int runYear) { options_.runYear = runYear; }

    // The employee set-up of a step; ProcessEmployee follows it.
    void LoadLevyParameters(CpfRecalcRows& rows, const QString& period, const QString& cycle);
    // False when the run must end (the income year's IRAS parameters are missing); Error() says why.
    bool ProcessEmployee();

    QString Error() const { return error_; }
    // Message-list lines ("Employee Code [E001 ]  ok!", once per employee and run however many steps
    // compute it) and notices of what was not recomputed.
    const QStringList& Lines() const { return lines_; }
    const QStringList& Notices() const { return notices_; }

    QString GetPeriodStatus() const;

private:
    struct PassResult {
        Currency ee, er, eeOw, eeAw, erOw, erAw;
    };

    void GetPayGroupDates();
    bool ClassifyWages();
    void ClassifyAllowanceWages(const Ir8aParaRow* ir8a);
    void ClassifyShiftWages();
    void ClassifyRestDayWages();
    void ClassifyOvertimeWages();
    void classify(const QString& fund, Currency amount);
    void classifyItems(const std::vector<PayItem>& items, const std::map<std::pair<QString, QString>, QString>& funds);
    void ComputeEmployeeCpf();
    void ComputeCpfForClass(const QString& rateClass);
    void PrepareClassComputation(bool withVoluntary);
    void SumPeriodYtd();
    void GetCpfPaidThisPeriod();
    void ComputeMonthCpf(bool bonusMode, bool withSplit);
    void applyFormula();
    void splitContribution();
    void backAllocate();
    void bonusPass();
    void bonuspPass();
    void actualClassStep();
    std::optional<std::pair<Currency, Currency>> ComputeActualClassCpf(const QString& cls, bool withVoluntary);
    // The back-allocation's band: no rate condition. Nothing for a wage equal to SALARY_TO1.
    static std::optional<CpfWageBand> SelectWageBand(const CpfRateRow& row, Currency wage);
    const CpfRateRow* LocateCpfRateRow(CpfRateTableName table, const QString& rateClass, const QString& period,
                                       Currency age);
    void WriteYtdCpf();
    void ApplyVoluntaryAndBonus();
    void SplitOwAwCpf();
    void WriteBonusRecord(Currency bonus, Currency ee, Currency er);
    void WriteActualAwCpf(Currency ee, Currency er);
    void addMemo(const QString& text);
    void clearVoluntary();
    void takeVoluntaryRates();
    void cannotRecompute(const QString& problem, const QString& detail = {});
    void notice(const QString& text);

    bool periodInAssessmentYear() const;
    bool periodInIncomeYear() const;
    bool cpfRecorded() const;
    YtdRow* ytd(const QString& cycle);
    QString cycleOfRecord() const;
    Currency bonuspShareOfEeSum(Currency eeSum) const;

    const CpfRecalcParameters& p_;
    CpfRecalcOptions options_;
    CpfRecalcRows* rows_ = nullptr;
    // The step's bonus row, taken out when the step began; a blocked step puts it back.
    std::optional<std::pair<PayKey, BonusRow>> takenBonus_;
    // What a blocked step restores, taken only when the step has a pay row to compute.
    CpfRecalcChangeable snapshot_;
    QString period_, cycle_;
    bool blocked_ = false;
    QString error_;
    QStringList lines_, notices_;
    QSet<QString> okWritten_;  // by EMP_NO
    QSet<QString> noticed_;

    QString fundClass_, rateClass_;
    Currency age_;
    const CpfRateRow* rateRow_ = nullptr;
    std::optional<PayGroupDates> dates_;

    Currency totalWage_, ordinaryWage_, additionalWage_;
    Currency bonusOrdinary_, bonusAdditional_, bonuspAmount_;
    bool bonuspFlag_ = false;
    Currency otherOrdinary_, otherAdditional_, otherEe_, otherEr_;
    Currency periodEe_, periodEr_, periodActualAw_, periodOwAw_;
    Currency earlierWage_, earlierEe_, earlierEr_;
    CpfWageBand band_;
    Currency awBase_;
    Currency ee_, er_, eeOw_, eeAw_, erOw_, erAw_;
    Currency::Rate volEr_, volEe_;
    Currency bonusEe_, bonusEr_;
    Currency paidEe_, paidEr_, actualEe_, actualEr_;
    PassResult firstPass_;
};

} // namespace setup
