// The IR8A writer alone, on the demo company with one fixture employee E001 and its IR8AR row (no
// generation runs): the reviewed whole file, then the fields and rows that the cases change.
#include "WriterFixture.h"
#include "engine/CurrencyPrinter.h"
#include "common/IdentityChecks.h"
#include "submission/Ir8aFile.h"
#include "support/GoldenFile.h"
#include "support/IncomeTaxLayoutChecker.h"

#include <QFile>
#include <functional>

namespace {

// The accessors use value(), so a run that wrote too few records gives an empty string and a
// failed comparison instead of an access out of range. detail() is simply the second record: in a
// file without employees it returns the trailer.
struct Written : WrittenFile {
    QStringList messages;

    QString header() const { return records.value(0); }
    QString detail() const { return records.value(1); }
    QString trailer() const { return records.value(records.size() - 1); }
};

// SetUp lays down one complete employee, a test changes a few columns by SQL, and write() runs the
// writer and collects the records, the logged rows and the feedback lines. Positions given to at()
// count from 1.
class Ir8aWriter : public WriterFixture {
protected:
    void SetUp() override
    {
        // These values return in the expected text: company type 9 and payer 7 in the header's
        // "092022087", the commission periods as 20220301 (first day of the month) and 20220228
        // (last day of the month), and the declaration date at position 613.
        SetUpCompany(QStringLiteral("COMPANY_TYPE = '9', PAYER_ID = '7', AUTHORISED_PERSON = 'Tan Ah Kow', "
                                    "\"1998_BONUS_DECLARED\" = '2022-12-01', COMM_PERIOD1 = '202203', "
                                    "COMM_PERIOD2 = '202202', COMM_PAYMENT = 'M'"));
        // A fatal assertion that fails in a called function leaves only that function, so SetUp
        // has to stop here itself; otherwise the statements below would run on a half-prepared
        // database.
        if (HasFatalFailure())
            return;
        // Existing rows with these two codes are deleted first, so that the ones inserted next are
        // the only ones and the file must show N1CLAIM 301 and "Software Engineer".
        exec(QStringLiteral("DELETE FROM CODE WHERE CATEGORY IN ('NAT', 'OCU') AND CODE IN ('SG', 'SWENG')"));
        exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", N1CLAIM) VALUES ('NAT', 'SG', 'Singaporean', '301')"));
        exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', 'SWENG', 'Software Engineer')"));
        ReplaceFixtureEmployee(
            QStringLiteral(
                "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, ADDR1, ADDR2, ADDR3, POSTAL_CODE, NATIONAL_CODE, SEX, DOB, "
                "HIRED_DATE, BANK_ID, OCCUPATION_CODE) VALUES ('E001', 'Lim Mei Ling', 'S1234567D', '12 Kampong Lane #05-11', "
                "'Riverside Garden Tower', 'Singapore', '123456', 'SG', 'F', '1985-02-14', '2022-03-15', '7171', 'SWENG')"),
            QStringLiteral("SWENG"));
        // The cents show that each amount is cut before it is added: 60000.99, 5000.50 and 1200.75
        // give 60000 + 5000 + 1200 = 66200, while adding first and cutting afterwards would give
        // 66202. TRANSAMT keeps two decimal digits, so 1200 is written as 00000120000.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, BONUS, TOTAL, FUNDAMT, "
                            "CPFEE, TRANSAMT) VALUES ('MASTER', 'E001', 'C', 'O', 60000.99, 5000.50, 1200.75, 24, "
                            "9600.40, 1200)"));
    }

    // The run date is fixed because it is written into the header ("O20230103"); with today's date
    // the comparison with the golden file would fail on the next day.
    IncomeTaxRunOptions options()
    {
        IncomeTaxRunOptions o;
        o.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
        o.RunDate = QDate(2023, 1, 3);
        return o;
    }

    // With only set, the writer gets that employee list in place of the one RunWriter prepared,
    // while the data module, options, log and feedback stay the same. The vector is not owned and
    // has to live until the call returns.
    Written write(const IncomeTaxRunOptions& o, std::vector<SubmissionEmployee>* only = nullptr)
    {
        Written w;
        // RunWriter returns the base type, so just the base part of w is assigned; messages is
        // filled separately afterwards.
        static_cast<WrittenFile&>(w) = RunWriter(o, o.Ir8aFile, [only](const IncomeTaxWriter& in) {
            return WriteIr8aFile(only ? IncomeTaxWriter{in.dm, *only, in.options, in.log, in.feedback} : in);
        });
        w.messages = feedback.lines;
        return w;
    }
    Written write() { return write(options()); }
};

} // namespace

TEST_F(Ir8aWriter, FixtureEmployeeGivesTheReviewedFile)
{
    // The checks go from the outside in: result and log first, then the number of records, then
    // single fields. The ASSERT lines stop the test before a missing record could make the field
    // checks meaningless.
    const Written w = write();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    ASSERT_EQ(w.records.size(), 3);
    EXPECT_TRUE(w.header().startsWith("092022087201912345K  TAN AH KOW"));
    EXPECT_EQ(w.at(0, 222, 9), "O20230103");
    EXPECT_EQ(w.at(0, 261, 10), "IR8A      ");
    EXPECT_TRUE(w.detail().startsWith("11S1234567D   LIM MEI LING"));
    EXPECT_EQ(w.at(1, 95, 1), "C");
    EXPECT_EQ(w.at(1, 152, 30), "12 KAMPONG LANE #05-11        ");
    EXPECT_EQ(w.at(1, 242, 6), "123456");
    // Four adjacent fields read as one text: N1CLAIM 301, sex F, birth date 19850214 and, from
    // position 263, the nine-digit total 000066200.
    EXPECT_EQ(w.at(1, 251, 21), "301F19850214000066200");
    // The period of employment within income year 2022: it starts on the hired date, 15 March,
    // because that lies inside the year, and ends on 31 December because there is no termination
    // date.
    EXPECT_EQ(w.at(1, 272, 16), "2022031520221231");
    EXPECT_EQ(w.at(1, 310, 18), "000060000000005000");
    EXPECT_EQ(w.at(1, 439, 11), "00000120000");
    EXPECT_EQ(w.at(1, 567, 17), "SOFTWARE ENGINEER");
    EXPECT_EQ(w.at(1, 597, 8), "20220315");
    EXPECT_EQ(w.at(1, 613, 8), "20221201");
    EXPECT_EQ(w.at(1, 689, 22), "CENTRAL PROVIDENT FUND");
    EXPECT_EQ(w.at(1, 749, 1), "1");
    // The trailer is "2", the employee count left-justified in six places, twelve totals of twelve
    // digits and blanks up to the record length: 7 + 144 + 1049 = 1200.
    EXPECT_EQ(w.trailer(), QStringLiteral("21     ") + "000000066200" + "000000060000" + "000000005000" +
                               "000000000000" + "000000001200" + QString("000000000000").repeated(3) +
                               "000000000024" + "000000009600" + QString("000000000000").repeated(2) +
                               QString(1049, ' '));
    EXPECT_EQ(w.result.CountLabel, "Total IR8A Employee Count : 1");
    // The layout check and the golden file cover the whole of the bytes, so a change at a position
    // that no line above names is still noticed.
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::Ir8a, w.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("submission/ir8a-fixture.txt"), w.bytes));
}

namespace {

// One row of the table below. The text members are plain pointers that own nothing, so strings
// built at run time must outlive the table.
struct Case {
    const char* name;
    std::vector<const char*> sql;  // run before the writer
    int record;                     // 0 header, 1 detail, 2 trailer
    int position;
    const char* field;              // expected text there; null: not checked
    std::vector<const char*> rows;  // exactly the rows logged
    // Only a case that expects a record of the wrong length sets this; the others leave it out and
    // get 1200.
    int length = 1200;              // of the record
};

} // namespace

// Each case changes the one employee or the company parameters, writes the file again and looks at
// one field and at the complete list of logged rows. The run itself must succeed in every case:
// bad data is logged, not returned as an error.
TEST_F(Ir8aWriter, CasesWriteTheirFieldsAndLogExactlyTheirRows)
{
    QString fin;
    // The return value is not used; what counts is the number left in fin. The case that uses it
    // expects no logged row, so it has to be a number the writer accepts.
    CheckFin(QStringLiteral("F1234567X"), fin);
    const QString kFin = QStringLiteral("K1234567A");
    const QString finSql = QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = 's1234567d', INCOME_TAX_AC_NO = '%1' WHERE EMP_NO = 'E001'").arg(fin);
    const QString kFinSql = QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = '', INCOME_TAX_AC_NO = '%1' WHERE EMP_NO = 'E001'").arg(kFin);
    // Named strings, because the table keeps the result of c_str(): a temporary would be gone
    // before the loop reads it.
    const std::string finText = finSql.toStdString();
    const std::string kFinText = kFinSql.toStdString();
    // The expected field is the type digit 2 followed by the number padded to twelve places, 13
    // characters from position 2. The padding is compared too, so leftovers behind a
    // nine-character number would show.
    const std::string finField = QStringLiteral("2%1").arg(fin.leftJustified(12)).toStdString();
    const std::string kFinField = QStringLiteral("2%1").arg(kFin.leftJustified(12)).toStdString();
    const std::string kRow = ("Invalid Fin Number# Employee ID: E001");
    const std::string kCheckRow = QStringLiteral("Employee ID: E001 FIN# : %1 Invalid FIN#").arg(kFin).toStdString();

    // Two cases need arithmetic. A COMM_PERIOD2 of "20222" plus day 28 gives "2022228", seven
    // characters instead of eight, so everything behind it moves left and the record has 1199. In
    // the overflow case 1234567890 + 5000 + 1200 = 1234574090, so both the total at position 263
    // and the gross wage at 310 exceed nine digits and are logged in that order.
    const std::vector<Case> cases = {
        {"company type 3", {"UPDATE IR8APARA SET COMPANY_TYPE = '3' WHERE YEAR = '2022'"}, 0, 2, "9",
         {"Undefined Company Type!"}},
        {"lower-case NRIC beside a FIN", {finText.c_str()}, 1, 2, finField.c_str(), {}},
        {"FIN beginning with K", {kFinText.c_str()}, 1, 2, kFinField.c_str(), {kRow.c_str(), kCheckRow.c_str(), kCheckRow.c_str()}},
        {"passport only",
         {"UPDATE EMPLOYEE SET NEW_IC = '', PASSPORT_NO = 'E/1234567' WHERE EMP_NO = 'E001'"}, 1, 2, "6E1234567    ", {}},
        {"no number",
         {"UPDATE EMPLOYEE SET NEW_IC = '' WHERE EMP_NO = 'E001'"}, 1, 2, "             ",
         {"Employee E001 NRIC/Fin/Work Permit#/Passport# cannot be blank!"}},
        {"postal 000000", {"UPDATE EMPLOYEE SET POSTAL_CODE = '000000' WHERE EMP_NO = 'E001'"}, 1, 242, "000000",
         {"ERR 1000. Employee No E001 Invalid Postal code!"}},
        {"postal of five digits", {"UPDATE EMPLOYEE SET POSTAL_CODE = '12345' WHERE EMP_NO = 'E001'"}, 1, 242, "12345 ",
         {"Employee No E001 Postal code must be 6 digits lengths!"}},
        {"commission period", {"UPDATE IR8AR SET COMMISSIONAMT = 1500.25 WHERE EMPCODE = 'E001'"}, 1, 400,
         "000001500252022030120220228M", {}},
        {"commission without indicator",
         {"UPDATE IR8AR SET COMMISSIONAMT = 1500 WHERE EMPCODE = 'E001'",
          "UPDATE IR8APARA SET COMM_PAYMENT = '' WHERE YEAR = '2022'"},
         1, 427, " ", {"Invalid blank commission indicator!"}},
        {"comm_period2 of five characters",
         {"UPDATE IR8AR SET COMMISSIONAMT = 1500 WHERE EMPCODE = 'E001'",
          "UPDATE IR8APARA SET COMM_PERIOD2 = '20222' WHERE YEAR = '2022'"},
         1, 419, "2022228",
         {"Employee ID: E001 The record length is invalid. Record length must be as follows: IR8A - 1200 byte."}, 1199},
        {"compensation without an Appendix 8A row", {"UPDATE IR8AR SET GRATUITY2 = 800 WHERE EMPCODE = 'E001'"}, 1, 385,
         " YY        ",
         {"ERR 1000 Employee # E001 Kindly set the value for Approval obtained from IRAS for Compensation/Retrenchment "
          "benefits in Benefit In Kind."}},
        {"empty declaration date",
         {"UPDATE IR8APARA SET \"1998_BONUS_DECLARED\" = NULL WHERE YEAR = '2022'"}, 1, 613, "        ",
         {"Employee E001 Date of declaration of bonus cannot be blank!"}},
        {"director fee without approval date",
         {"UPDATE IR8AR SET DIRECTORFEE = 100 WHERE EMPCODE = 'E001'",
          "UPDATE IR8APARA SET DIRECTOR_APPROVAL = NULL WHERE YEAR = '2022'"},
         1, 621,
         "        ", {"Employee E001 Date of approval of director fee cannot be blank!"}},
        {"nationality without a NAT row", {"UPDATE EMPLOYEE SET NATIONAL_CODE = 'XX' WHERE EMP_NO = 'E001'"}, 1, 248,
         "      ", {"Employee No E001  Invalid Nationality Code!"}},
        {"overflow", {"UPDATE IR8AR SET GROSSWAGE = 1234567890 WHERE EMPCODE = 'E001'"}, 1, 310, nullptr,
         {"Employee E001 IR8A position 263 : amount 1234574090 exceeds 9 digits!",
          "Employee E001 IR8A position 310 : amount 1234567890 exceeds 9 digits!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes of a case live in this transaction and are rolled back at the end of the
        // loop body, so each case starts from the rows of SetUp and the order of the table does
        // not matter.
        db::Transaction undoCase(*conn);
        for (const char* sql : c.sql)
            exec(QString::fromLatin1(sql));
        const Written w = write();
        ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
        ASSERT_EQ(w.records.size(), 3);
        QStringList rows;
        for (const char* r : c.rows)
            rows << QString::fromLatin1(r);
        // Compares number, order and text, so an additional or repeated row fails as well; the FIN
        // beginning with K expects its second row twice.
        EXPECT_EQ(w.logged, rows);
        EXPECT_EQ(w.records[c.record].size(), c.length);
        if (c.field) {
            // The width comes from the expected text itself, so blanks at its end are part of the
            // check.
            EXPECT_EQ(w.at(c.record, c.position, static_cast<int>(strlen(c.field))), QString::fromLatin1(c.field));
        }
        // The trailer keeps its full length even where the detail record is a byte short.
        EXPECT_EQ(w.trailer().size(), 1200);
        undoCase.rollback();
    }
}

TEST_F(Ir8aWriter, CessationOfAnEmployeeHiredBefore1969AndTheOriginalHiredDate)
{
    // Hired long before the income year and gone in the middle of it: the period starts on 1
    // January instead of the hired date and ends on the termination date, position 396 turns to
    // "Y", and position 597 carries the real hired date followed by the date of cessation.
    exec(QStringLiteral("UPDATE EMPLOYEE SET HIRED_DATE = '1965-04-01', TERMINATION_DATE = '2022-06-30' WHERE EMP_NO = 'E001'"));
    Written w = write();
    ASSERT_TRUE(w.result.IsOk());
    EXPECT_EQ(w.at(1, 272, 16), "2022010120220630");
    EXPECT_EQ(w.at(1, 396, 1), "Y");
    EXPECT_EQ(w.at(1, 597, 16), "1965040120220630");

    // Hired in 2010 and still employed: both dates at 597 stay blank, although an original hired
    // date is present. That date alone has no effect until the company switch is set below.
    exec(QStringLiteral("UPDATE EMPLOYEE SET HIRED_DATE = '2010-01-01', TERMINATION_DATE = NULL, "
                        "ORIGINAL_HIRED_DATE = '2005-07-01' WHERE EMP_NO = 'E001'"));
    w = write();
    EXPECT_EQ(w.at(1, 396, 1), " ");
    EXPECT_EQ(w.at(1, 597, 16), QString(16, ' '));
    // The upgrade's column.
    if (rows(QStringLiteral("SELECT name FROM pragma_table_info('IR8APARA') WHERE name = 'DATEOFCOMMENCEMENT'")).isEmpty())
        exec(QStringLiteral("ALTER TABLE IR8APARA ADD COLUMN DATEOFCOMMENCEMENT CHAR(1)"));
    // With "T" in this column the original hired date, 1 July 2005, appears at 597 for the same
    // employee. The column is added only when absent, since SQLite refuses to add it a second
    // time.
    exec(QStringLiteral("UPDATE IR8APARA SET DATEOFCOMMENCEMENT = 'T' WHERE YEAR = '2022'"));
    w = write();
    EXPECT_EQ(w.at(1, 597, 8), "20050701");
}

TEST_F(Ir8aWriter, AnEmployeeWithoutARecordIsSkippedWithAMessageLineAndNoEmployeeGivesZeroTotals)
{
    exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
    SubmissionEmployee nobody;
    // The list is given by hand, so it holds E001 whatever the fixture's own list contains once
    // the IR8AR rows are gone. The number is enough here, as the employee is skipped for want of a
    // record.
    nobody.EMP_NO = QStringLiteral("E001");
    std::vector<SubmissionEmployee> only{nobody};
    const Written w = write(options(), &only);
    ASSERT_TRUE(w.result.IsOk());
    EXPECT_EQ(w.messages, QStringList{"Employee E001 Unable to locate IR8AR record.  Type : C"});
    // Header and trailer are still written; the skipped employee adds neither a detail record nor
    // anything to the count and the twelve totals.
    ASSERT_EQ(w.records.size(), 2);
    EXPECT_EQ(w.trailer(), QStringLiteral("20     ") + QString("000000000000").repeated(12) + QString(1049, ' '));
    EXPECT_EQ(w.result.CountLabel, "Total IR8A Employee Count : 0");
}

TEST_F(Ir8aWriter, ARefundOrAVarianceMarksTheIr8sIndicator)
{
    // The blank before the insert is the baseline: without it the "Y" below could have come from
    // the fixture. The employer amount is 0, so the employee amount of 35 alone must set the
    // indicator.
    EXPECT_EQ(write().at(1, 397, 1), " ");
    exec(QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1, ER_REFUND, EE_REFUND) VALUES ('E001', '2022', 0, 35)"));
    EXPECT_EQ(write().at(1, 397, 1), "Y");
}

TEST_F(Ir8aWriter, AFileThatCannotBeCreatedEndsTheWriterWithItsNameAndLeavesNothing)
{
    IncomeTaxRunOptions o = options();
    // The test does not create the folder "missing", so the file cannot be opened for writing.
    o.Ir8aFile = dir.filePath(QStringLiteral("missing/IR8A.TXT"));
    const Written w = write(o);
    EXPECT_TRUE(w.result.IsError());
    EXPECT_TRUE(w.result.Message.contains("missing/IR8A.TXT")) << w.result.Message.toStdString();
    EXPECT_FALSE(QFile::exists(o.Ir8aFile));
}

namespace {

// Runs the whole submission in API mode, not just one writer, on the data of Ir8aWriter. The
// employees come from the IRASAPI_TEMP rows of batch 5, which each test inserts itself before it
// calls run().
class ApiBatchRun : public Ir8aWriter {
protected:
    void SetUp() override
    {
        Ir8aWriter::SetUp();
        if (HasFatalFailure())
            return;
        api = options();
        api.ApiMode = true;
        api.ApiBatchNo = 5;
        api.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
    }
    IncomeTaxRunResult run() { return RunWithoutGeneration(api); }

    IncomeTaxRunOptions api;
};

} // namespace

TEST_F(ApiBatchRun, WritesOnlyTheBatchsEmployeesAndMarksThemWithoutGenerating)
{
    // E002 has a record too, but belongs to another batch.
    exec(QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, SEX, DOB, NATIONAL_CODE, OCCUPATION_CODE) "
                        "SELECT 'E002', EMP_NAME, NEW_IC, SEX, DOB, NATIONAL_CODE, OCCUPATION_CODE FROM EMPLOYEE WHERE EMP_NO = 'E001'"));
    exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, OCCUPATION) VALUES ('E002', 'MASTER', 'SWENG')"));
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, GROSSWAGE) VALUES ('MASTER', 'E002', 'C', 100)"));
    // Both marks start at 0 and the two rows differ in employee and batch number only, so a 1 on
    // E001 and a 0 on E002 show that the batch number was respected when writing and when marking.
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8A, IR8ATYPE) VALUES "
                        "(5, 'MASTER', 'E001', 'O', 0, 'C'), (6, 'MASTER', 'E002', 'O', 0, 'C')"));
    const IncomeTaxRunResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_FALSE(result.Generated);
    EXPECT_EQ(result.LabelIR8A, "Total IR8A Employee Count : 1");
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE || ':' || IR8A FROM IRASAPI_TEMP ORDER BY EMPCODE")),
              (QStringList{"E001:1", "E002:0"}));
}

TEST_F(ApiBatchRun, MoreThan9999EmployeesEndTheRunBeforeAnyFileExists)
{
    // The recursion stops at 10000, which gives X00001 to X10000, one employee more than the limit
    // allows. E001 gets no batch row in this test, so it does not count.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                        "INSERT INTO EMPLOYEE (EMP_NO) SELECT printf('X%05d', i) FROM n"));
    exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) SELECT EMP_NO, 'MASTER' FROM EMPLOYEE WHERE EMP_NO LIKE 'X%'"));
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) SELECT 'MASTER', EMP_NO, 'C' FROM EMPLOYEE WHERE EMP_NO LIKE 'X%'"));
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) "
                        "SELECT 5, 'MASTER', EMP_NO, 'O', 'C' FROM EMPLOYEE WHERE EMP_NO LIKE 'X%'"));
    const IncomeTaxRunResult result = run();
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, "The maximun number of employee is 9999. Program exit !");
    EXPECT_FALSE(QFile::exists(api.Ir8aFile));
    // No progress step was reported either, so the limit is checked before the first employee is
    // processed.
    EXPECT_EQ(feedback.steps, 0);
}
