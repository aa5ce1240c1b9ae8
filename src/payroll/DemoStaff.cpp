/*
 * Builds the demo employees: a hand-written cast covering particular pay, CPF and tax cases, then
 * randomly drawn ordinary staff up to the wanted count, then two late cast members. One
 * pseudo-random sequence and one maker go through all the stages, so what a person gets depends on
 * the draws and members made before. Employee numbers follow the order of creation and the tax
 * roles are attached by those numbers, so the order of the cast matters. Look-ups by role build
 * the list with default options and search it.
 */
#include "DemoStaff.h"

#include "common/IdentityChecks.h"

#include <QSet>
#include <algorithm>

namespace payroll {

namespace {

using cpf::Residency;

// A small fixed-sequence generator (splitmix64), so the demo data is the same on every machine.
class Sequence {
public:
    explicit Sequence(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        // The state moves on by a fixed odd step and only a copy is scrambled, so every seed, zero
        // included, runs through all 2^64 states before repeating.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n has to be above zero, as it is the divisor of the remainder. between() includes both ends:
    // between(1, 12) is 1 + below(12).
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    quint64 state_;
};

struct GivenName {
    const char* name;
    char sex;
};

const GivenName chineseGiven[] = {{"Wei Ming", 'M'}, {"Hui Min", 'F'}, {"Jia Hui", 'F'}, {"Kok Leong", 'M'},
                                  {"Mei Ling", 'F'}, {"Zhi Hao", 'M'},  {"Xin Yi", 'F'},  {"Boon Keng", 'M'},
                                  {"Siew Lan", 'F'}, {"Jun Jie", 'M'},  {"Li Ting", 'F'}, {"Chee Meng", 'M'}};
const char* chineseSurnames[] = {"Tan", "Lim", "Lee", "Ng",  "Ong", "Wong", "Goh", "Chua", "Chan", "Koh",
                                 "Teo", "Ang", "Yeo", "Tay", "Ho",  "Low",  "Toh", "Sim",  "Chong", "Chia"};
const GivenName malayGiven[] = {{"Muhammad", 'M'}, {"Ahmad", 'M'}, {"Siti", 'F'},    {"Nurul", 'F'},
                                {"Farid", 'M'},    {"Hafiz", 'M'}, {"Aisyah", 'F'}, {"Zainab", 'F'}};
const char* malayFathers[] = {"Ismail", "Rahman", "Hassan", "Osman", "Yusof", "Salleh", "Ibrahim", "Kassim"};
const GivenName indianGiven[] = {{"Rajesh", 'M'}, {"Priya", 'F'}, {"Arun", 'M'},    {"Kavitha", 'F'},
                                 {"Suresh", 'M'}, {"Deepa", 'F'}, {"Vijay", 'M'},   {"Lakshmi", 'F'}};
const char* indianFathers[] = {"Kumar", "Pillai", "Nair", "Menon", "Raman", "Krishnan", "Subramaniam", "Gopal"};
const GivenName eurasianGiven[] = {{"Daniel", 'M'}, {"Sarah", 'F'}, {"Marcus", 'M'}, {"Rachel", 'F'},
                                   {"Adrian", 'M'}, {"Michelle", 'F'}};
const char* eurasianSurnames[] = {"De Souza", "Pereira", "Oliveira", "Rozario", "Westerhout", "Shepherdson"};
const GivenName otherGiven[] = {{"John", 'M'}, {"Emma", 'F'}, {"Maria", 'F'}, {"Jose", 'M'},
                                {"Michael", 'M'}, {"Anna", 'F'}, {"Hiroshi", 'M'}, {"Grace", 'F'}};
const char* otherSurnames[] = {"Smith", "Brown", "Santos", "Reyes", "Johnson", "Garcia", "Tanaka", "Walker"};

struct Person {
    QString name;
    QString sex;
};

// Takes two draws whatever the race: first the given name, which also fixes the sex, then the
// family or father's name. As the number of draws is equal, changing a member's race does not move
// the later draws. A code not tested for, such as "O", falls through to the last pair of tables.
Person personOf(Sequence& seq, const QString& race)
{
    if (race == QLatin1String("C")) {
        const GivenName& g = seq.pick(chineseGiven);
        return {QStringLiteral("%1 %2").arg(QLatin1String(seq.pick(chineseSurnames)), QLatin1String(g.name)),
                QString(QLatin1Char(g.sex))};
    }
    if (race == QLatin1String("M")) {
        const GivenName& g = seq.pick(malayGiven);
        return {QStringLiteral("%1 %2 %3")
                    .arg(QLatin1String(g.name), QLatin1String(g.sex == 'M' ? "bin" : "binte"),
                         QLatin1String(seq.pick(malayFathers))),
                QString(QLatin1Char(g.sex))};
    }
    if (race == QLatin1String("I")) {
        const GivenName& g = seq.pick(indianGiven);
        return {QStringLiteral("%1 %2 %3")
                    .arg(QLatin1String(g.name), QLatin1String(g.sex == 'M' ? "s/o" : "d/o"),
                         QLatin1String(seq.pick(indianFathers))),
                QString(QLatin1Char(g.sex))};
    }
    if (race == QLatin1String("E")) {
        const GivenName& g = seq.pick(eurasianGiven);
        return {QStringLiteral("%1 %2").arg(QLatin1String(g.name), QLatin1String(seq.pick(eurasianSurnames))),
                QString(QLatin1Char(g.sex))};
    }
    const GivenName& g = seq.pick(otherGiven);
    return {QStringLiteral("%1 %2").arg(QLatin1String(g.name), QLatin1String(seq.pick(otherSurnames))),
            QString(QLatin1Char(g.sex))};
}

// The program's own identity checks supply the check letter of a made-up number.
QString withCheckLetter(const QString& prefixAndDigits)
{
    // For S and T the letter is appended after dropping the first character of what CheckNric put
    // in letter. For other prefixes the text filled in by CheckFin is returned as the whole
    // number. A failed check gives an empty string.
    if (prefixAndDigits.startsWith('S') || prefixAndDigits.startsWith('T')) {
        QString digitForm, letter, cleaned;
        return CheckNric(prefixAndDigits, digitForm, letter, cleaned) ? prefixAndDigits + letter.mid(1) : QString();
    }
    QString expected;
    return CheckFin(prefixAndDigits, expected) ? expected : QString();
}

QString fundCodeOf(const QString& race)
{
    if (race == QLatin1String("C"))
        return QStringLiteral("CDAC");
    if (race == QLatin1String("M"))
        return QStringLiteral("MOSQ");
    if (race == QLatin1String("I"))
        return QStringLiteral("SINDA");
    if (race == QLatin1String("E"))
        return QStringLiteral("EUCF");
    return {};
}

// Makes staff one at a time and keeps what has to hold across the whole list: the running employee
// number and the identity numbers already used. It refers to the caller's Sequence, which must
// outlive it and from which makeOrdinary draws as well.
class CastMaker {
public:
    CastMaker(Sequence& seq, QStringList companies) : seq_(seq), companies_(std::move(companies))
    {
        // make() takes a remainder by the size of this list, so it must never be empty.
        if (companies_.isEmpty())
            companies_ << QStringLiteral("DEMO");
    }

    StaffMember make(const char* race, Residency residency, QDate dob, QDate hired, int salary, const char* department,
                     const char* occupation, const char* nationality)
    {
        StaffMember s;
        // The first member becomes E00001. The same count deals the members out to the companies
        // in turn: with two companies, odd numbers go to the first and even numbers to the second.
        const int n = ++count_;
        s.empNo = QStringLiteral("E%1").arg(n, 5, 10, QLatin1Char('0'));
        s.raceCode = QString::fromLatin1(race);
        const Person p = personOf(seq_, s.raceCode);
        s.name = p.name;
        s.sex = p.sex;
        s.title = p.sex == QLatin1String("M") ? QStringLiteral("MR") : QStringLiteral("MS");
        s.nationality = QString::fromLatin1(nationality);
        s.department = QString::fromLatin1(department);
        s.occupation = QString::fromLatin1(occupation);
        s.category = s.occupation == QLatin1String("DIR") || s.occupation == QLatin1String("MGR")
            ? QStringLiteral("MGMT") : QStringLiteral("STAFF");
        s.terms.dob = dob;
        s.terms.residency = residency;
        s.terms.hired = hired;
        s.terms.salary = Currency::fromWhole(salary);
        s.terms.company = companies_[(n - 1) % companies_.size()];
        switch (residency) {
        case Residency::Citizen:
            s.fundLevy = QStringLiteral("CLASS1");
            s.nric = newNumber(dob.year() >= 2000 ? 'T' : 'S', dob);
            break;
        case Residency::PermanentResident:
            s.fundLevy = QStringLiteral("PR");
            s.nric = newNumber(dob.year() >= 2000 ? 'T' : 'S', dob);
            break;
        case Residency::Foreigner:
            s.fundLevy = QStringLiteral("FOREIGN");
            // The prefix follows the year of hire: F before 2000, G from 2000 to 2021 and M from
            // 2022. The empty date keeps a birth year out of the digits.
            s.nric = newNumber(hired.year() < 2000 ? 'F' : hired.year() < 2022 ? 'G' : 'M', {});
            break;
        }
        // Foreigners keep an empty fund code even when their race has one, as with the cast's
        // foreigners of race C and M.
        if (residency != Residency::Foreigner)
            s.terms.fundCode = fundCodeOf(s.raceCode);
        return s;
    }

    QString secondCompany() const { return companies_.size() > 1 ? companies_[1] : QString(); }

private:
    // Citizens born from 1968 on carry their birth year in the first two digits, as real numbers do.
    QString newNumber(char prefix, const QDate& dob)
    {
        // A citizen born in 1978 gets 78 and five drawn digits; without a usable birth year all
        // seven are drawn. A number already handed out is dropped and drawn again, which uses up
        // more of the sequence and so moves every later draw.
        for (;;) {
            QString digits;
            if ((prefix == 'S' || prefix == 'T') && dob.isValid() && dob.year() >= 1968)
                digits = QStringLiteral("%1").arg(dob.year() % 100, 2, 10, QLatin1Char('0'));
            while (digits.size() < 7)
                digits += QChar(QLatin1Char(char('0' + seq_.below(10))));
            const QString number = withCheckLetter(QLatin1Char(prefix) + digits);
            if (!used_.contains(number)) {
                used_.insert(number);
                return number;
            }
        }
    }

    Sequence& seq_;
    QStringList companies_;
    QSet<QString> used_;
    int count_ = 0;
};

// addTaxRecordCast finds these members by employee number, so the order of the calls must stay:
// one inserted in the middle shifts the roles of all who follow, while one added at the end leaves
// them in place. Either way the draws for everyone made later move.
void addCast(CastMaker& m, std::vector<StaffMember>& out)
{
    const auto d = [](int y, int mo, int day) { return QDate(y, mo, day); };
    using R = Residency;

    StaffMember director = m.make("C", R::Citizen, d(1964, 5, 10), d(2008, 1, 2), 15000, "MGT", "DIR", "SG");
    director.hideWage = true;
    director.terms.transport = Currency::fromWhole(800);
    director.terms.bonus = Currency::fromWhole(60000);
    director.terms.directorFee = Currency::fromWhole(20000);
    out.push_back(director);

    StaffMember finance = m.make("C", R::Citizen, d(1978, 3, 15), d(2012, 6, 1), 8000, "FIN", "MGR", "SG");
    finance.hideWage = true;
    finance.terms.transport = Currency::fromWhole(300);
    finance.terms.bonus = Currency::fromWhole(24000);
    out.push_back(finance);

    // Ages across the CPF bands; three of them change band during the year.
    out.push_back(m.make("M", R::Citizen, d(1967, 6, 20), d(1999, 4, 1), 4500, "OPS", "EXEC", "SG"));
    out.push_back(m.make("C", R::Citizen, d(1959, 11, 2), d(2005, 9, 1), 3800, "OPS", "CLK", "SG"));
    // Turns 65 in April 2022. The other two band changes are the member born in 1967, who turns 55
    // in June, and the one born in 1952, who turns 70 in September.
    out.push_back(m.make("I", R::Citizen, d(1957, 4, 8), d(2001, 2, 1), 3000, "HR", "CLK", "SG"));
    out.push_back(m.make("C", R::Citizen, d(1955, 8, 23), d(2016, 3, 1), 2600, "OPS", "TECH", "SG"));
    out.push_back(m.make("C", R::Citizen, d(1950, 2, 14), d(1966, 7, 1), 2200, "HR", "CLK", "SG"));
    out.back().terms.terminated = d(2022, 6, 30);
    out.push_back(m.make("E", R::Citizen, d(1952, 9, 30), d(2010, 1, 4), 2400, "FIN", "CLK", "SG"));

    // Part-timers at the wage band limits.
    static const char* partTimeRaces[] = {"C", "M", "C", "I", "C", "C"};
    int partTimer = 0;
    // The dates are derived from the wage to vary them without extra draws. A wage of 50 gives
    // birth on 5 March 1999 (50 % 7 = 1, 50 % 12 = 2) and hire on 1 July 2021 (50 % 11 = 6). The
    // remainders keep the months within 1 to 12. partTimeRaces needs one entry for each wage in
    // this list.
    for (const int wage : {50, 300, 500, 600, 750, 760}) {
        StaffMember s = m.make(partTimeRaces[partTimer++], R::Citizen, d(1998 + (wage % 7), 1 + wage % 12, 5),
                               d(2021, 1 + wage % 11, 1), wage, wage < 500 ? "OPS" : "SAL", "PT", "SG");
        s.socsoClass = QStringLiteral("1");
        out.push_back(s);
    }

    // Permanent residents: first year all year, second year all year, first turning second, later years.
    out.push_back(m.make("I", R::PermanentResident, d(1990, 10, 10), d(2019, 8, 1), 5200, "OPS", "ENG", "IN"));
    out.back().terms.prApproved = d(2021, 12, 1);
    StaffMember pr2 = m.make("C", R::PermanentResident, d(1985, 2, 28), d(2018, 2, 1), 6500, "FIN", "MGR", "MY");
    pr2.terms.prApproved = d(2020, 12, 15);
    pr2.terms.bonus = Currency::fromWhole(6500);
    out.push_back(pr2);
    out.push_back(m.make("E", R::PermanentResident, d(1988, 6, 6), d(2017, 11, 1), 3800, "SAL", "EXEC", "GB"));
    out.back().terms.prApproved = d(2021, 6, 10);
    out.back().roles = {CastRole::StandingEmployerRate};
    out.back().standingEmployerRate = 10;
    StaffMember pr3 = m.make("C", R::PermanentResident, d(1970, 9, 9), d(2014, 1, 2), 7000, "OPS", "MGR", "MY");
    pr3.terms.prApproved = d(2015, 3, 1);
    pr3.terms.bonus = Currency::fromWhole(14000);
    pr3.awPaidChange = Currency::fromWhole(-2000);  // short: CPF paid on 12000 of 14000
    out.push_back(pr3);

    // Foreigners: no CPF.
    StaffMember expat = m.make("O", R::Foreigner, d(1972, 4, 4), d(1999, 3, 1), 12000, "MGT", "MGR", "US");
    expat.hideWage = true;
    expat.terms.bonus = Currency::fromWhole(30000);
    out.push_back(expat);
    out.push_back(m.make("O", R::Foreigner, d(1992, 12, 1), d(2019, 1, 7), 3500, "OPS", "TECH", "PH"));
    out.push_back(m.make("C", R::Foreigner, d(1995, 7, 21), d(2022, 3, 14), 4200, "OPS", "ENG", "CN"));
    StaffMember leaving = m.make("M", R::Foreigner, d(1987, 1, 17), d(2016, 5, 3), 5000, "SAL", "EXEC", "MY");
    leaving.terms.terminated = d(2022, 8, 31);
    leaving.ir21 = true;
    out.push_back(leaving);

    // Hires and leavers.
    out.push_back(m.make("M", R::Citizen, d(1996, 10, 5), d(2022, 7, 18), 3300, "HR", "EXEC", "SG"));
    out.push_back(m.make("C", R::Citizen, d(1975, 12, 24), d(2011, 4, 1), 2800, "OPS", "CLK", "SG"));
    out.back().terms.terminated = d(2022, 4, 15);
    out.push_back(m.make("C", R::Citizen, d(1983, 3, 30), d(2015, 1, 5), 3100, "SAL", "EXEC", "SG"));
    out.back().terms.terminated = d(2021, 11, 30);

    // Other kinds of pay.
    out.push_back(m.make("C", R::Citizen, d(1991, 5, 15), d(2017, 9, 1), 2500, "SAL", "SALES", "SG"));
    out.back().terms.commission = Currency::fromWhole(1500);
    StaffMember tech = m.make("I", R::Citizen, d(1989, 8, 8), d(2013, 7, 1), 2700, "OPS", "TECH", "SG");
    tech.terms.overtime = Currency::fromWhole(420);
    tech.terms.shift = Currency::fromWhole(200);
    tech.terms.restDay = Currency::fromWhole(150);
    tech.terms.unpaidLeaveMonth = 3;
    tech.terms.unpaidLeaveDays = 3;
    out.push_back(tech);
    StaffMember raised = m.make("C", R::Citizen, d(1984, 11, 11), d(2009, 10, 1), 3600, "OPS", "EXEC", "SG");
    raised.terms.raiseMonth = 4;
    raised.terms.raisedSalary = Currency::fromWhole(3900);
    raised.terms.entertainment = Currency::fromWhole(250);
    // A transfer needs a second company that differs from the one dealt out by make(). This is the
    // 28th member: with three companies it starts in the first (27 % 3 = 0) and moves in month 7,
    // while with two it already starts in the second (27 % 2 = 1) and stays there.
    if (!m.secondCompany().isEmpty() && m.secondCompany() != raised.terms.company) {
        raised.terms.transferMonth = 7;
        raised.terms.transferCompany = m.secondCompany();
    }
    out.push_back(raised);
    StaffMember earner = m.make("C", R::Citizen, d(1979, 1, 9), d(2006, 8, 1), 9000, "MGT", "MGR", "SG");
    earner.terms.bonus = Currency::fromWhole(40000);
    earner.terms.bonusMonth = 3;
    earner.awPaidChange = Currency::fromWhole(1500);  // excess: CPF paid 1500 above the ceiling
    out.push_back(earner);
    StaffMember aws = m.make("M", R::Citizen, d(1993, 4, 22), d(2018, 12, 3), 4000, "FIN", "EXEC", "SG");
    aws.terms.bonus = Currency::fromWhole(4000);
    aws.bonusCode = QStringLiteral("AWS");
    aws.awPaidChange = Currency::fromWhole(-500);  // short: CPF paid on 3500 of 4000
    out.push_back(aws);

    StaffMember voluntary = m.make("C", R::Citizen, d(1982, 7, 19), d(2015, 4, 1), 5000, "OPS", "ENG", "SG");
    voluntary.roles = {CastRole::VoluntaryCpf};
    voluntary.terms.voluntary = {30, 20};
    out.push_back(voluntary);
}

// The tax-record roles of the cast above, and the leaver's later record. Kept apart from the pay
// cast so that members added there do not move these.
void addTaxRecordCast(CastMaker& m, std::vector<StaffMember>& out)
{
    struct Assignment {
        const char* empNo;
        std::initializer_list<CastRole> roles;
    };
    using R = CastRole;
    // The numbers are positions in addCast: E00013 is the part-timer on a wage of 750, and E00024
    // is the clerk who leaves in April 2022.
    static const Assignment assignments[] = {
        {"E00001", {R::Director, R::OtherBenefit, R::SharesOnTwoGroups}},
        {"E00002", {R::EesopSme, R::NextYearBonus}},
        {"E00003", {R::SocsoOldE}},
        {"E00004", {R::EmployeeRefundOnly}},
        {"E00005", {R::MedicalClaims}},
        {"E00016", {R::RentedFlat, R::SecondAddress}},
        {"E00019", {R::PartlyFurnished, R::EsopBefore2003}},
        {"E00007", {R::HiredBefore1969}},
        {"E00013", {R::SharedTaxNumberActive}},
        {"E00020", {R::SharedResidenceFirst, R::SocsoOldNone, R::WorkPermitHolder}},
        {"E00021", {R::SharedResidenceSecond, R::HotelStay}},
        {"E00022", {R::PassportDirector}},
        {"E00024", {R::LeaverRehired}},
        {"E00025", {R::OriginalAdjustment}},
        {"E00026", {R::Commission, R::AmendedTwice}},
        {"E00028", {R::AmendedBenefits, R::CsopAllCorporations}},
        {"E00029", {R::ErisStartUp, R::FullRefund}},
    };
    for (StaffMember& s : out) {
        for (const Assignment& a : assignments) {
            if (s.empNo == QLatin1String(a.empNo))
                s.roles.insert(s.roles.end(), a.roles.begin(), a.roles.end());
        }
    }
    // The pointer refers into out, so it is good only until the push_back below, which may move
    // the vector's storage. Everything taken from the leaver is copied before that.
    const StaffMember* leaver = DemoStaff::find(out, R::LeaverRehired);
    if (!leaver)
        return;
    // Re-hired in September 2022 under a new employee number; the person, and so the tax number, is the same.
    StaffMember back = m.make("C", Residency::Citizen, leaver->terms.dob, QDate(2022, 9, 1), 3000, "OPS", "CLK", "SG");
    // make() has drawn a new name and number, which are replaced here by the leaver's. The
    // replaced number stays in the maker's used set, so nobody else is given it.
    back.name = leaver->name;
    back.sex = leaver->sex;
    back.title = leaver->title;
    back.nric = leaver->nric;
    back.roles = {R::RehiredRecord};
    out.push_back(back);
}

// Members added to the cast after the generated staff were fixed. They come after the generated
// staff, so their draws from the sequence move nobody else.
void addLateCast(CastMaker& m, std::vector<StaffMember>& out)
{
    StaffMember pr = m.make("C", Residency::PermanentResident, QDate(1992, 3, 12), QDate(2020, 2, 3), 4800, "OPS", "ENG",
                            "MY");
    pr.terms.prApproved = QDate(2021, 12, 6);
    pr.terms.prFullEmployerShare = true;
    // make() set the levy class to PR for a permanent resident. It is replaced here, and PR is
    // kept in actualFundClass instead.
    pr.fundLevy = QStringLiteral("PR_ER");
    pr.actualFundClass = QStringLiteral("PR");
    pr.roles = {CastRole::PrFullEmployerShare};
    out.push_back(pr);

    // The look-up comes after the push_back above, because that call may move the storage this
    // pointer refers to.
    const StaffMember* partTimer = DemoStaff::find(out, CastRole::SharedTaxNumberActive);
    if (!partTimer)
        return;
    // The same person, so the same tax number and company; hired after the part-time record and
    // ceased within the year.
    StaffMember contract = m.make(partTimer->raceCode.toLatin1().constData(), Residency::Citizen, partTimer->terms.dob,
                                  QDate(2022, 3, 1), 3000, "OPS", "CLK", "SG");
    contract.terms.terminated = QDate(2022, 6, 30);
    // make() dealt out a company by turn, which need not be the part-timer's, so it is
    // overwritten.
    contract.terms.company = partTimer->terms.company;
    contract.name = partTimer->name;
    contract.sex = partTimer->sex;
    contract.title = partTimer->title;
    contract.nric = partTimer->nric;
    contract.roles = {CastRole::SharedTaxNumberCeased};
    out.push_back(contract);
}

// Must equal the number of members addLateCast adds: build() leaves this many places free for them
// and castSize() adds it to its count.
constexpr int LateCastSize = 2;

StaffMember makeOrdinary(Sequence& seq, CastMaker& m)
{
    // Repeated entries weight the draw: OPS fills two places of five, and race C three of six.
    static const char* departments[] = {"OPS", "OPS", "SAL", "FIN", "HR"};
    static const char* occupations[] = {"EXEC", "CLK", "TECH", "ENG", "SALES"};
    static const char* races[] = {"C", "C", "C", "M", "I", "E"};
    const int kind = seq.below(100);
    // Of the hundred possible values, 0 to 74 give a citizen, 75 to 86 a permanent resident and 87
    // to 99 a foreigner.
    const Residency residency = kind < 75 ? Residency::Citizen : kind < 87 ? Residency::PermanentResident
                                                                           : Residency::Foreigner;
    const char* race = residency == Residency::Foreigner ? "O" : seq.pick(races);
    const char* nationality = residency == Residency::Citizen ? "SG"
        : residency == Residency::PermanentResident        ? "MY"
                                                           : "PH";
    const QDate dob(seq.between(1960, 2001), seq.between(1, 12), seq.between(1, 28));
    // Nobody is hired before the year they turn 19. The latest birth year, 2001, leaves 2020 to
    // 2021 to draw from. Birth years from 2003 on would put the lower end above 2021 and, for
    // 2003, make below() divide by zero, so the two ranges have to be changed together.
    const QDate hired(seq.between(std::max(2005, dob.year() + 19), 2021), seq.between(1, 12), 1);
    // Salaries run from 36 * 50 = 1800 to 150 * 50 = 7500 in steps of 50.
    StaffMember s = m.make(race, residency, dob, hired, seq.between(36, 150) * 50, seq.pick(departments),
                           seq.pick(occupations), nationality);
    // The latest approval is in December 2019, so in 2022 these residents are past their second
    // year. The first and second year cases come from the cast.
    if (residency == Residency::PermanentResident)
        s.terms.prApproved = QDate(seq.between(2008, 2019), seq.between(1, 12), 1);
    s.terms.transport = Currency::fromWhole(seq.below(3) * 100);
    // The first draw decides whether there is a bonus, the second whether it is one or two months'
    // salary. So about half get none, a quarter one month and a quarter two.
    if (seq.below(2) == 0)
        s.terms.bonus = s.terms.salary + (seq.below(2) ? s.terms.salary : Currency());
    return s;
}

} // namespace

QDate StaffMember::lastPaymentDate() const
{
    if (!terms.terminated.isValid())
        return {};
    // Pay goes up to the end of the month of leaving: someone who leaves on 15 April 2022 has 30
    // April 2022 as the last payment date. Without a leaving date the result is an invalid QDate.
    const QDate t = terms.terminated;
    return QDate(t.year(), t.month(), t.daysInMonth());
}

bool StaffMember::has(CastRole role) const { return std::find(roles.begin(), roles.end(), role) != roles.end(); }

int DemoStaff::castSize()
{
    // Counted by making the cast once: 31 members from addCast, the re-hired record and the two
    // late ones give 34. It does not go through build(), because build() calls castSize() and
    // would re-enter this initialisation.
    static const int size = [] {
        Sequence seq(Options().seed);
        CastMaker maker(seq, {});
        std::vector<StaffMember> cast;
        addCast(maker, cast);
        addTaxRecordCast(maker, cast);
        return static_cast<int>(cast.size()) + LateCastSize;
    }();
    return size;
}

QString DemoStaff::castMember(CastRole role)
{
    // The list is built once and kept for later calls. It uses the default options, so the number
    // of a late cast member, who comes after the generated staff, is the one for the default
    // count. A role nobody has gives an empty string.
    static const std::vector<StaffMember> cast = build({});
    const StaffMember* member = find(cast, role);
    return member ? member->empNo : QString();
}

const StaffMember* DemoStaff::find(const std::vector<StaffMember>& staff, CastRole role)
{
    for (const StaffMember& s : staff) {
        if (s.has(role))
            return &s;
    }
    return nullptr;
}

StaffMember DemoStaff::withRole(CastRole role)
{
    // The list is local and find() returns a pointer into it, so the member is returned by value.
    // If nobody has the role, the caller gets a default StaffMember and has to check for that.
    const std::vector<StaffMember> cast = build({});
    const StaffMember* member = find(cast, role);
    return member ? *member : StaffMember{};
}

QStringList DemoStaff::plantedCpfVarianceEmpNos()
{
    QStringList planted;
    // In the cast, a CPF payment difference is set on E00018 (-2000), E00029 (1500) and E00030
    // (-500). The list follows the data, so a new member with a difference is picked up without a
    // change here.
    for (const StaffMember& s : build({}))
        if (!s.awPaidChange.isZero())
            planted << s.empNo;
    return planted;
}

std::vector<StaffMember> DemoStaff::build(const Options& options)
{
    Sequence seq(options.seed);
    CastMaker maker(seq, options.companies);
    std::vector<StaffMember> staff;
    staff.reserve(std::max(options.count, castSize()));
    addCast(maker, staff);
    addTaxRecordCast(maker, staff);
    // The cast without the late members has 32 people. A count up to that keeps only the first
    // ones, and a negative count gives an empty list.
    if (options.count <= static_cast<int>(staff.size())) {
        staff.resize(std::max(0, options.count));
        return staff;
    }
    // Stops two short to leave room for the late cast. With a count of 42, eight ordinary staff
    // follow the 32 of the cast and the late members become E00041 and E00042.
    while (static_cast<int>(staff.size()) + LateCastSize < options.count)
        staff.push_back(makeOrdinary(seq, maker));
    addLateCast(maker, staff);
    // Needed for a count of 33: no ordinary staff are made, both late members are added, and the
    // second is cut off again.
    if (static_cast<int>(staff.size()) > options.count)
        staff.resize(options.count);
    return staff;
}

} // namespace payroll
