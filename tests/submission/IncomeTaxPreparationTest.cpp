// The checks before an income-tax run: output names and folder, the batch list, the fix-up grids'
// queries over planted employees, the foreign-address flag and the nationality mapping.
#include "SubmissionDemo.h"
#include "platform/paths/Paths.h"
#include "submission/IncomeTaxPreparation.h"
#include "shell/EmployeeList.h"
#include "support/TempDir.h"

#include <QFile>

namespace {

// Seconds stay at zero, since the file names carry the time only down to the minute.
QDateTime At(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

// A name is the folder, the company code, IRAS, the file's own part and the time as yyyyMMddHHmm.
// The clock is passed in as a function, so a fixed time gives fixed names.
TEST(IncomeTaxNames, CompanyAbcAt1405On3January2023)
{
    const OutputNames n = IncomeTaxFileNames(QStringLiteral("/root"), QStringLiteral("ABC"), [] { return At(2023, 1, 3, 14, 5); });
    EXPECT_EQ(n.Ir8a, "/root/ABCIRAS_IR8A_202301031405.txt");
    EXPECT_EQ(n.Ir8s, "/root/ABCIRAS_IR8S_202301031405.txt");
    EXPECT_EQ(n.App8a, "/root/ABCIRAS_App8A_202301031405.txt");
    EXPECT_EQ(n.Supplement, "/root/ABCIRAS_IR8ASUP_202301031405.txt");
    EXPECT_EQ(n.App8b, "/root/ABCIRAS_APP8B_202301031405.txt");
}

// The clock moves on a minute with each call. The first name gets 0900 and the last 0904, so the
// names of one set can carry different minutes and must not be assumed to share one time stamp.
TEST(IncomeTaxNames, TheClockIsReadForEachName)
{
    int minute = 0;
    const OutputNames n = IncomeTaxFileNames(QStringLiteral("/o"), QStringLiteral("A"), [&] { return At(2023, 1, 3, 9, minute++); });
    EXPECT_EQ(n.Ir8a, "/o/AIRAS_IR8A_202301030900.txt");
    EXPECT_EQ(n.App8b, "/o/AIRAS_APP8B_202301030904.txt");
}

// Characters that could change the path become underscores: both separators in A\B/C and the tab
// in A<tab>B. The gateway's names carry no time, and in the root folder they use _CS_ in place of
// _IRAS_.
TEST(IncomeTaxNames, FoldersCodesAndTheGatewaysNames)
{
    const auto clock = [] { return At(2023, 1, 3, 14, 5); };
    const struct {
        const char* folder;
        const char* code;
        const char* incomeTax;
        const char* gateway;
    } cases[] = {
        {"/out", "ABC", "/out/ABCIRAS_IR8A_202301031405.txt", "/out/ABC_IRAS_IR8A.txt"},
        // The root and a folder given with its separator get no second one.
        {"/", "ABC", "/ABCIRAS_IR8A_202301031405.txt", "/ABC_CS_IR8A.txt"},
        {"/out/", "ABC", "/out/ABCIRAS_IR8A_202301031405.txt", "/out/ABC_IRAS_IR8A.txt"},
        // A code never leaves the folder.
        {"/out", "../x", "/out/__xIRAS_IR8A_202301031405.txt", "/out/__x_IRAS_IR8A.txt"},
        {"/out", "A\\B/C", "/out/A_B_CIRAS_IR8A_202301031405.txt", "/out/A_B_C_IRAS_IR8A.txt"},
        {"/out", "A\tB", "/out/A_BIRAS_IR8A_202301031405.txt", "/out/A_B_IRAS_IR8A.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + std::string(" ") + c.code);
        EXPECT_EQ(IncomeTaxFileNames(QString::fromLatin1(c.folder), QString::fromLatin1(c.code), clock).Ir8a, c.incomeTax);
        EXPECT_EQ(GatewayFileNames(QString::fromLatin1(c.folder), QString::fromLatin1(c.code)).Ir8a, c.gateway);
    }
    const OutputNames root = GatewayFileNames(QStringLiteral("/"), QStringLiteral("ABC"));
    EXPECT_EQ(QStringList({root.Ir8s, root.App8a, root.Supplement, root.App8b}),
              QStringList({"/ABC_CS_IR8S.txt", "/ABC_CS_App8A.txt", "/ABC_CS_IR8ASUP.txt", "/ABC_CS_APP8B.txt"}));
}

TEST(IncomeTaxNames, ADefaultNameOfAnotherMinuteIsKnownAndNothingElse)
{
    // Having no pattern counts as no match here, so a false in the table covers both cases; the
    // last loop checks for the missing pattern itself.
    const auto matches = [](const char* path, const char* other) {
        const std::optional<QRegularExpression> pattern = IncomeTaxNameOfOtherMinutes(QString::fromLatin1(path));
        return pattern && pattern->match(QString::fromLatin1(other)).hasMatch();
    };
    const struct {
        const char* path;
        const char* other;
        bool same;
    } cases[] = {
        {"/out/ABCIRAS_IR8A_202301031405.txt", "ABCIRAS_IR8A_202212312359.txt", true},
        {"/out/ABCIRAS_App8A_202301031405.txt", "ABCIRAS_App8A_202301031406.txt", true},
        {"/out/ABCIRAS_IR8ASUP_202301031405.txt", "ABCIRAS_IR8ASUP_202301031406.txt", true},
        // An Appendix 8B chunk keeps its number.
        {"/out/ABCIRAS_APP8B_202301031405_3.TXT", "ABCIRAS_APP8B_202212312359_3.TXT", true},
        {"/out/ABCIRAS_APP8B_202301031405_3.TXT", "ABCIRAS_APP8B_202212312359_4.TXT", false},
        // Another company, another file, another case, another length or a longer name: not this set.
        {"/out/ABCIRAS_IR8A_202301031405.txt", "XYZIRAS_IR8A_202212312359.txt", false},
        {"/out/ABCIRAS_IR8A_202301031405.txt", "ABCIRAS_IR8S_202212312359.txt", false},
        {"/out/ABCIRAS_IR8A_202301031405.txt", "abcIRAS_IR8A_202212312359.txt", false},
        {"/out/ABCIRAS_IR8A_202301031405.txt", "ABCIRAS_IR8A_2022123123.txt", false},
        {"/out/ABCIRAS_IR8A_202301031405.txt", "ABCIRAS_IR8A_202212312359.txt.bak", false},
        {"/out/ABCIRAS_IR8A_202301031405.txt", "COPY ABCIRAS_IR8A_202212312359.txt", false},
        {"/out/A.BIRAS_IR8A_202301031405.txt", "AxBIRAS_IR8A_202212312359.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.other);
        EXPECT_EQ(matches(c.path, c.other), c.same);
    }
    // Names the user typed have no other minutes.
    for (const char* typed : {"/out/IR8A.txt", "/out/ABCIRAS_IR8A_2023010314.txt", "/out/ABCIRAS_IR8A_202301031405_1.TXT",
                              "/out/ABCIRAS_IR8A_202301031405.TXT"})
        EXPECT_FALSE(IncomeTaxNameOfOtherMinutes(QString::fromLatin1(typed))) << typed;
}

// Without an ini entry the folder is the Windows default, mapped to a place below the user root. A
// configured path goes through the same mapping.
TEST(IncomeTaxNames, TheOutputFolderIsASettingWithTheDriveDefault)
{
    testing_support::TestEnvironment env;
    EXPECT_EQ(IncomeTaxOutputFolder(), paths::mapWindowsPath(QStringLiteral("C:\\KOVRASYS\\QN8\\IRAS\\")));
    EXPECT_TRUE(IncomeTaxOutputFolder().startsWith(paths::userRoot()));

    QFile ini(paths::join(env.programFolder(), QStringLiteral("KOVRA.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The key stands in two sections with different values, which shows that only the one under
    // [SETTING] counts.
    ini.write("[PATH]\nIRAS_OUTPUT_DIR=D:\\WRONG\\\n[SETTING]\nSERVERTYPE=LOCAL\nIRAS_OUTPUT_DIR=D:\\OUT\\IRAS\\\n");
    // Closing flushes the text to disk; the next call to IncomeTaxOutputFolder reads the file
    // through a handle of its own.
    ini.close();
    EXPECT_EQ(IncomeTaxOutputFolder(), paths::mapWindowsPath(QStringLiteral("D:\\OUT\\IRAS\\")));
}

// A batch value is either O or a revision number. O and 1 both mean revision 1, so the letter, O
// or A, is what keeps the original and the first amendment apart.
TEST(IncomeTaxBatch, RevisionAndLetterOfABatchValue)
{
    const struct {
        const char* value;
        int revision;
        const char* letter;
    } cases[] = {{"O", 1, "O"}, {"1", 1, "A"}, {"3", 3, "A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RevisionOfBatch(QString::fromLatin1(c.value)), c.revision) << c.value;
        EXPECT_EQ(BatchIndOfBatch(QString::fromLatin1(c.value)), c.letter) << c.value;
    }
}

namespace {

// Picks three paid employees of the demo data and puts two of them, planted and other, into the
// selection. The third, outside, gets the same changes in several tests and must stay out of the
// results, which shows that the queries respect the list.
class Preparation : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the queries below would run on a half-built database.
        if (HasFatalFailure())
            return;
        // The ORDER BY makes the three picks the same on each run, and DISTINCT is needed because
        // the join to P_HTRX gives an employee one row per matching pay record.
        const QStringList paid = rows(QStringLiteral(
            "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND H.PERIOD LIKE '2022%' "
            "JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO WHERE S.USERID = 'MASTER' AND E.LAST_PAYMENT_DATE IS NULL "
            "ORDER BY S.EMP_NO LIMIT 3"));
        ASSERT_EQ(paid.size(), 3);
        planted = paid[0];
        other = paid[1];
        outside = paid[2];
        // The filter must be set before BuildEmployeeInList, which reads the context to fill the
        // condition and its binds. These two belong together and are passed on as one object.
        context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO IN ('%1','%2')").arg(planted, other);
        db::Query q(*conn);
        shell::Notices notices;
        ASSERT_TRUE(shell::BuildEmployeeInList(q, false, employees.Condition, employees.Binds, context, notices));
        ASSERT_FALSE(employees.IsEmpty());
    }

    // Returns the employee numbers a grid would show, in query order. After open() the query
    // already stands on its first row, so the loop reads before it calls next(), and an empty
    // result never enters it.
    QStringList gridRows(const FixupGrid& grid)
    {
        db::Query q(*conn);
        PrepareFixupQuery(q, grid, employees, context);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        QStringList out;
        for (bool row = !q.eof(); row; row = q.next())
            out << q.asString(QStringLiteral("EMP_NO"));
        return out;
    }

    QString planted, other, outside;
    EmployeeInList employees;
};

} // namespace

// Original is listed although no inserted row stands for it. The two rows of revision 1 give one
// entry, shown without a number. Revision 5 belongs to 2021 and revision 7 to an employee outside
// the selection, so neither appears.
TEST_F(Preparation, TheBatchListHoldsOriginalThenTheUsersRevisions)
{
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION) VALUES "
                        "(:A, '2022', 'C', 'A', 3), (:A, '2022', 'S', 'A', 1), (:B, '2022', 'C', 'A', 1), "
                        "(:A, '2021', 'X', 'A', 5), ('NOBODY', '2022', 'C', 'A', 7)"),
         {{"A", planted}, {"B", other}});
    QList<BatchItem> items;
    QString error;
    ASSERT_TRUE(LoadBatchItems(*conn, context, items, &error)) << error.toStdString();
    QStringList seen;
    for (const BatchItem& i : items)
        seen << i.Display + "=" + i.Value;
    EXPECT_EQ(seen, QStringList({"Original=O", "Amendment=1", "Amendment 3=3"}));
}

// Each case plants one gap in a selected and an unselected employee and expects the matching grid
// to list the selected one alone. Two cases share grid 0 and two share grid 3, since either gap is
// enough to be listed there.
TEST_F(Preparation, EachGridListsItsPlantedEmployeeAndOnlyTheSelectedOnes)
{
    const QList<FixupGrid> grids = IncomeTaxFixupGrids();
    ASSERT_EQ(grids.size(), 4);
    const struct {
        int grid;
        const char* plant;
    } cases[] = {
        {0, "UPDATE EMPLOYEE SET NATIONAL_CODE = 'SPR' WHERE EMP_NO IN (:E, :OUT)"},
        {0, "UPDATE EMPLOYEE SET NATIONAL_CODE = NULL WHERE EMP_NO IN (:E, :OUT)"},
        {1, "UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = NULL, NEW_IC = 'G1234567X' WHERE EMP_NO IN (:E, :OUT)"},
        {2, "UPDATE EMPLOYEE SET SEX = NULL WHERE EMP_NO IN (:E, :OUT)"},
        {3, "UPDATE EMPLOYEE SET ADDR1 = NULL, ADDR2 = NULL, ADDR3 = NULL WHERE EMP_NO IN (:E, :OUT)"},
        {3, "UPDATE EMPLOYEE SET POSTAL_CODE = NULL WHERE EMP_NO IN (:E, :OUT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plant);
        // The plant is undone when the transaction goes out of scope at the end of the pass;
        // otherwise the check for empty grids would fail in the next one.
        db::Transaction undoPlant(*conn);
        // The grids must be empty beforehand, so a row found after the update can only come from
        // the plant.
        for (const FixupGrid& g : grids)
            ASSERT_EQ(gridRows(g), QStringList()) << g.Caption.toStdString();
        exec(QString::fromLatin1(c.plant), {{"E", planted}, {"OUT", outside}});
        EXPECT_EQ(gridRows(grids[c.grid]), QStringList{planted});
    }
}

// An employee is listed when INCOME_TAX_AC_NO is missing and NEW_IC does not begin with S or T,
// leading blanks ignored. So " S1234567D" is left out and G1234567X is listed. With NEW_IC
// missing, the other number decides: G7654321K keeps the employee off the grid, and with neither
// number the employee is on it.
TEST_F(Preparation, TheFinGridLeavesOutNricNumbersAndListsEmployeesWithNeitherNumber)
{
    const FixupGrid fin = IncomeTaxFixupGrids()[1];
    // A null pointer stands for NULL; an empty or blank number is as missing as a NULL one.
    const struct {
        const char* newIc;
        const char* finNo;
        bool listed;
    } cases[] = {{"S1234567D", nullptr, false}, {"T0123456A", nullptr, false}, {" S1234567D", nullptr, false},
                 {"F1234567N", nullptr, true},  {"G1234567X", nullptr, true},  {"G1234567X", "", true},
                 {"G1234567X", "  ", true},     {"S1234567D", "", false},      {nullptr, nullptr, true},
                 {"", "", true},                {nullptr, "", true},           {"", nullptr, true},
                 {"  ", "  ", true},            {"", "G7654321K", false},      {nullptr, "F7654321Q", false}};
    for (const auto& c : cases) {
        const auto value = [](const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
        const auto literal = [](const char* text) { return QStringLiteral("'%1'").arg(QString::fromLatin1(text)); };
        // Bound blank texts would become NULL: those cases are written as literals.
        const auto blank = [](const char* text) { return text && QString::fromLatin1(text).trimmed().isEmpty(); };
        // Each case sets both columns, so nothing has to be undone between passes. Where a literal
        // replaces :FIN or :IC, its bind is still passed although the statement no longer names
        // it.
        exec(QStringLiteral("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = %1, NEW_IC = %2 WHERE EMP_NO = :E")
                 .arg(blank(c.finNo) ? literal(c.finNo) : QStringLiteral(":FIN"),
                      blank(c.newIc) ? literal(c.newIc) : QStringLiteral(":IC")),
             {{"IC", value(c.newIc)}, {"FIN", value(c.finNo)}, {"E", planted}});
        EXPECT_EQ(gridRows(fin).contains(planted), c.listed)
            << (c.newIc ? c.newIc : "NULL") << " / " << (c.finNo ? c.finNo : "NULL");
    }
}

// The flag F goes to listed employees without a six-digit postal code: planted has five digits and
// other has none, so two are marked. The seven digits of outside would qualify too, but that
// employee is not in the list.
TEST_F(Preparation, TheForeignAddressFlagCoversOnlyTheListedEmployees)
{
    // Clearing the flag for everyone first means that each F found later was set by the call under
    // test.
    exec(QStringLiteral("UPDATE EMPLOYEE SET IS_EA_OLD = NULL"));
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '12345' WHERE EMP_NO = :E"), {{"E", planted}});
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = NULL WHERE EMP_NO = :E"), {{"E", other}});
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '1234567' WHERE EMP_NO = :E"), {{"E", outside}});
    QString error;
    EXPECT_EQ(MarkForeignAddresses(*conn, context, employees, &error), 2) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE IS_EA_OLD = 'F' ORDER BY EMP_NO")),
              QStringList({planted, other}));
    // Marked rows are not counted again; nobody is marked for an empty list.
    EXPECT_EQ(MarkForeignAddresses(*conn, context, employees, &error), 0);
    EXPECT_EQ(MarkForeignAddresses(*conn, context, {}, &error), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT IS_EA_OLD FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", outside}}), QStringList{""});
    EXPECT_EQ(ForeignAddressMessage(2), "2 employee(s) without a 6-digit postal code are now marked with a foreign address.");

    // A refused update says why.
    exec(QStringLiteral("UPDATE EMPLOYEE SET IS_EA_OLD = NULL WHERE EMP_NO = :E"), {{"E", planted}});
    RefuseUpdatesOf(*conn, QStringLiteral("IS_EA_OLD"), QStringLiteral("no flags"));
    EXPECT_EQ(MarkForeignAddresses(*conn, context, employees, &error), -1);
    EXPECT_TRUE(error.contains("no flags")) << error.toStdString();
    exec(QStringLiteral("DROP TRIGGER refuse"));
}

// Follows the mapping through its three steps: listing nationalities without a code, prefilling
// N1CLAIM from the older IR8ACODE table, and saving what the user enters. A code that is not on
// the list gives a message and a blank, not an error.
TEST_F(Preparation, TheNationalityMappingPrefillsChecksAndSavesBlankWhatTheListLacks)
{
    QStringList unmapped;
    QString error;
    ASSERT_TRUE(UnmappedNationalityCodes(*conn, unmapped, &error)) << error.toStdString();
    EXPECT_EQ(unmapped, QStringList{"JP"});
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('NAT', 'KR', 'Korean'), ('NAT', 'TH', 'Thai')"));
    exec(QStringLiteral("INSERT INTO IR8ACODE (NATIONAL_CODE, CODE) VALUES ('KR', ''), ('TH', '999')"));

    QStringList messages;
    ASSERT_TRUE(PrefillNationalityMapping(*conn, &messages, &error)) << error.toStdString();
    // JP's older code is on the list; TH's is not and stays blank; KR has none.
    EXPECT_EQ(messages, QStringList{"Invalid IRAS Nationality code : 999"});
    // COALESCE shows a NULL as a dash, so KR=- and TH=- prove that a missing or rejected code is
    // stored as NULL and not as an empty text.
    EXPECT_EQ(rows(QStringLiteral("SELECT CODE || '=' || COALESCE(N1CLAIM, '-') FROM CODE WHERE CATEGORY = 'NAT' "
                                  "AND CODE IN ('JP', 'KR', 'TH') ORDER BY CODE")),
              QStringList({"JP=310", "KR=-", "TH=-"}));

    // The order matters: 304 is saved first, so the blank after 30 shows that a rejected entry
    // also clears the code saved before. Entries are trimmed, and an empty one clears the code
    // without a message.
    const struct {
        const char* entered;
        const char* saved;
        const char* message;
    } cases[] = {{" 304 ", "304", ""}, {"30", "", "Invalid IRAS Nationality code : 30"}, {"", "", ""}};
    for (const auto& c : cases) {
        QString saved, message;
        // The return value tells only whether the save itself worked, so it is true for the
        // rejected 30 as well; callers must look at the message to learn of the rejection.
        ASSERT_TRUE(SaveNationalityMapping(*conn, QStringLiteral("KR"), QString::fromLatin1(c.entered), saved, &message, &error));
        EXPECT_EQ(saved, c.saved) << c.entered;
        EXPECT_EQ(message, c.message) << c.entered;
        EXPECT_EQ(rows(QStringLiteral("SELECT COALESCE(N1CLAIM, '') FROM CODE WHERE CATEGORY = 'NAT' AND CODE = 'KR'")),
                  QStringList{c.saved});
    }
}

// The keys of the map name the columns to write, so each must be one of the columns the grids
// edit. An empty value is stored as NULL, which is why ADDR1 reads back as null.
TEST_F(Preparation, AnEmployeeUpdateTakesOnlyTheGridsColumns)
{
    QString error;
    ASSERT_TRUE(UpdateEmployeeColumns(*conn, planted, {{"SEX", "F"}, {"ADDR1", ""}}, &error)) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT SEX || '/' || COALESCE(ADDR1, 'null') FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", planted}}),
              QStringList{"F/null"});
    EXPECT_FALSE(UpdateEmployeeColumns(*conn, planted, {{"EMP_NAME", "X"}}, &error));
    // The key is compared as a whole: it begins with the permitted SEX but is still refused. Had
    // it reached the statement, SEX would now be M, and the last check finds F.
    EXPECT_FALSE(UpdateEmployeeColumns(*conn, planted, {{"SEX = 'M', EMP_NAME", "X"}}, &error));
    EXPECT_EQ(rows(QStringLiteral("SELECT SEX FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", planted}}), QStringList{"F"});
}
