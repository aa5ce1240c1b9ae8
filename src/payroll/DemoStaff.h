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

// Roles of cast members that tests and later work look up by role instead of by employee number.
namespace DemoRole {
// A citizen of 55 or below paid 5,000.00 a month (below the ordinary-wage ceiling) with standing
// voluntary CPF of 2 % (employee) and 3 % (employer): EMPVOL rows at those rates for the 24 periods
// 202201 to 202312, recorded CPF of the full rates plus the voluntary rates, and the voluntary part
// in YTDEMPL.NSPDAILY (employee, negative) and NSPRATE (employer). No additional wages.
inline const QString VoluntaryCpf = QStringLiteral("VOLCPF");
} // namespace DemoRole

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
    QString role;  // a DemoRole value, or empty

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
    // The cast member with that DemoRole (the same in every demo company); empty when none has it.
    static StaffMember withRole(const QString& role);
};

} // namespace payroll
