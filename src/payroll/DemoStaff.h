#pragma once
// The demo companies' employees: a fixed cast that covers the cases the program must handle (every
// CPF age band, the wage bands around 50, 500 and 750 dollars, the ceilings, permanent residents in
// their first, second and later years, foreigners, a director, hires and leavers of the year, an
// IR21 case) and the members of the tax-record roles (CastRole), followed by ordinary staff made from
// a fixed seed. The same options give the same staff.
#include "payroll/PayrollYear.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace payroll {

// Members of the demo cast that later code and tests find by what they stand for.
enum class CastRole {
    Director,               // director's fees, a bonus, an other benefit and share plans on two groups
    Commission,             // a monthly sales commission
    OtherBenefit,           // OTHER_BENEFIT1 on the Appendix 8A record
    SharesOnTwoGroups,      // share-plan rows on groups 1 and 6
    EsopBefore2003,         // an "ESOP" grant of 2002, with the Appendix 8A record saying "E"
    ErisStartUp,            // a "D_ERIS" row of a start-up
    EesopSme,               // a "B_EESOP" row
    CsopAllCorporations,    // a "C_CSOP" row
    PartlyFurnished,        // a house of the employer, partly furnished, rent paid by the employee
    SharedResidenceFirst,   // two employees sharing one flat, the first all year
    SharedResidenceSecond,  // the second from April, after a hotel stay
    HotelStay,
    RentedFlat,             // a flat the employer rents, first address
    SecondAddress,          // the same employee's second address (REC_ID "P")
    AmendedBenefits,        // an amendment document of revision 1 and its amendment adjustment
    OriginalAdjustment,     // an original IR8A adjustment: an ex-gratia payment to a leaver of 2021
    AmendedTwice,           // amendment adjustments of revisions 1 and 2
    MedicalClaims,          // approved and unapproved claims, medical and subsidy
    FullRefund,             // a CPF refund with all four amounts and their dates
    EmployeeRefundOnly,     // a CPF refund of the employee's share only
    NextYearBonus,          // a December 2022 bonus and a bonus for 2022 paid in March 2023
    LeaverRehired,          // left in April 2022 ...
    RehiredRecord,          // ... and came back under a new number with the same tax number (EMPMERGE)
    SocsoOldE,              // ordinary CPF staff: IS_SOCSO_OLD "E"
    SocsoOldNone,           // a foreigner without CPF: IS_SOCSO_OLD empty
    // A citizen of 55 or below paid 5,000.00 a month (below the ordinary-wage ceiling) with
    // standing voluntary CPF of 2 % (employee) and 3 % (employer): EMPVOL rows at those rates for
    // the 24 periods 202201 to 202312, recorded CPF of the full rates plus the voluntary rates,
    // and the voluntary part in YTDEMPL.NSPDAILY (employee, negative) and NSPRATE (employer).
    VoluntaryCpf,
    WorkPermitHolder,       // a FIN and a work permit of the older form (a blank as second character), no NRIC
    PassportDirector,       // a foreign director with a FIN and a passport, no NRIC
    HiredBefore1969,        // hired in 1966, leaves on 30 June 2022 under the cessation provisions
    // A permanent resident with a standing employer voluntary rate of 1 % on the employee record
    // only: no EMPVOL rows and the statutory CPF recorded, so a CPF recalculation warns about it.
    StandingEmployerRate,
    // A permanent resident in the first year all 2022, paid under fund class "PR_ER" (the employer's
    // full 17 %, the employee's graduated 5 %) with the actual class "PR" in EMPLOYEE.CATEGORY, so a
    // CPF recalculation books the employer's share above the graduated 4 % as voluntary. The payroll
    // recorded nothing voluntary. The employee before the last of a company (see DemoStaff::build).
    PrFullEmployerShare,
    // Two records of one tax number: a part-timer employed since 2021 (SharedTaxNumberActive) and
    // the same person's full-time contract from 1 March to 30 June 2022 under a later number
    // (SharedTaxNumberCeased, the company's last employee). EMPMERGE links the ceased record to the
    // active one, as "Generate" of the linked employee records does.
    SharedTaxNumberActive,
    SharedTaxNumberCeased,
};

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
    QString fundLevy;     // CPF fund class: "CLASS1", "PR", "PR_ER" or "FOREIGN"
    QString actualFundClass;  // EMPLOYEE.CATEGORY, the class a recalculation applies; empty: fundLevy
    bool hideWage = false;
    bool ir21 = false;
    QString socsoClass = QStringLiteral("0");  // "1" marks casual staff
    QString bonusCode = QStringLiteral("BONUS");  // pay code of the additional wages
    PayTerms terms;
    // Planted CPF mistakes for the variance listing: the payroll paid CPF on this much more (or,
    // negative, less) additional wages than due in the bonus month. Zero for correct pay.
    Currency awPaidChange;
    // EMPLOYEE.ER_VOLNTRY_FUND in tenths of a per cent when it differs from the voluntary terms.
    int standingEmployerRate = 0;
    std::vector<CastRole> roles;

    bool has(CastRole role) const;

    QDate lastPaymentDate() const;  // the end of the month of termination; null while employed
};

class DemoStaff {
public:
    struct Options {
        int count = 42;
        QStringList companies;  // pay companies; the cast is spread over them in turn
        quint32 seed = 20221231;
    };

    // The fixed cast first, then generated staff, then the cast members added after the generated
    // staff were fixed (so that adding one left every other employee as it was), `count` in all.
    // A count below the cast's size cuts the first part of the cast short and has no later members.
    static std::vector<StaffMember> build(const Options& options);
    // Size of the fixed cast, the later members included.
    static int castSize();
    // The cast members whose recorded CPF is planted wrong (awPaidChange not zero).
    static QStringList plantedCpfVarianceEmpNos();
    // The employee number of the cast member in that role in a company of the default size (the
    // number of a later member follows the company's size).
    static QString castMember(CastRole role);
    // The member of `staff` in that role; null when the staff were cut short before it.
    static const StaffMember* find(const std::vector<StaffMember>& staff, CastRole role);
    // The cast member in that role (the same in every demo company); empty when none has it.
    static StaffMember withRole(CastRole role);
};

} // namespace payroll
