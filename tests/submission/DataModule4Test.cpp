// The submission data module on the demo company: the year's rows it stands on, its messages when
// one is missing, the records read after the generation and the share-plan sections.
#include "SubmissionDemo.h"
#include "payroll/DemoStaff.h"
#include "submission/DataModule4.h"
#include "support/RecordingRunFeedback.h"

namespace {

// One feedback serves every module a test creates, so its lines add up across them until the test
// clears them.
class DataModule4Demo : public SubmissionDemo {
protected:
    RecordingRunFeedback feedback;
};

// Runs its tests once for each demo database kind. It is not a SubmissionDemo, so a test here
// builds its own context and feedback.
class DataModule4BothKinds : public cpf_demo::DemoCompanyBothKinds {};

QString Member(payroll::CastRole role) { return payroll::DemoStaff::castMember(role); }

// Renders each row as group:shares, so group 6 with 5000 shares becomes "6:5000". Row order is
// kept, so a comparison checks the order as well as the content.
QStringList Groups(const std::vector<ShareAcquisition>& rows)
{
    QStringList out;
    for (const ShareAcquisition& s : rows)
        out << QStringLiteral("%1:%2").arg(s.GRPID).arg(s.NUM_SHARE_ACQ);
    return out;
}

} // namespace

TEST_P(DataModule4BothKinds, StandsOnTheYearsRowsAndReadsEveryTable)
{
    shell::WorkingContext context = cpf_demo::contextFor(QStringLiteral("MASTER"));
    // Taken from the year's own row instead of a fixed text, so that the comparison with the
    // CO_REG of IR8APARA below holds for whatever number the demo company carries.
    context.CoReg = testing_support::column(*conn, QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'")).value(0);
    RecordingRunFeedback feedback;
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    EXPECT_TRUE(dm.Created().Lines.isEmpty());
    EXPECT_TRUE(feedback.lines.isEmpty());
    EXPECT_EQ(dm.paypara1().Text(QStringLiteral("YEAR")), QStringLiteral("2022"));
    EXPECT_EQ(dm.paypara1().Text(QStringLiteral("CTEL_NO")), QStringLiteral("62345678"));
    EXPECT_EQ(dm.ir8apara().Text(QStringLiteral("YEAR")), QStringLiteral("2022"));
    EXPECT_EQ(dm.ir8apara().Text(QStringLiteral("CO_REG")), context.CoReg);
    EXPECT_EQ(RowDate(dm.ir8apara(), QStringLiteral("ERIS_DATE")), QDate(2010, 6, 1));
    EXPECT_FALSE(dm.HasTableCompany());
    EXPECT_TRUE(dm.HasPay(Member(payroll::CastRole::Director)));
    // The employee number is found in lower case too, so the lookup must keep ignoring case.
    EXPECT_TRUE(dm.HasPay(Member(payroll::CastRole::Director).toLower()));
    EXPECT_FALSE(dm.HasPay(QStringLiteral("NOBODY")));
    EXPECT_EQ(dm.Refunds(Member(payroll::CastRole::FullRefund)).size(), 1u);
    EXPECT_TRUE(dm.EmpMerge(Member(payroll::CastRole::RehiredRecord)));
    EXPECT_TRUE(dm.Ir8arRows().empty());
    // Asked after the lookups on purpose: an empty list also comes back when a table cannot be
    // read, and only this text tells the two apart.
    EXPECT_TRUE(dm.LookupError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DataModule4BothKinds, KOVRA_BOTH_DEMO_KINDS);

TEST_F(DataModule4Demo, AMissingYearRowIsToldOnceAndCreationGoesOn)
{
    // The row has to go before the module is constructed, because the year's rows are looked for
    // during creation.
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    {
        TDataModule4 dm(*conn, context, feedback);
        ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
        // The missing row is a line of the result and not an error. The same line reaches the
        // feedback, once.
        EXPECT_EQ(dm.Created().Lines, QStringList{"Company Year not found!"});
        EXPECT_EQ(feedback.lines, QStringList{"Company Year not found!"});
        EXPECT_FALSE(dm.HasPayPara1());
        // Reading a column where no row was found gives an empty text, so callers need HasPayPara1
        // to tell a missing row from a blank column.
        EXPECT_TRUE(dm.paypara1().Text(QStringLiteral("CO_REG")).isEmpty());
        EXPECT_EQ(dm.MissingEmployerRowMessage(), QStringLiteral("DataBase Year not defined !"));
    }
    feedback.lines.clear();
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022'"));
    TDataModule4 dm(*conn, context, feedback);
    // The PAYPARA1 row is still deleted from the first half, so this module reports both rows, the
    // company's first.
    EXPECT_EQ(dm.Created().Lines, (QStringList{"Company Year not found!", "IR8APARA Year not found!"}));
    EXPECT_FALSE(dm.HasIr8aPara());
}

TEST_F(DataModule4Demo, RecordsWrittenAfterCreationAreSeenAtTheirFirstUse)
{
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    // Two of the three rows belong to MASTER. The row of OTHER shares employee and type with the
    // first, so it would show up in the count of 2 below if the user were ignored.
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, GROSSWAGE, VALUEINKIND) VALUES "
                        "('MASTER', 'E9', 'C', 1234.5, 10), ('MASTER', 'E9', 'L', 7, 0), ('OTHER', 'E9', 'C', 1, 0)"));
    // Each row differs from its neighbours in revision, record id, document or year. The 2021 row
    // matches the revision 2 lookups in all but its year, so it proves that the year is part of
    // the selection.
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, ADDR1) VALUES "
                        "('E9', '2022', 'O', 'A', 1, 'first'), ('E9', '2022', 'O', 'A', 2, 'second'), "
                        "('E9', '2022', 'P', 'A', 2, 'other address'), ('E9', '2022', 'O', 'O', 0, 'original'), "
                        "('E9', '2021', 'O', 'A', 2, 'last year')"));
    // This first lookup reads the table, which is why rows inserted after creation are found.
    const Ir8aRecord* record = dm.Ir8ar(QStringLiteral("E9"), QStringLiteral("C"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GROSSWAGE, Currency::parse(QStringLiteral("1234.5")).value());
    EXPECT_EQ(record->USERID, QStringLiteral("MASTER"));
    EXPECT_TRUE(dm.Ir8ar(QStringLiteral("E9"), QStringLiteral("L")));
    EXPECT_FALSE(dm.Ir8ar(QStringLiteral("E9"), QStringLiteral("X")));
    EXPECT_EQ(dm.Ir8arRows().size(), 2u);

    const auto addresses = [](const std::vector<Appendix8ARow>& rows) {
        QStringList out;
        for (const Appendix8ARow& r : rows)
            out << r.Text(QStringLiteral("ADDR1"));
        return out;
    };
    // Revision 0 selects all revisions, here 1 and 2. The original stays out because its document
    // is O and not A.
    EXPECT_EQ(addresses(dm.Irdx8a(QStringLiteral("E9"), QStringLiteral("O"), QStringLiteral("A"), 0)),
              (QStringList{"first", "second"}));
    EXPECT_EQ(addresses(dm.Irdx8a(QStringLiteral("E9"), QStringLiteral("O"), QStringLiteral("A"), 2)), QStringList{"second"});
    // An empty record id leaves that column open, so both O and P answer for revision 2, while
    // revision 1 is still kept out.
    EXPECT_EQ(addresses(dm.Irdx8a(QStringLiteral("E9"), QString(), QStringLiteral("A"), 2)),
              (QStringList{"second", "other address"}));
    EXPECT_TRUE(dm.Irdx8a(QStringLiteral("XXXXX"), QStringLiteral("O"), QStringLiteral("O"), 0).empty());

    // Rows read once stay as read until the caller asks for them again.
    exec(QStringLiteral("UPDATE IR8AR SET GROSSWAGE = 99 WHERE EMPCODE = 'E9' AND TYPE = 'C'"));
    EXPECT_EQ(dm.Ir8ar(QStringLiteral("E9"), QStringLiteral("C"))->GROSSWAGE, Currency::parse(QStringLiteral("1234.5")).value());
    dm.ReloadRecords();
    EXPECT_EQ(dm.Ir8ar(QStringLiteral("E9"), QStringLiteral("C"))->GROSSWAGE, Currency::fromWhole(99));
}

TEST_F(DataModule4Demo, ShareSectionsKeepTheGroupRangeAndRowsWithSharesAcquired)
{
    const QString director = Member(payroll::CastRole::Director);
    // Rows that must not appear: a group without shares, a row of another year, and an employee
    // whose only row has a gross amount but no shares.
    exec(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, NUM_SHARE_ACQ, GROSS_SOG) VALUES "
                        "(:E, '2022', 2, 'A_ESOP', 0, 500), (:E, '2021', 1, 'A_ESOP', 300, 0), "
                        "('ZERO1', '2022', 1, 'B_EESOP', 0, 10)"),
         {{QStringLiteral("E"), director}});
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();

    // Of the director's rows in groups 1 to 5, group 2 drops out for its zero shares and the 300
    // shares for their year 2021, leaving the demo's own 20000.
    EXPECT_EQ(Groups(dm.wwQueryESOP(director, 1, 5)), QStringList{"1:20000"});
    EXPECT_EQ(Groups(dm.wwQueryESOP(director, 1, 10)), (QStringList{"1:20000", "6:5000"}));
    // The same employee and range in another section give nothing, since the director's rows
    // belong to the ESOP section.
    EXPECT_TRUE(dm.wwQueryEESOP(director, 1, 5).empty());
    EXPECT_EQ(dm.wwQueryERIS(Member(payroll::CastRole::ErisStartUp), 1, 5).size(), 1u);
    EXPECT_EQ(dm.wwQueryCSOP(Member(payroll::CastRole::CsopAllCorporations), 1, 5).size(), 1u);
    // No employee is passed, so the figure covers the whole range. It equals the 5000 shares of
    // the director's group 6, and a range without shares gives 0.
    EXPECT_EQ(dm.QueryIR8BCheck(6, 10), 5000.0);
    EXPECT_EQ(dm.QueryIR8BCheck(11, 15), 0.0);
    EXPECT_TRUE(dm.HasShareAcquisitions(director, 6, 10));
    // The director does have a row in group 2, but with zero shares. A gross amount alone does not
    // count as an acquisition, for ZERO1 neither.
    EXPECT_FALSE(dm.HasShareAcquisitions(director, 2, 5));
    EXPECT_FALSE(dm.HasShareAcquisitions(QStringLiteral("ZERO1"), 1, 5));
}

TEST_F(DataModule4Demo, InMultiCompanyModeShareRowsAreThoseOfTheSelectedCompany)
{
    const QString director = Member(payroll::CastRole::Director);
    // Only group 6 moves to SUB. Group 1 keeps its company code, so the two groups can be told
    // apart by company below.
    exec(QStringLiteral("UPDATE APPD8B SET COMPANY_CODE = 'SUB' WHERE EMP_NO = :E AND GRPID = 6"),
         {{QStringLiteral("E"), director}});
    exec(QStringLiteral("INSERT INTO PAYPARA2 (CODE, COMPANY, CO_REG) VALUES ('SUB', 'Subsidiary Pte Ltd', '200100001Z')"));
    context.MultiCompany = true;
    {
        TDataModule4 dm(*conn, context, feedback);
        ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
        // Before SUB is selected no share row qualifies, not even over groups 1 to 100, while the
        // director's pay history is still found.
        EXPECT_TRUE(dm.wwQueryESOP(director, 1, 100).empty());
        EXPECT_EQ(dm.QueryIR8BCheck(1, 100), 0.0);
        EXPECT_FALSE(dm.HasShareAcquisitions(director, 1, 100));
        EXPECT_TRUE(dm.HasPay(director));
    }
    context.SelectedCompany = QStringLiteral("SUB");
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    EXPECT_TRUE(dm.HasTableCompany());
    EXPECT_EQ(Groups(dm.wwQueryESOP(director, 1, 100)), QStringList{"6:5000"});
    // Group 1 holds 20000 shares, but they are not SUB's, so the check figure leaves them out just
    // as the section does.
    EXPECT_EQ(dm.QueryIR8BCheck(1, 5), 0.0);
    EXPECT_FALSE(dm.HasPay(director)) << "no pay history in the selected company";
}

TEST_F(DataModule4Demo, ATableThatCannotBeReadIsTheCreationsErrorOrTheLookupsError)
{
    // Dropped before creation, which reads this table, so the failure becomes the creation's error
    // and names the table.
    exec(QStringLiteral("DROP TABLE IRREFUND"));
    {
        TDataModule4 dm(*conn, context, feedback);
        ASSERT_TRUE(dm.Created().IsError());
        EXPECT_TRUE(dm.Created().Message.contains(QStringLiteral("IRREFUND"), Qt::CaseInsensitive))
            << dm.Created().Message.toStdString();
    }
    // An empty table with these few columns is enough for creation to succeed again.
    exec(QStringLiteral("CREATE TABLE IRREFUND (EMPCODE CHAR(12), YEAR1 CHAR(4), RECNO INTEGER)"));
    TDataModule4 dm(*conn, context, feedback);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    // Dropped only after creation, which has not read it yet. The first lookup then fails, returns
    // nothing, and leaves the reason in LookupError.
    exec(QStringLiteral("DROP TABLE IR8AR"));
    EXPECT_FALSE(dm.Ir8ar(QStringLiteral("E9"), QStringLiteral("C")));
    EXPECT_TRUE(dm.Ir8arRows().empty());
    EXPECT_TRUE(dm.LookupError().contains(QStringLiteral("IR8AR"), Qt::CaseInsensitive)) << dm.LookupError().toStdString();
}
