// The gateway envelope, the IR8A message and the supplementary file on the six-employee fixture
// company (no generation runs: the fixture's IR8AR and IRDX8A rows are the run's records).
#include "GatewayDemo.h"
#include "gateway/Ir8sMessage.h"
#include "support/GoldenFile.h"
#include "support/IraslineLayoutChecker.h"

#include <QFileInfo>

using testing_support::CheckIraslineFile;
using testing_support::DescribeIraslineProblems;
using testing_support::IraslineKind;
using gateway_test::GatewayDemo;
using gateway_test::Message;
using gateway_test::Written;

namespace {

// Comparing the widths as one list makes a failure show them all at once and checks the number of
// lines too.
QList<int> Lengths(const QStringList& lines)
{
    QList<int> out;
    for (const QString& l : lines)
        out << static_cast<int>(l.size());
    return out;
}

} // namespace

TEST_F(GatewayDemo, EveryKindOfHeaderHasItsLinesAndLengths)
{
    using gateway::GatewayFile;
    exec(QStringLiteral("UPDATE IR8APARA SET ERIS_DATE = '2022-06-30' WHERE YEAR = '2022'"));
    struct Case {
        GatewayFile file;
        IraslineKind kind;
        // One width per header line, in order, so the list's size is also the expected line count
        // and locates the NAD line below.
        QList<int> lengths;
        std::vector<std::pair<int, const char*>> lines;  // 1-based line and its text
    };
    // IR8A pads its one-character references to two, so "RFF  AWK6 " is 10 wide there and "RFF
    // AWK6" only 9 in IR8S. IR8S still pads AWZ, and Appendix 8B mixes both, which is why the
    // widths are listed per kind.
    const Case cases[] = {
        {GatewayFile::Ir8a, IraslineKind::Ir8a, {162, 28, 8, 10, 10, 10, 10, 10, 19, 19, 409, 25},
         {{3, "BGM  938"}, {4, "RFF  AWJ0 "}, {5, "RFF  AWK6 "}, {6, "RFF  AWL08"}, {7, "RFF  AWM8 "}, {8, "RFF  AWZO "},
          {9, "DTM  4412022    602"}, {10, "DTM  41620230331102"}, {12, "COM  62345678            "}}},
        {GatewayFile::Supplement, IraslineKind::Ir8aSupplement, {162, 28, 8, 10, 10, 10, 10, 10, 19, 19, 409, 25},
         {{5, "RFF  AWK6 "}, {9, "DTM  4412022    602"}}},
        {GatewayFile::Ir8s, IraslineKind::Ir8s, {162, 28, 8, 9, 9, 9, 10, 19, 19, 409, 25},
         {{4, "RFF  AWJ0"}, {5, "RFF  AWK6"}, {6, "RFF  AWM8"}, {7, "RFF  AWZO "}}},
        {GatewayFile::App8a, IraslineKind::App8a, {162, 28, 8, 9, 9, 9, 10, 19, 19, 409, 25}, {{5, "RFF  AWK6"}}},
        {GatewayFile::App8b, IraslineKind::App8b, {162, 28, 8, 10, 9, 10, 10, 9, 19, 19, 19, 409, 25},
         {{4, "RFF  AWH0 "}, {5, "RFF  AWI6"}, {6, "RFF  AWJ13"}, {7, "RFF  AWK8 "}, {8, "RFF  AWLO"},
          {11, "DTM  41720220630102"}}},
    };
    for (const Case& c : cases) {
        QStringList logged;
        const QStringList lines = header(c.file, &logged);
        EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        EXPECT_EQ(Lengths(lines), c.lengths) << static_cast<int>(c.file);
        for (const auto& [n, text] : c.lines)
            EXPECT_EQ(lines.value(n - 1), QString::fromLatin1(text)) << static_cast<int>(c.file) << " line " << n;
        // The form code is the last six characters of the 162; everything between UNB and index
        // 156 has to be blank.
        const QString code = lines.value(0).mid(156);
        EXPECT_EQ(lines.value(0), QString(156, ' ').replace(0, 3, QStringLiteral("UNB")) + code);
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("UNH") + QString(16, ' ')));
        // The employer line is the last but one, and its parts add up to 409: 20 + 239 + 60 + 10 +
        // 50 + 30.
        EXPECT_EQ(lines.value(c.lengths.size() - 2),
                  QStringLiteral("NAD  SE 201912345K  ") + QString(239, ' ') + QStringLiteral("Kovra Demo Pte Ltd").leftJustified(60) +
                      QString(10, ' ') + QStringLiteral("payroll@kovra.example").leftJustified(50) + QString(30, ' '));
        // The header ends with its COM line, so a closing segment is added before the layout
        // check.
        const auto problems = CheckIraslineFile(c.kind, asFile(lines + QStringList{QStringLiteral("RES  ZZ")}));
        // Without details the IR8S and Appendix 8A files are complete; the others need a trailer.
        if (c.file == GatewayFile::Ir8s || c.file == GatewayFile::App8a) {
            EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
        }
    }
    EXPECT_EQ(header(GatewayFile::Ir8a).value(0).mid(156), "IR8A  ");
    EXPECT_EQ(header(GatewayFile::App8a).value(1), QStringLiteral("UNH") + QString(16, ' ') + QStringLiteral("IRVBIK011"));

    exec(QStringLiteral("UPDATE IR8APARA SET ERIS_DATE = NULL WHERE YEAR = '2022'"));
    // Eight blanks hold the date's place, so the line keeps its 19 characters and the trailing 102
    // its position.
    EXPECT_EQ(header(GatewayFile::App8b).value(10), QStringLiteral("DTM  417") + QString(8, ' ') + QStringLiteral("102"));
    // Batch A changes the last letter of the batch reference, AWZ in IR8A and IR8S and AWL in
    // Appendix 8B. It sits at index 6 in IR8S instead of 7 because that header has one reference
    // fewer.
    o.Batch = QStringLiteral("A");
    EXPECT_EQ(header(GatewayFile::Ir8a).value(7), "RFF  AWZA ");
    EXPECT_EQ(header(GatewayFile::Ir8s).value(6), "RFF  AWZA ");
    EXPECT_EQ(header(GatewayFile::App8b).value(7), "RFF  AWLA");
}

TEST_F(GatewayDemo, HeaderChecksLogTheirRowsAndAMissingYearRowLeavesItsFieldsBlank)
{
    using gateway::GatewayFile;
    struct Case {
        const char* name;
        const char* sql;
        GatewayFile file;
        QStringList logged;
    };
    const QString companyType = QStringLiteral("Invalid Payer Company Type!. Please select Company Type in Parameter Setup");
    const QString payerId = QStringLiteral("Invalid Payer ID Type!. Please select Payer ID Type in Parameter Setup");
    // Among the kinds tried here, only IR8A checks company type and payer ID, and a deleted year
    // row is logged for IR8S and Appendix 8B but not for Appendix 8A. The empty lists pin that
    // silence.
    const Case cases[] = {
        {"company type 3", "UPDATE IR8APARA SET COMPANY_TYPE = '3' WHERE YEAR = '2022'", GatewayFile::Ir8a, {companyType}},
        {"empty company type", "UPDATE IR8APARA SET COMPANY_TYPE = NULL WHERE YEAR = '2022'", GatewayFile::Ir8a, {companyType}},
        {"payer id type X", "UPDATE IR8APARA SET PAYER_ID = 'X' WHERE YEAR = '2022'", GatewayFile::Ir8a, {payerId}},
        {"supplement does not check", "UPDATE IR8APARA SET COMPANY_TYPE = '3', PAYER_ID = 'X' WHERE YEAR = '2022'",
         GatewayFile::Supplement, {}},
        {"IR8S does not check", "UPDATE IR8APARA SET COMPANY_TYPE = '3' WHERE YEAR = '2022'", GatewayFile::Ir8s, {}},
        {"no year row", "DELETE FROM PAYPARA1 WHERE YEAR = '2022'", GatewayFile::Ir8s, {"Company not found !"}},
        {"no year row, Appendix 8B", "DELETE FROM PAYPARA1 WHERE YEAR = '2022'", GatewayFile::App8b, {"Company not found !"}},
        {"no year row, Appendix 8A", "DELETE FROM PAYPARA1 WHERE YEAR = '2022'", GatewayFile::App8a, {}},
    };
    for (const Case& c : cases) {
        // Opened inside the loop so that a case's change is gone before the next one; a deleted
        // year row would otherwise reach the cases after it.
        db::Transaction undoCase(*conn);
        exec(QString::fromLatin1(c.sql));
        QStringList logged;
        const QStringList lines = header(c.file, &logged);
        EXPECT_EQ(logged, c.logged) << c.name;
        if (QByteArray(c.sql).startsWith("DELETE")) {
            const QString nad = lines.value(lines.size() - 2);
            // From index 8 the registration number (12), the gap (239) and the name (60) are
            // written as blanks, not left out, so the columns after them do not shift.
            EXPECT_EQ(nad.mid(8, 12 + 239 + 60), QString(12 + 239 + 60, ' ')) << c.name;
            EXPECT_EQ(lines.last(), QStringLiteral("COM  ") + QString(20, ' ')) << c.name;
        }
    }
    {
        db::Transaction undoCase(*conn);
        exec(QStringLiteral("UPDATE IR8APARA SET COMPANY_TYPE = NULL WHERE YEAR = '2022'"));
        // A null type adds no character, so the line is 9 long here, against 10 for "RFF  AWK6 ".
        EXPECT_EQ(header(GatewayFile::Ir8a).value(4), "RFF  AWK ");
    }

    // In multi-company mode the selected company's row names the employer; the telephone stays the year row's.
    exec(QStringLiteral("DELETE FROM PAYPARA2 WHERE CODE = 'KVB'"));
    exec(QStringLiteral("INSERT INTO PAYPARA2 (CODE, COMPANY, CO_REG) VALUES ('KVB', 'Kovra Branch Pte Ltd', '199900001.WZ')"));
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("KVB");
    const QStringList lines = header(GatewayFile::Ir8a);
    // The dot is dropped and the rest cut to ten characters, then padded to the field's twelve:
    // 199900001.WZ becomes 199900001W and two blanks.
    EXPECT_EQ(lines.value(10).mid(8, 12), "199900001W  ");
    EXPECT_EQ(lines.value(10).mid(8 + 12 + 239, 20), "Kovra Branch Pte Ltd");
    EXPECT_EQ(lines.value(11), "COM  62345678            ");
}

TEST_F(GatewayDemo, FixtureCompanyGivesTheReviewedIr8aFile)
{
    const Written w = write(Message::Ir8a);
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    EXPECT_EQ(w.result.Count, 6);
    EXPECT_EQ(w.result.CountLabel, "Total IR8A Employee Count : 6");
    // A header of 12 lines, six details of 58, a trailer of 14 and one closing line make 375.
    // Later tests use the same 12 and 58 to find an employee, so a line added to the detail shifts
    // their start indexes.
    ASSERT_EQ(w.lines.size(), 12 + 6 * 58 + 14 + 1);

    // E001's detail is the first.
    const int e001 = 12;
    EXPECT_EQ(w.lines.value(e001), "LIN  1   ");
    // Amounts are left-justified in 13 characters; 128 is written in whole dollars, while 344
    // keeps its cents.
    EXPECT_EQ(w.line("MOA  128", e001), QStringLiteral("MOA  12866200") + QString(8, ' '));
    EXPECT_EQ(w.line("MOA  344", e001), QStringLiteral("MOA  3441200.99") + QString(6, ' '));
    EXPECT_EQ(w.line("DTM  155", e001), "DTM  15520220101");
    EXPECT_EQ(w.line("DTM  157", e001), "DTM  15720150601");
    // The columns of the party line are fixed, with blanks filling each field: payee ID at 8,
    // occupation at 49, address at 119 and 154, name at 224, then postal code and country in the
    // last nine.
    const QString party = w.line("NAD  PE ", e001);
    EXPECT_EQ(party.size(), 595);
    EXPECT_EQ(party.mid(8, 12), "S1234567D   ");
    EXPECT_EQ(party.mid(49, 30), QStringLiteral("SOFTWARE ENGINEER").leftJustified(30));
    EXPECT_EQ(party.mid(119, 30), QStringLiteral("10 ANSON ROAD,#20-05").leftJustified(30));
    EXPECT_EQ(party.mid(154, 30), QStringLiteral("INTERNATIONAL PLAZA,SINGAPORE").leftJustified(30));
    EXPECT_EQ(party.mid(224, 80).trimmed(), "LIM MEI LING");
    EXPECT_EQ(party.right(9), "079903   ");
    EXPECT_EQ(w.line("RFF  AWE", e001), "RFF  AWE1  ");
    EXPECT_EQ(w.line("MOA  348", e001), QStringLiteral("MOA  3480") + QString(12, ' '));
    EXPECT_EQ(w.line("FTX  AEW", e001), QStringLiteral("FTX  AEW") + QString(26, ' ') +
                                            QStringLiteral("CENTRAL PROVIDENT FUND").leftJustified(60));

    const auto problems = CheckIraslineFile(IraslineKind::Ir8a, w.bytes, o.Ir8aFile);
    EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("gateway/ir8a-fixture.txt"), w.bytes));

    // The trailer covers only the employees handed to the writer: for E001 alone the count is 1
    // and total 353 equals E001's own MOA 128, 66200.
    const Written alone = write(Message::Ir8a, {QStringLiteral("E001")});
    EXPECT_EQ(alone.line("RFF  AWY"), QStringLiteral("RFF  AWY1     "));
    EXPECT_EQ(alone.line("MOA  353"), QStringLiteral("MOA  35366200") + QString(8, ' '));
}

TEST_F(GatewayDemo, BranchesOfTheDetailFollowTheEmployee)
{
    const Written w = write(Message::Ir8a);
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    struct Case {
        int employee;  // 1-based detail
        const char* start;
        const char* line;
    };
    // Each entry gives an employee, the prefix to search for and the full line with its padding,
    // so a change of width fails as well as a change of value.
    const Case cases[] = {
        {2, "RFF  AWM", "RFF  AWM1  "},       {2, "RFF  AWX", "RFF  AWXM  "},
        {2, "RFF  AWW", "RFF  AWWY  "},       {2, "MOA  265", "MOA  265800.50       "},
        {2, "DTM  159", "DTM  15920220101"},  {2, "DTM  160", "DTM  16020221231"},
        {2, "DTM  155", "DTM  15520220101"},  {2, "DTM  157", "DTM  15720210315"},
        {3, "RFF  AWM", "RFF  AWM2  "},       {3, "RFF  AWO", "RFF  AWO304"},
        {3, "RFF  AWB", "RFF  AWBF  "},       {3, "DTM  155", "DTM  15520220201"},
        {3, "DTM  156", "DTM  15620221031"},  {3, "DTM  158", "DTM  15820221031"},
        {3, "FTX  AEW", "FTX  AEW"},          {4, "RFF  AWM", "RFF  AWM4  "},
        {4, "RFF  AWO", "RFF  AWO999"},       {4, "RFF  AWE", "RFF  AWE4  "},
        {5, "RFF  AWM", "RFF  AWM6  "},       {5, "RFF  AWR", "RFF  AWRY  "},
        {5, "RFF  AWS", "RFF  AWSH  "},       {5, "RFF  AWB", "RFF  AWBN  "},
        {5, "MOA  128", "MOA  12820000        "}, {5, "MOA  340", "MOA  34020000        "},
        {5, "MOA  371", "MOA  3715000         "}, {5, "DTM  162", "DTM  16220220331"},
        {6, "RFF  AWT", "RFF  AWTY  "},       {6, "RFF  AWU", "RFF  AWUY  "},
        {6, "RFF  AWV", "RFF  AWVY  "},       {6, "RFF  AWD", "RFF  AWDY  "},
        {6, "MOA  373", "MOA  3735000.00      "}, {6, "DTM  157", "DTM  15719650301"},
        {6, "DTM  163", "DTM  16320220915"},  {1, "RFF  AWS", "RFF  AWSP  "},
        {1, "RFF  AWV", "RFF  AWVN  "},       {1, "RFF  AWD", "RFF  AWD   "},
    };
    for (const Case& c : cases) {
        // E003, for example, starts at 12 + 2 * 58 = 128. The search does not stop at the end of a
        // detail: if a line were left out, the next employee's would be found instead, and only a
        // difference in its text would show that.
        const int from = 12 + (c.employee - 1) * 58;
        QString expected = QString::fromLatin1(c.line);
        const QString got = w.line(QString::fromLatin1(c.start), from);
        // The table holds just the prefix for E003's fund line, whose text is blank: 8 + 86 = 94
        // characters, the same as 8 + 26 + 60 when a fund is named.
        if (expected == QLatin1String("FTX  AEW"))
            expected += QString(86, ' ');
        EXPECT_EQ(got, expected) << "E00" << c.employee << " " << c.start;
    }
    const QString e003 = w.line("NAD  PE ", 12 + 2 * 58);
    EXPECT_EQ(e003.mid(8, 12), "F1234567N   ");
    // Of the last nine characters six are for the postal code and three for the country. This
    // foreign address leaves the first part blank and writes 304, the code also expected in E003's
    // AWO line.
    EXPECT_EQ(e003.right(9), QStringLiteral("      304"));
    const QString e004 = w.line("NAD  PE ", 12 + 3 * 58);
    EXPECT_EQ(e004.mid(8, 12), "W 1234567   ");
    const QString e005 = w.line("NAD  PE ", 12 + 4 * 58);
    EXPECT_EQ(e005.mid(8, 12), "E1234567X   ");
    // The 105 columns from 119 up to the name at 224 hold the address, which is blank for E005.
    EXPECT_EQ(e005.mid(119, 105), QString(105, ' '));
    EXPECT_EQ(e005.right(9), QString(9, ' '));
}

TEST_F(GatewayDemo, EveryProblemIsLoggedWithItsTextAndTheFileIsCompleted)
{
    struct Case {
        const char* name;
        std::vector<const char*> sql;
        Message message;
        QStringList logged;  // exactly, in order
    };
    // The unchanged fixture logs nothing in either message, so each text comes from the case's own
    // SQL. S123.4567/D is logged as S1234567, with dot, slash and last letter gone. Country MY
    // serves E003 as nationality and as address country, so one blank claim gives two messages. A
    // gross of 12345678901234 has 14 digits and is reported for 128 and 776, then again in the
    // trailer, where the other employees add 194200 to 353 and make it 12345679095434.
    const std::vector<Case> cases = {
        {"payee id of eight characters", {"UPDATE EMPLOYEE SET NEW_IC = 'S123.4567/D' WHERE EMP_NO = 'E001'"}, Message::Ir8a,
         {"Employee # E001 Invalid payee ID : S1234567"}},
        {"blank sex", {"UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = 'E001'"}, Message::Ir8a,
         {"Employee No E001 Sex cannot be blank !"}},
        {"FIN beginning with K", {"UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'K1234567N' WHERE EMP_NO = 'E003'"}, Message::Ir8a,
         {"Invalid Fin Number# Employee ID: E003"}},
        {"work permit of the new form", {"UPDATE EMPLOYEE SET EMP_PASS_AC_NO = 'W1234567X' WHERE EMP_NO = 'E004'"}, Message::Ir8a,
         {"Invalid WP Number# Employee ID: E004"}},
        {"no number at all", {"UPDATE EMPLOYEE SET PASSPORT_NO = '' WHERE EMP_NO = 'E005'"}, Message::Ir8a,
         {"NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. Employee ID: E005",
          "Employee E005 passport cannot be blank !"}},
        {"blank nationality claim", {"UPDATE CODE SET N1CLAIM = '' WHERE CATEGORY = 'NAT' AND CODE = 'AU'"}, Message::Ir8a,
         {"Employee # E005 blank IRAS national_code ID : AU"}},
        {"passport holder who is no director", {"UPDATE EMPSERV SET OCCUPATION = 'GWCLK' WHERE EMP_NO = 'E005'"}, Message::Ir8a,
         {"Employee # E005 The occupation is not \"DIRECTOR/SEAMAN/SEAMEN/SEAFARER\" "}},
        {"address without postal code", {"UPDATE EMPLOYEE SET POSTAL_CODE = '' WHERE EMP_NO = 'E004'"}, Message::Ir8a,
         {"Employee E004 Postal code cannot be blank!"}},
        {"foreign address of an unknown country", {"UPDATE EMPLOYEE SET NATIONAL_CODE = 'XX' WHERE EMP_NO = 'E003'"},
         Message::Ir8a, {"Employee No E003  Invalid Country Code!"}},
        {"foreign address of a country without claim", {"UPDATE CODE SET N1CLAIM = NULL WHERE CATEGORY = 'NAT' AND CODE = 'MY'"},
         Message::Ir8a, {"Employee # E003 blank IRAS national_code ID : MY", "Employee # E003 blank IRAS Country ID : MY"}},
        {"no birth date", {"UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO = 'E004'"}, Message::Ir8a,
         {"Employee E004 DOB cannot be blank!"}},
        {"director fee without approval date", {"UPDATE IR8APARA SET DIRECTOR_APPROVAL = NULL WHERE YEAR = '2022'"},
         Message::Ir8a, {"Director Fee is not zero, Director approval date cannot be blank !  Empcode : E005"}},
        {"bonus without declaration date", {"UPDATE IR8APARA SET \"1998_BONUS_DECLARED\" = NULL WHERE YEAR = '2022'"},
         Message::Ir8a, {"Employee E001 Date of declaration of bonus cannot be blank!"}},
        {"commission period of a year", {"UPDATE IR8APARA SET COMM_PERIOD1 = '2022' WHERE YEAR = '2022'"}, Message::Ir8a,
         {"Employee E002 Invalid commission period : 2022"}},
        {"commission period of month 13", {"UPDATE IR8APARA SET COMM_PERIOD2 = '202213' WHERE YEAR = '2022'"}, Message::Ir8a,
         {"Employee E002 Invalid commission period : 202213"}},
        {"gross beyond 13 digits", {"UPDATE IR8AR SET GROSSWAGE = 12345678901234 WHERE EMPCODE = 'E004' AND TYPE = 'C'"},
         Message::Ir8a,
         {"Employee E004 MOA 128 : 12345678901234 exceeds 13 characters!",
          "Employee E004 MOA 776 : 12345678901234 exceeds 13 characters!", "IR8A trailer MOA 353 : 12345679095434 exceeds 13 characters!",
          "IR8A trailer MOA 354 : 12345679069234 exceeds 13 characters!"}},
        {"supplement: occupation without description", {"UPDATE EMPSERV SET OCCUPATION = 'NONE9' WHERE EMP_NO = 'E002'"},
         Message::Supplement, {"Employee E002 Occupation description cannot be blank!"}},
        {"supplement: no FIN form check, no number message",
         {"UPDATE EMPLOYEE SET NEW_IC = '', INCOME_TAX_AC_NO = 'K1234567N' WHERE EMP_NO = 'E002'"}, Message::Supplement, {}},
        {"supplement: no number at all", {"UPDATE EMPLOYEE SET NEW_IC = '' WHERE EMP_NO = 'E002'"}, Message::Supplement,
         {"NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. Employee ID: E002",
          "Employee E002 passport cannot be blank !"}},
        {"supplement: blank sex and birth date", {"UPDATE EMPLOYEE SET SEX = NULL, DOB = NULL WHERE EMP_NO = 'E002'"},
         Message::Supplement, {"Employee No E002 Sex cannot be blank !", "Employee E002 DOB cannot be blank!"}},
        {"supplement: no postal check", {"UPDATE EMPLOYEE SET POSTAL_CODE = '' WHERE EMP_NO = 'E002'"}, Message::Supplement, {}},
    };
    for (const Case& c : cases) {
        // Several cases change the same employee, so the SQL of one must be gone before the next
        // runs.
        db::Transaction undoCase(*conn);
        for (const char* sql : c.sql)
            exec(QString::fromLatin1(sql));
        const Written w = write(c.message);
        EXPECT_TRUE(w.result.IsOk()) << c.name << ": " << w.result.Message.toStdString();
        EXPECT_EQ(w.logged, c.logged) << c.name;
        // The stored rows must match the messages held in memory, in the order written. The query
        // takes every MASTER row, so leftovers of another run would fail it.
        EXPECT_EQ(testing_support::column(*conn, QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER' ORDER BY rowid")),
                  c.logged)
            << c.name;
        // The closing segment shows that a logged problem does not stop the file. For an empty
        // list value(-1) gives an empty string, which fails the check without reading out of
        // range.
        EXPECT_EQ(w.lines.value(w.lines.size() - 1), "RES  ZZ") << c.name;
    }
}

TEST_F(GatewayDemo, CentsFollowTheBatchAndWholeDollarsKeepTheirSign)
{
    exec(QStringLiteral("UPDATE IR8AR SET PENSIONAMT = -12.50, GROSSWAGE = -100.50 WHERE EMPCODE = 'E004' AND TYPE = 'C'"));
    const int e004 = 12 + 3 * 58;
    for (const auto& [batch, pension] : {std::pair{"O", "12.50"}, std::pair{"A", "-12.50"}}) {
        o.Batch = QString::fromLatin1(batch);
        const Written w = write(Message::Ir8a);
        ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
        EXPECT_EQ(w.line("MOA  341", e004), QStringLiteral("MOA  341") + QString::fromLatin1(pension).leftJustified(13)) << batch;
        EXPECT_EQ(w.line("MOA  776", e004), QStringLiteral("MOA  776") + QStringLiteral("-100").leftJustified(13)) << batch;
        EXPECT_EQ(w.line("MOA  128", e004), QStringLiteral("MOA  128") + QStringLiteral("-100").leftJustified(13)) << batch;
        const auto problems = CheckIraslineFile(IraslineKind::Ir8a, w.bytes);
        EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    }
}

TEST_F(GatewayDemo, TextWithoutALatin1ByteIsLoggedAndLeftOutNeverWrittenAsAQuestionMark)
{
    exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N WHERE EMP_NO = 'E001'"), {{"N", QStringLiteral("Lim \u7F8E Ling")}});
    const Written w = write(Message::Ir8a);
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    // The log keeps the character as entered, even though the file cannot hold it.
    EXPECT_EQ(w.logged, QStringList{QStringLiteral("Employee : E001 Fieldname : NAD Value : Lim \u7F8E Ling - Invalid special "
                                                   "character found! (file DEMO_CS_IR8A.txt)")});
    const QString party = w.line("NAD  PE ");
    EXPECT_EQ(party.size(), 595);
    // Only the character itself is taken out and the blanks on both sides stay, hence two between
    // LIM and LING. The field is padded again, so the line is still 595 long.
    EXPECT_EQ(party.mid(224, 80).trimmed(), "LIM  LING");
    // Conversion to Latin-1 commonly puts a question mark for a character it cannot hold; none may
    // appear anywhere in the file.
    EXPECT_FALSE(w.bytes.contains('?'));
}

// A line break stored in the name and a tab in the address, in the IR8A and IR8S messages: logged
// with employee, field and file, written as blanks, so each line keeps its length.
TEST_F(GatewayDemo, AControlCharacterInANameOrAnAddressIsLoggedAndWrittenAsABlank)
{
    exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N, ADDR1 = :A WHERE EMP_NO = 'E001'"),
         {{"N", QStringLiteral("Lim\nMei Ling")}, {"A", QStringLiteral("12\tKampong Lane")}});
    const struct {
        Writer writer;
        QString path;
        IraslineKind kind;
    } cases[] = {
        {gateway::WriteIr8aFile, o.Ir8aFile, IraslineKind::Ir8a},
        {gateway::WriteIr8sFile, o.Ir8sFile, IraslineKind::Ir8s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Clears the first run's rows so that the second starts with an empty log for the user.
        exec(QStringLiteral("DELETE FROM ERRORLOG WHERE USERID = 'MASTER'"));
        const Written w = write(c.writer, c.path, {QStringLiteral("E001")});
        ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
        const QString file = QStringLiteral(" - Invalid special character found! (file %1)").arg(QFileInfo(c.path).fileName());
        EXPECT_TRUE(w.logged.contains(QStringLiteral("Employee : E001 Fieldname : NAD Value : Lim<0A>Mei Ling") + file))
            << w.logged.join('\n').toStdString();
        // Start and end are matched apart, which leaves open what the logged value holds after
        // ADDR1.
        const bool address = std::any_of(w.logged.cbegin(), w.logged.cend(), [&](const QString& row) {
            return row.startsWith(QStringLiteral("Employee : E001 Fieldname : NAD Value : 12<09>Kampong Lane")) && row.endsWith(file);
        });
        // Comparing with the kind checks both ways: the address message must appear for IR8A and
        // must not for IR8S.
        EXPECT_EQ(address, c.kind == IraslineKind::Ir8a) << w.logged.join('\n').toStdString();
        const auto problems = CheckIraslineFile(c.kind, w.bytes);
        EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
        // A line break from the name would be an LF without a CR before it, so equal counts show
        // that LF occurs at line ends only.
        EXPECT_EQ(w.bytes.count('\n'), w.bytes.count("\r\n"));
        EXPECT_FALSE(w.bytes.contains('\t'));
        const QString party = w.line("NAD  PE ");
        EXPECT_TRUE(party.contains(QStringLiteral("LIM MEI LING "))) << party.toStdString();
        // These column positions belong to the IR8A party line; for IR8S only the name's presence
        // is checked, above.
        if (c.kind == IraslineKind::Ir8a) {
            EXPECT_EQ(party.mid(224, 80).trimmed(), "LIM MEI LING");
            EXPECT_EQ(party.size(), 595);
            EXPECT_TRUE(party.mid(119, 30).startsWith(QStringLiteral("12 KAMPONG LANE"))) << party.mid(119, 30).toStdString();
        }
    }
}

TEST_F(GatewayDemo, FundNameAndZeroValues)
{
    // Given in mixed case and expected in upper case in the file, where it takes the place of
    // CENTRAL PROVIDENT FUND.
    fundName = QStringLiteral("Designated Pension/Provident Fund");
    o.GlobalZero = true;
    const Written w = write(Message::Ir8a);
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_EQ(w.line("FTX  AEW", 12), QStringLiteral("FTX  AEW") + QString(26, ' ') +
                                          QStringLiteral("DESIGNATED PENSION/PROVIDENT FUND").leftJustified(60));
    // Without its Appendix 8A row E001's tax borne falls back to the parameter and its accruals are 0.
    EXPECT_EQ(w.line("RFF  AWS", 12), "RFF  AWSN  ");
    // Zero is written with cents here, as 0.00, where the ordinary run shows a plain 0 for 348.
    EXPECT_EQ(w.line("MOA  346", 12), QStringLiteral("MOA  3460.00") + QString(9, ' '));
    EXPECT_EQ(w.line("MOA  348", 12), QStringLiteral("MOA  3480.00") + QString(9, ' '));
    EXPECT_EQ(w.line("FTX  AEV", 12), QStringLiteral("FTX  AEV") + QString(86, ' '));
    EXPECT_EQ(w.line("RFF  AWR", 12 + 4 * 58), "RFF  AWRN  ");
}

TEST_F(GatewayDemo, CancelAndUnwritableFilesLeaveNoFile)
{
    {
        // An older file is put in place so that a cancelled run has to remove it, not just refrain
        // from creating one.
        QFile older(o.Ir8aFile);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older run\r\n");
    }
    // The recording feedback stops the run at its third step; the 0 set further down lets the
    // second run get as far as the file error.
    feedback.stopAtStep = 3;
    const Written cancelled = write(Message::Ir8a);
    EXPECT_TRUE(cancelled.result.IsCancelled());
    EXPECT_FALSE(cancelled.exists);

    feedback.stopAtStep = 0;
    // The parent folder does not exist, so the file cannot be opened, and the error has to name
    // the path that failed.
    o.Ir8aFile = dir.filePath(QStringLiteral("no-such-folder/DEMO_CS_IR8A.txt"));
    const Written failed = write(Message::Ir8a);
    EXPECT_TRUE(failed.result.IsError());
    EXPECT_TRUE(failed.result.Message.contains(o.Ir8aFile)) << failed.result.Message.toStdString();
    EXPECT_FALSE(failed.exists);
}

TEST_F(GatewayDemo, SupplementWritesTheBonusesUnderThePreviousYear)
{
    const Written w = write(Message::Supplement);
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    EXPECT_EQ(w.result.Count, 1);
    EXPECT_EQ(w.result.CountLabel, "Total IR8A Supplement Employee Count : 1");
    // One employee has a bonus to report, so there is one detail: 12 + 58 + 14 + 1 = 85 lines.
    ASSERT_EQ(w.lines.size(), 12 + 58 + 14 + 1);
    EXPECT_EQ(w.line("NAD  PE ").mid(8, 12), "T0123456G   ");
    EXPECT_EQ(w.line("MOA  128"), QStringLiteral("MOA  1281234") + QString(9, ' '));
    EXPECT_EQ(w.line("MOA  369"), QStringLiteral("MOA  3691234") + QString(9, ' '));
    EXPECT_EQ(w.line("MOA  368"), QStringLiteral("MOA  368247") + QString(10, ' '));
    // The run's year is 2022 but the bonus belongs to 2021, so the period dates move back a year,
    // while 157 stays the 15 March 2021 that the IR8A message gives for E002.
    EXPECT_EQ(w.line("DTM  155"), "DTM  15520210101");
    EXPECT_EQ(w.line("DTM  156"), "DTM  15620211231");
    EXPECT_EQ(w.line("DTM  157"), "DTM  15720210315");
    EXPECT_EQ(w.line("DTM  161"), "DTM  16120211231");
    // The supplement's lines are narrower than IR8A's: no padding follows the AWW letter, and AEV
    // has 60 blanks instead of 86.
    EXPECT_EQ(w.line("RFF  AWW"), "RFF  AWWN");
    EXPECT_EQ(w.line("FTX  AEV"), QStringLiteral("FTX  AEV") + QString(60, ' '));
    // With a single employee the trailer repeats the detail: 353 equals 128, and 359 equals 368.
    EXPECT_EQ(w.line("MOA  353"), QStringLiteral("MOA  3531234") + QString(9, ' '));
    EXPECT_EQ(w.line("MOA  355"), QStringLiteral("MOA  3551234") + QString(9, ' '));
    EXPECT_EQ(w.line("MOA  359"), QStringLiteral("MOA  359247") + QString(10, ' '));
    const auto problems = CheckIraslineFile(IraslineKind::Ir8aSupplement, w.bytes, o.SupplementFile);
    EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("gateway/ir8a-supplement-fixture.txt"), w.bytes));
    // Checked before the second run below, which reports to the same feedback object.
    EXPECT_EQ(feedback.progressTexts.value(0), "Prepare for writing........please wait");
    EXPECT_EQ(feedback.progressTexts.last(), "File (IR8A Supplementary) have been generated.");

    // Nobody with a bonus: the file stays with its header, a zero trailer and the closing segment.
    exec(QStringLiteral("UPDATE IR8AR SET BONUS = 0 WHERE TYPE = 'L'"));
    const Written nobody = write(Message::Supplement);
    ASSERT_TRUE(nobody.result.IsOk()) << nobody.result.Message.toStdString();
    EXPECT_TRUE(nobody.exists);
    // Two RFF lines and the twelve totals 353 to 364 make the 14 trailer lines. Starting the
    // comparison at index 12 shows that no detail lies between header and trailer.
    QStringList tail = {QStringLiteral("RFF  AWJ2     "), QStringLiteral("RFF  AWY0     ")};
    for (int q = 353; q <= 364; ++q)
        tail << QStringLiteral("MOA  %1").arg(q) + QStringLiteral("0").leftJustified(13);
    tail << QStringLiteral("RES  ZZ");
    EXPECT_EQ(nobody.lines.mid(12), tail);
    EXPECT_EQ(nobody.result.CountLabel, "Total IR8A Supplement Employee Count : 0");
}
