#pragma once
// The demo companies' employees: a fixed cast that covers the cases the program must handle (every
// CPF age band, the wage bands around 50, 500 and 750 dollars, the ceilings, permanent residents in
// their first, second and later years, foreigners, a director, hires and leavers of the year, an
// IR21 case), followed by ordinary staff made from a fixed seed. The same options give the same staff.
#include "payroll/PayrollYear.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace payroll {

struct StaffMember {
    QString empNo;
    QString name;
    QString nric;         // NRIC for citizens and permanent residents, FIN for foreigners
    QString sex;          // "M" or "F"
    QString title;        // "MR", "MS", "MDM"
    QString raceCode;     // CODE category RAC
    QString nationality;  // CODE category NAT
    QString department;   // CODE category DEP
    QString occupation;   // CODE category OCU
    QString category;     // CODE category CAT
    QString fundLevy;     // CPF fund class: "CLASS1", "PR" or "FOREIGN"
    bool hideWage = false;
    bool ir21 = false;
    QString socsoClass = QStringLiteral("0");  // "1" marks casual staff
    QString bonusCode = QStringLiteral("BONUS");  // pay code of the additional wages
    PayTerms terms;
    // Planted CPF mistakes for the variance listing: the payroll paid CPF on this much more (or,
    // negative, less) additional wages than due in the bonus month. Zero for correct pay.
    Currency awPaidChange;

    QDate lastPaymentDate() const;  // the end of the month of termination; null while employed
};

class DemoStaff {
public:
    struct Options {
        int count = 40;
        QStringList companies;  // pay companies; the cast is spread over them in turn
        quint32 seed = 20221231;
    };

    // The fixed cast first, then generated staff, `count` in all.
    static std::vector<StaffMember> build(const Options& options);
    // Size of the fixed cast.
    static int castSize();
    // The cast members whose recorded CPF is planted wrong (awPaidChange not zero).
    static QStringList plantedCpfVarianceEmpNos();
};

} // namespace payroll
