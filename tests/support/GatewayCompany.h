#pragma once
// Six employees that take the gateway files' branches, added to a company with the payroll tables
// (the demo): an NRIC holder beginning "S" (E001), one beginning "T" with a commission and a
// supplementary bonus (E002), a FIN holder with a foreign address (E003), a work-permit holder of an
// unmapped nationality (E004), a passport-only director with a director's fee (E005) and a merged
// employee hired in 1965 who leaves in 2022 with gratuity and compensation (E006). The user's IR8AR
// rows are replaced by theirs ("C" rows, and "L" rows for E001 and E002); E001, E005 and E006 have
// an Appendix 8A row of the Original batch, revision 1. The year's parameters are those of company
// type 6, payer id type 8 and registration number 201912345.K. For the IR8S file: E001 has its own
// IR8S rows from January and one CPF refund; E002, a permanent resident since 31 December 2019, has
// pay history, YTDEMPL months with December additional wages and bonuses of December 2022 and March
// 2023. For the Appendix 8A files: E001 shares a furnished residence with a second address, E006 has
// a rented flat of three days and an empty second-address row. For the Appendix 8B file: E001 has
// rows of every section (ESOP grants of 31 December 2002 and 1 January 2003, an "ESOW" EESOP row)
// and E006 an NSOP row granted in 2002, which the file logs three times.
#include "support/SqlHelpers.h"

namespace testing_support {

inline const QString GatewayRegistrationNo = QStringLiteral("201912345.K");

inline void AddGatewayCompany(db::Connection& conn, const QString& oldCoReg, const QString& userId = QStringLiteral("MASTER"))
{
    const QStringList employees = {"E001", "E002", "E003", "E004", "E005", "E006"};
    exec(conn, QStringLiteral("UPDATE IR8APARA SET CO_REG = :NEW, COMPANY_TYPE = '6', PAYER_ID = '8', "
                              "EMAIL_ADDR = 'payroll@kovra.example', INCOME_TAX = 'F', COMM_PAYMENT = 'M', "
                              "COMM_PERIOD1 = '202201', COMM_PERIOD2 = '202212', DIRECTOR_APPROVAL = '2022-03-31', "
                              "\"1998_BONUS_DECLARED\" = '2022-12-01', ERIS_DATE = NULL "
                              "WHERE YEAR = '2022' AND CO_REG = :OLD"),
         {{"NEW", GatewayRegistrationNo}, {"OLD", oldCoReg}});
    exec(conn, QStringLiteral("UPDATE PAYPARA1 SET CO_REG = :NEW, COMPANY = 'Kovra Demo Pte Ltd', CTEL_NO = '62345678' "
                              "WHERE YEAR = '2022'"),
         {{"NEW", GatewayRegistrationNo}});

    exec(conn, QStringLiteral("DELETE FROM CODE WHERE (CATEGORY = 'NAT' AND CODE IN ('SG', 'MY', 'AU', 'VN')) OR "
                              "(CATEGORY = 'OCU' AND CODE IN ('GWENG', 'GWCLK', 'GWDIR', 'GWWRK'))"));
    for (const auto& [code, desc, claim] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"SG", "Singaporean", "301"}, {"MY", "Malaysian", "304"}, {"AU", "Australian", "601"}})
        exec(conn, QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", N1CLAIM) VALUES ('NAT', :C, :D, :N)"),
             {{"C", code}, {"D", desc}, {"N", claim}});
    for (const auto& [code, desc] : std::initializer_list<std::pair<const char*, const char*>>{
             {"GWENG", "Software Engineer"}, {"GWCLK", "Accounts Clerk"}, {"GWDIR", "Director"}, {"GWWRK", "Construction Worker"}})
        exec(conn, QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', :C, :D)"), {{"C", code}, {"D", desc}});

    for (const QString& e : employees) {
        for (const char* table : {"EMPLOYEE", "EMPSERV"})
            exec(conn, QStringLiteral("DELETE FROM %1 WHERE EMP_NO = :E").arg(QLatin1String(table)), {{"E", e}});
        exec(conn, QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", e}});
        exec(conn, QStringLiteral("DELETE FROM EMPMERGE WHERE EMP_NO2 = :E"), {{"E", e}});
        exec(conn, QStringLiteral("DELETE FROM APPD8B WHERE EMP_NO = :E"), {{"E", e}});
        for (const char* table : {"YTDEMPL", "EMPBONUS", "IR8S", "IRREFUND"})
            exec(conn, QStringLiteral("DELETE FROM %1 WHERE EMPCODE = :E").arg(QLatin1String(table)), {{"E", e}});
    }
    exec(conn, QStringLiteral("DELETE FROM IR8AR WHERE USERID = :U"), {{"U", userId}});

    struct Employee {
        const char* no;
        const char* name;
        const char* newIc;
        const char* fin;
        const char* permit;
        const char* passport;
        const char* foreign;
        const char* addr1;
        const char* addr2;
        const char* addr3;
        const char* postal;
        const char* nation;
        const char* sex;
        const char* dob;
        const char* hired;
        const char* terminated;
        const char* bank;
        const char* occupation;
    };
    const Employee staff[] = {
        {"E001", "Lim Mei Ling", "S1234567D", "", "", "", "", "10 Anson Road", "#20-05 International Plaza", "Singapore",
         "079903", "SG", "F", "1985-02-14", "2015-06-01", nullptr, "9812", "GWENG"},
        {"E002", "Raj Kumar s/o Muthu", "T0123456G", "", "", "", "", "Blk 123 Ang Mo Kio Ave 3", "#08-1234", "",
         "560123", "SG", "M", "2000-07-07", "2021-03-15", nullptr, "7171", "GWCLK"},
        {"E003", "Ahmad bin Ismail", "", "F1234567N", "", "", "F", "12 Jalan Ampang", "Kuala Lumpur", "Malaysia", "",
         "MY", "M", "1979-11-30", "2022-02-01", "2022-10-31", "7083", "GWENG"},
        {"E004", "Nguyen Van An", "", "", "W 1234567", "", "", "21 Tuas South Ave 1", "Westlite Dormitory", "Singapore",
         "637607", "VN", "M", "1990-01-01", "2020-05-01", nullptr, "", "GWWRK"},
        {"E005", "John Smith", "", "", "", "E1234567X", "", "", "", "", "", "AU", "M", "1960-05-05", "2018-01-01",
         nullptr, "7339", "GWDIR"},
        {"E006", "Wong Kar Wai", "S0712345C", "", "", "", "", "1 Jurong West St 91", "#01-01", "Singapore", "640001",
         "SG", "M", "1950-01-01", "2010-01-01", "2022-08-31", "7171", "GWCLK"},
    };
    for (const Employee& e : staff) {
        exec(conn,
             QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, INCOME_TAX_AC_NO, EMP_PASS_AC_NO, PASSPORT_NO, "
                            "IS_EA_OLD, ADDR1, ADDR2, ADDR3, POSTAL_CODE, NATIONAL_CODE, SEX, DOB, HIRED_DATE, "
                            "TERMINATION_DATE, BANK_ID, OCCUPATION_CODE) VALUES (:NO, :NAME, :IC, :FIN, :WP, :PP, :F, "
                            ":A1, :A2, :A3, :PC, :NAT, :SEX, :DOB, :HIRED, :TERM, :BANK, :OCC)"),
             {{"NO", e.no}, {"NAME", e.name}, {"IC", e.newIc}, {"FIN", e.fin}, {"WP", e.permit}, {"PP", e.passport},
              {"F", e.foreign}, {"A1", e.addr1}, {"A2", e.addr2}, {"A3", e.addr3}, {"PC", e.postal}, {"NAT", e.nation},
              {"SEX", e.sex}, {"DOB", e.dob}, {"HIRED", e.hired},
              {"TERM", e.terminated ? QVariant(QString::fromLatin1(e.terminated)) : QVariant()}, {"BANK", e.bank},
              {"OCC", e.occupation}});
        exec(conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, OCCUPATION) VALUES (:NO, :U, :OCC)"),
             {{"NO", e.no}, {"U", userId}, {"OCC", e.occupation}});
    }
    exec(conn, QStringLiteral("INSERT INTO EMPMERGE (EMP_NO1, EMP_NO2, HIRED_DATE) VALUES ('E006A', 'E006', '1965-03-01')"));
    exec(conn, QStringLiteral("DELETE FROM P_HTRX WHERE EMPCODE = 'E002'"));
    exec(conn, QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES ('E002', '202203', 'E', '')"));

    exec(conn, QStringLiteral("UPDATE EMPLOYEE SET PR_APPROVE_DATE = '2019-12-31', FUND_LEVY = 'PR_ER' WHERE EMP_NO = 'E002'"));
    for (int m = 1; m <= 12; ++m) {
        const bool december = m == 12;
        exec(conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, OWCPFEMPER, OWCPFEMPEE, CPFAWWAGE, "
                                  "AWCPFEMPER, AWCPFEMPEE) VALUES ('E002', :P, 'E', 6000, 1020, -1200, :AW, :AWER, :AWEE)"),
             {{"P", QStringLiteral("2022%1").arg(m, 2, 10, QLatin1Char('0'))}, {"AW", december ? 5000.80 : 0.0},
              {"AWER", december ? 850.14 : 0.0}, {"AWEE", december ? -1000.16 : 0.0}});
    }
    exec(conn, QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E002', '202212', 'B', 1000), "
                              "('E002', '202303', 'B', 300)"));
    exec(conn, QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE, OWCPFEMPER, OWCPFEMPEE, CPFAWWAGE, AWCPFEMPER, "
                              "AWCPFEMPEE) VALUES ('E001', '202201', 5000.99, 850, -1000, 0, 0, 0), "
                              "('E001', '202206', 5000, 850, -1000, 2000, 340, -400.75)"));
    exec(conn, QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1, ADD_WAGES, ER_REFUND, EE_INT, ADD_FROM_DATE) "
                              "VALUES ('E001', '2022', 2000.50, 100.49, -3.50, '2022-03-01')"));

    const auto ir8ar = [&](const QString& columns, const QString& values) {
        exec(conn, QStringLiteral("INSERT INTO IR8AR (USERID, BATCH_IND, EMPCODE, TYPE, %1) VALUES (:U, 'O', %2)").arg(columns, values),
             {{"U", userId}});
    };
    ir8ar("GROSSWAGE, BONUS, TOTAL, OTHERAMT, CPFEE, FUNDAMT, VALUEINKIND",
          "'E001', 'C', 60000.75, 5000.50, 1200.99, 1200.99, 12000.40, 24, 7515");
    ir8ar("BONUS, CPFEE", "'E001', 'L', 0, 500");
    ir8ar("GROSSWAGE, COMMISSIONAMT, VARIANCE, CPFEE", "'E002', 'C', 36000, 800.50, 150.40, 7200");
    ir8ar("BONUS, CPFEE", "'E002', 'L', 1234.99, 247");
    ir8ar("GROSSWAGE, TRANSAMT", "'E003', 'C', 42000, 1200");
    ir8ar("GROSSWAGE", "'E004', 'C', 18000");
    ir8ar("DIRECTORFEE", "'E005', 'C', 20000");
    ir8ar("GROSSWAGE, GRATUITY1, GRATUITY2, GRATUITYAMT, CPFEE, VALUEINKIND",
          "'E006', 'C', 30000, 10000, 5000, 10000, 4800, 300");

    // The generation writes every amount; the payment in lieu and voluntary CPF are 0, not empty.
    exec(conn, QStringLiteral("UPDATE IR8AR SET PAYMENT_IN_LIEU = COALESCE(PAYMENT_IN_LIEU, 0), VOLEMPEE = COALESCE(VOLEMPEE, 0) "
                              "WHERE USERID = :U"),
         {{"U", userId}});

    const auto irdx8a = [&](const QString& columns, const QString& values, const QString& recId = QStringLiteral("'O', 1")) {
        exec(conn, QStringLiteral("INSERT INTO IRDX8A (YEAR, REC_ID, REC_COUNT_ID, DOCUMENT, REVISION, EMPCODE, %1) "
                                  "VALUES ('2022', %3, 'O', 1, %2)")
                       .arg(columns, values, recId));
    };
    const QString residence = QStringLiteral(
        "FURNITURE_INDICATOR, ADDR1, ADDR2, ADDR3, POSTAL, OCCP_FROM, OCCP_TO, NO_OF_DAY, NO_OF_EMP_SHARE, "
        "\"AV/RENT_EMPLOYER\", RESIDENCE_VALUE, FURNITURE_VALUE, FURNITURE_RENT, PUBLICUTILITIES, TEL");
    irdx8a("INCOME_TAX, FUND_DESC, ACCRUED_1, FUND_PAID_EMPLOYER, IS_MANDATORY, IS_CHARGED, " + residence,
           "'E001', 'P', 'Overseas Pension Fund', 150.25, 300, 'T', 'F', 'F', '1 Orchard Blvd', '#10-01', '', '248649', "
           "'2022-09-23', '2022-12-31', 100, 2, 36500, 5000, 2500, 0, 10.60, 5.70");
    irdx8a(residence, "'E001', 'P', '8 Marina View', '#30-02 Asia Square', 'Singapore', '018960', '2022-05-01', "
                      "'2022-05-31', 31, 1, 24000, 2038.35, 0, 0, 0, 0", QStringLiteral("'P', 2"));
    irdx8a("S45, INCOME_TAX, INC_BORNE_ER", "'E005', 'Y', 'H', 5000");
    irdx8a("RETRENCH_APPROVED, RETRENCH_APPR_DATE, " + residence,
           "'E006', 'Y', '2022-09-15', 'N', 'Blk 5 Tampines St 11', '#02-17', 'Singapore', '520005', '2022-12-29', "
           "'2022-12-31', 3, 1, 36500, 300, 0, 1800, 0, 0");
    irdx8a("ADDR1, RESIDENCE_VALUE", "'E006', '', 0", QStringLiteral("'P', 2"));

    const auto share = [&](const QString& values) {
        exec(conn, QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, DATE_SOG, DATE_ESO, PRICE_SO, "
                                  "MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, ERIS, GROSS_NQTE, GROSS_SOG, RCB_NO, "
                                  "COMPY_NAME) VALUES (%1, '199701234.ZX', 'Kovra Holdings Singapore Private Limited')")
                       .arg(values));
    };
    share("'E001', '2022', 1, 'A_ESOP', 'ESOP', '2003-01-01', '2022-06-15', 1.5, 2, 3.25, 1000, 0, 0, 0, 1750, 1750");
    share("'E001', '2022', 1, 'A_ESOP', 'ESOP', '2002-12-31', '2022-06-15', 1, 1.5, 2.2, 500, 0, 0, 0, 400, 600");
    share("'E001', '2022', 1, 'B_EESOP', 'ESOW', '2001-05-01', '2022-07-01', 1, 1.2, 2, 300, 100, 0, 0, 200, 300");
    share("'E001', '2022', 2, 'C_CSOP', 'ESOP', '2010-01-01', '2022-08-01', 0.5, 0.6, 1.2, 100, 0, 50, 0, 60, 70");
    share("'E001', '2022', 2, 'D_ERIS', 'ESOP', '2015-03-01', '2022-09-01', 0.8, 1, 1.3, 200, 0, 0, 40, 50, 60.25");
    share("'E006', '2022', 1, 'D_ERIS', 'ESOP', '2002-06-30', '2022-03-01', 0.2, 0.3, 0.5, 100, 0, 0, 10, 20, 30");
}

} // namespace testing_support
