#pragma once
// One employee's year of monthly pay as the payroll application would have run it: the pay items of
// each month, the wages subject to CPF, and the CPF of the month's ordinary run (cycle "E") and of
// its additional-wage run (cycle "B").
#include "common/Currency.h"
#include "payroll/Cpf2022.h"

#include <QDate>
#include <QString>
#include <vector>

namespace payroll {

// What the month loop needs to know of an employee.
struct PayTerms {
    QDate dob;
    cpf::Residency residency = cpf::Residency::Citizen;
    QDate prApproved;   // permanent residents only
    bool prFullEmployerShare = false;  // the employer pays its full share in the first two years
    QDate hired;
    QDate terminated;   // null while employed
    Currency salary;       // monthly basic salary
    int raiseMonth = 0; // from this month on `raisedSalary` applies (0: no raise)
    Currency raisedSalary;
    Currency transport;    // fixed monthly allowances
    Currency meal;
    Currency entertainment;
    Currency overtime;     // monthly extras, ordinary wages
    Currency shift;
    Currency restDay;
    Currency commission;
    int unpaidLeaveMonth = 0;
    int unpaidLeaveDays = 0;
    Currency bonus;        // additional wages, paid in `bonusMonth` when employed then
    int bonusMonth = 12;
    Currency directorFee;  // not subject to CPF
    int directorFeeMonth = 12;
    // Voluntary CPF on top of the full rates (tenths of a per cent, as cpf::Rates); paid only on
    // wages above the phase-in band, as the payroll's rate tables add it to the top band alone.
    cpf::Rates voluntary;
    QString fundCode;   // "CDAC", "SINDA", "MOSQ", "EUCF" or empty
    QString company;
    int transferMonth = 0;  // from this month on the employee is paid by `transferCompany`
    QString transferCompany;
};

struct PayMonth {
    int month = 0;
    QString period;  // "YYYYMM"
    QString company;
    Currency basic;
    Currency unpaidLeave;  // negative
    Currency overtime;
    Currency shift;
    Currency restDay;
    Currency transport;
    Currency meal;
    Currency entertainment;
    Currency commission;
    Currency bonus;
    Currency directorFee;
    Currency fundDeduction;  // negative
    cpf::Scheme scheme = cpf::Scheme::None;
    int ageMonths = 0;
    Currency ordinaryWages;      // ordinary wages for CPF (0 when no CPF applies)
    Currency additionalWages;    // additional wages for CPF (0 when no CPF applies)
    Currency ordinarySubject;    // ordinary wages after the monthly ceiling
    Currency additionalSubject;  // additional wages on which CPF is paid
    cpf::Contribution ordinaryCpf;    // the ordinary run
    cpf::Contribution additionalCpf;  // the additional-wage run: the month's total less the ordinary run
    cpf::Contribution voluntaryCpf;   // the part of the month's CPF that is voluntary (inside the two above)

    Currency ordinaryGross() const;  // everything paid in the ordinary run
    Currency grossWage() const;
    bool hasAdditionalRun() const { return !bonus.isZero() || !directorFee.isZero(); }
};

class PayrollYear {
public:
    PayrollYear(int year, const PayTerms& terms);

    const std::vector<PayMonth>& months() const { return months_; }
    Currency yearOrdinarySubject() const { return yearOrdinarySubject_; }
    Currency additionalCeiling() const { return additionalCeiling_; }

private:
    void payMonths();
    void applyCpf();

    int year_;
    PayTerms terms_;
    std::vector<PayMonth> months_;
    Currency yearOrdinarySubject_;
    Currency additionalCeiling_;
};

// The monthly community-fund deduction for the month's total wages, as a positive amount; zero for
// an empty or unknown fund code.
Currency communityFundDeduction(const QString& fundCode, Currency totalWages);

// Part of a monthly amount (positive, in whole cents) for `days` of a month of `daysInMonth` days, to
// the nearest cent.
Currency prorate(Currency monthly, int days, int daysInMonth);

} // namespace payroll
