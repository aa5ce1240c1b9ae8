/*
 * Checks the yearly IRAS parameter row at two levels: the free functions on rows held in memory,
 * and IrasParameterStore on the demo company's database. The in-memory tests start from one row
 * that passes, change a field and compare the message that comes back. The store tests first bend
 * the IR8APARA or ALLOWNCE rows with SQL, then call PrepareYear, which creates what the income
 * year lacks, and read the result through Find or plain SQL. PrepareYear has to come before Find
 * wherever the year's own row was removed.
 */
#include "setup/IrasParameters.h"

#include "SetupFixture.h"

using namespace setup;

TEST(IsValidEmail, AcceptsAndRefusesAddresses)
{
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {
        {"hr@abc.com", true},   {"a@bc.de", true},      {"a+b_c-d@x-y.com.sg", true}, {"a@b.co", false},
        {"a@bcd.e", false},     {"a.@bcd.com", false},  {".a@bcd.com", false},        {"a..b@bcd.com", false},
        {"a@@bcd.com", false},  {"a b@bcd.com", false}, {"a@b@cd.com", false},        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmail(QString::fromLatin1(c.address)), c.valid) << c.address;
    // The character check judges only the characters present, so an empty text passes here
    // although IsValidEmail refuses it.
    EXPECT_TRUE(HasOnlyEmailChars(QString()));
    EXPECT_FALSE(HasOnlyEmailChars(QStringLiteral("a#b")));
}

namespace {

// Builds a 2022 row that BeforePostError accepts, so that a test changing one field knows which
// check answered. The approval date is not set here: it comes from NewParameterRow, and without
// one the row would be refused, as a null date is.
ParameterRow completeRow()
{
    ParameterRow row = NewParameterRow(QStringLiteral("2022"), {});
    row.insert(QStringLiteral("COMPANY_TYPE"), QStringLiteral("6"));
    row.insert(QStringLiteral("PAYER_ID"), QStringLiteral("8"));
    row.insert(QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("Tan"));
    row.insert(QStringLiteral("DESIGNATION"), QStringLiteral("HR"));
    row.insert(QStringLiteral("EMAIL_ADDR"), QStringLiteral("hr@abc.com"));
    return row;
}

} // namespace

TEST(ParameterChecks, DirectorApprovalIsAcceptedInTheIncomeYearAndTheYearBefore)
{
    shell::WorkingContext ctx;
    struct Case {
        QDate date;
        bool accepted;
    };
    // The income year is 2022, so 2021 is still accepted. The last day of 2020 and the first day
    // of 2023 lie just outside on either side, and a null date is refused with the same message as
    // a date out of range.
    const Case cases[] = {{QDate(2022, 6, 1), true}, {QDate(2021, 12, 15), true}, {QDate(2020, 12, 31), false},
                          {QDate(2023, 1, 1), false}, {QDate(), false}};
    for (const Case& c : cases) {
        // A fresh row for each date keeps one case from leaking into the next.
        ParameterRow row = completeRow();
        row.insert(QStringLiteral("DIRECTOR_APPROVAL"), c.date);
        const QString error = BeforePostError(row, ctx, nullptr);
        // An empty text from BeforePostError means the row may be stored.
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.date.toString(Qt::ISODate).toStdString() << error.toStdString();
        if (!c.accepted) {
            EXPECT_EQ(error, QStringLiteral("DIRECTOR APPROVAL date must within basis year OR accepted up to previous "
                                            "income year!"));
        }
    }
}

TEST(ParameterChecks, StoreChecksComeInOrderWithTheirMessages)
{
    shell::WorkingContext ctx;
    struct Case {
        const char* column;
        QVariant value;
        const char* error;
    };
    // Each case spoils one field of a row that otherwise passes. IS_CONVERTED fails because the
    // row has no cut-off period to go with it, and the bonus date misses the year by a single day.
    const Case cases[] = {
        {"COMPANY_TYPE", QStringLiteral("2"), "Invalid Type of Organisation!"},
        {"PAYER_ID", QString(), "Invalid Payer ID!"},
        {"IS_CONVERTED", QStringLiteral("T"), "Please enter cut off period for converted database !"},
        {"1998_BONUS_DECLARED", QDate(2021, 12, 31), "Bonus Date must be within year 2022"},
        {"EMAIL_ADDR", QString(), "Please ensured Item 5 are filled before proceed!"},
    };
    for (const Case& c : cases) {
        ParameterRow row = completeRow();
        row.insert(QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(BeforePostError(row, ctx, nullptr), QString::fromLatin1(c.error)) << c.column;
    }
    ParameterRow row = completeRow();
    // INCLUDE2 does not block the store: the error stays empty and the advice goes to the notices
    // list instead. The year in its text is the one after the row's, 2022 + 1 = 2023.
    row.insert(QStringLiteral("INCLUDE2"), QStringLiteral("T"));
    QStringList notices;
    EXPECT_EQ(BeforePostError(row, ctx, &notices), QString());
    EXPECT_EQ(notices, QStringList{QStringLiteral("IRAS recommended to exclude the BONUS'CPF for Bonus paid in year 2023!")});
}

// One row goes through three states in turn, so each step relies on what the one before left in
// it.
TEST(ParameterChecks, ConvertedDatabaseIsOfferedTheLastPeriodOnlyWhenItsCutOffIsEmpty)
{
    ParameterRow row;
    row.insert(QStringLiteral("IS_CONVERTED"), QStringLiteral("T"));
    // The row has no CONVERTPERIOD key at all yet. A missing value counts as empty, and the offer
    // is the December period of the given year, 202212.
    OfferConvertPeriod(row, QStringLiteral("2022"));
    EXPECT_EQ(Text(row, QStringLiteral("CONVERTPERIOD")), QStringLiteral("202212"));
    row.insert(QStringLiteral("CONVERTPERIOD"), QStringLiteral("202206"));
    // A cut-off that is already filled wins over the offer, so 202206 must survive.
    OfferConvertPeriod(row, QStringLiteral("2022"));
    EXPECT_EQ(Text(row, QStringLiteral("CONVERTPERIOD")), QStringLiteral("202206"));
    row.insert(QStringLiteral("IS_CONVERTED"), QStringLiteral("F"));
    // The period is emptied again so that only the IS_CONVERTED switch can explain why nothing is
    // offered.
    row.insert(QStringLiteral("CONVERTPERIOD"), QString());
    OfferConvertPeriod(row, QStringLiteral("2022"));
    EXPECT_EQ(Text(row, QStringLiteral("CONVERTPERIOD")), QString());
}

using IrasParameterStoreTest = setup_fixture::AdminDemoTest;

TEST_F(IrasParameterStoreTest, ThePreviousYearsRowGivesTheNewYearItsContactsAndTypesWithTheSwitchesOff)
{
    // Moving the demo's 2022 row to 2021 does two things at once: 2022 has no row, and 2021
    // becomes the previous year to copy from. The switches are set to 'T' so that an 'F' in the
    // new row proves a reset and not a copied value.
    exec(QStringLiteral("UPDATE IR8APARA SET YEAR = '2021', INCLUDE1 = 'T', PAID_1997_1998 = 'T', BONUS_PAID_1999 = 'T', "
                        "IS_CONVERTED = 'T', PAYER_ID = 'U', COMPANY_TYPE = '9' "
                        "WHERE YEAR = '2022'"));
    IrasParameterStore store(*conn, ctx);
    const RunResult result = store.PrepareYear();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.Lines.isEmpty()) << result.Lines.join('\n').toStdString();
    const auto row = store.Find(QStringLiteral("2022"), ctx.CoReg);
    ASSERT_TRUE(row.has_value());
    const auto previous = store.Find(QStringLiteral("2021"), ctx.CoReg);
    // Both rows must be there before they are dereferenced below, hence ASSERT and not EXPECT.
    ASSERT_TRUE(previous.has_value());
    for (const char* same : {"AUTHORISED_PERSON", "DESIGNATION", "EMAIL_ADDR"})
        EXPECT_EQ(Text(*row, same), Text(*previous, same)) << same;
    EXPECT_EQ(Text(*row, "COMPANY_TYPE"), QStringLiteral("9"));
    EXPECT_EQ(Text(*row, "PAYER_ID"), QStringLiteral("U"));
    // Unlike the other switches, this one starts switched on in a new year.
    EXPECT_TRUE(row->value("RECALCULATE_CPF").toBool());
    for (const char* flag : {"PAID_1997_1998", "INCLUDE1", "BONUS_PAID_1999", "INCLUDE2", "IS_CONVERTED"})
        EXPECT_EQ(Text(*row, flag), QStringLiteral("F")) << flag;
    // The company name is compared with the payroll parameters of 2022, not with the 2021 row.
    EXPECT_EQ(Text(*row, "COMPANY"), one(QStringLiteral("SELECT COMPANY FROM PAYPARA1 WHERE YEAR = '2022'")));
    // The new year's dates follow from the year itself: the approval date is its last day and the
    // first commission period its January.
    EXPECT_EQ(DateOf(*row, "DIRECTOR_APPROVAL"), QDate(2022, 12, 31));
    EXPECT_EQ(Text(*row, "COMM_PERIOD1"), QStringLiteral("202201"));
}

TEST_F(IrasParameterStoreTest, WithoutAnyRowTheYearStartsAsPrivateSectorWithoutPayerType)
{
    // Only the reference row of year 9998 stays, so there is no earlier year to copy from and the
    // built-in defaults have to show.
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR <> '9998'"));
    IrasParameterStore store(*conn, ctx);
    ASSERT_TRUE(store.PrepareYear().IsOk());
    const auto row = store.Find(QStringLiteral("2022"), ctx.CoReg);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(Text(*row, "COMPANY_TYPE"), QStringLiteral("6"));
    EXPECT_EQ(Text(*row, "PAYER_ID"), QString());
    EXPECT_EQ(Text(*row, "NSP1"), QStringLiteral("NSP"));
    // PrepareYear stores the row although its payer type is empty. The same row fails the payer
    // check, so the user has to choose one before it can be posted.
    EXPECT_EQ(PayerIdError(*row), QStringLiteral("Invalid Payer ID!"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"1"});
}

TEST_F(IrasParameterStoreTest, AMissingReferenceRowIsCreatedWithTheBonuspOptionOn)
{
    // Year '9998' is not an income year but the key of the reference row that ReferenceRow reads.
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '9998'"));
    IrasParameterStore store(*conn, ctx);
    ASSERT_TRUE(store.PrepareYear().IsOk());
    const auto ref = store.ReferenceRow();
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(Text(*ref, "INCLUDE2"), QStringLiteral("T"));
    // A second opening must find the row the first one made, otherwise the count below would be 2.
    ASSERT_TRUE(store.PrepareYear().IsOk());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '9998'")), QStringList{"1"});
}

TEST_F(IrasParameterStoreTest, OtherAllowancesGetTheirFlagsFromTheirCodes)
{
    // The lower-case "tran" shows that codes are matched without regard to case. "MEAL2" is a code
    // without a flag of its own and falls to 'O'.
    for (const char* code : {"tran", "ENTE", "MEAL2"})
        exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, IS_TAX, IS_VOL) VALUES (:C, '2022', '6', 'F')"),
             {{"C", QString::fromLatin1(code)}});
    // An IS_VOL value that is none of the known flags is replaced as well, here 'X' by 'O'.
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, IS_TAX, IS_VOL) VALUES ('ODD', '2022', '6', 'X')"));
    // The same code in another year must keep its 'F', which shows that only the income year's
    // allowances are touched.
    exec(QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, IS_TAX, IS_VOL) VALUES ('TRAN', '2021', '6', 'F')"));
    IrasParameterStore store(*conn, ctx);
    ASSERT_TRUE(store.PrepareYear().IsOk());
    const QString sql = QStringLiteral("SELECT IS_VOL FROM ALLOWNCE WHERE ALLOW_CODE = :C AND YEAR = :Y");
    EXPECT_EQ(one(sql, {{"C", "tran"}, {"Y", "2022"}}), QStringLiteral("T"));
    EXPECT_EQ(one(sql, {{"C", "ENTE"}, {"Y", "2022"}}), QStringLiteral("E"));
    EXPECT_EQ(one(sql, {{"C", "MEAL2"}, {"Y", "2022"}}), QStringLiteral("O"));
    EXPECT_EQ(one(sql, {{"C", "ODD"}, {"Y", "2022"}}), QStringLiteral("O"));
    EXPECT_EQ(one(sql, {{"C", "TRAN"}, {"Y", "2021"}}), QStringLiteral("F"));
    // TRANSP is not inserted by this test but comes with the demo data. It begins with "TRAN" and
    // still keeps its 'F'.
    EXPECT_EQ(one(sql, {{"C", "TRANSP"}, {"Y", "2022"}}), QStringLiteral("F"));
}

TEST_F(IrasParameterStoreTest, OpeningNeverChangesAStoredCutOff)
{
    exec(QStringLiteral("UPDATE IR8APARA SET IS_CONVERTED = 'T', CONVERTPERIOD = '202206' WHERE YEAR = '2022'"));
    IrasParameterStore store(*conn, ctx);
    ASSERT_TRUE(store.PrepareYear().IsOk());
    ASSERT_TRUE(store.PrepareYear().IsOk());
    EXPECT_EQ(one(QStringLiteral("SELECT CONVERTPERIOD FROM IR8APARA WHERE YEAR = '2022'")), QStringLiteral("202206"));
    // With the cut-off emptied on a converted database, opening the year must still not fill it.
    // The offer of the last period belongs to OfferConvertPeriod and is not written by
    // PrepareYear.
    exec(QStringLiteral("UPDATE IR8APARA SET CONVERTPERIOD = NULL WHERE YEAR = '2022'"));
    ASSERT_TRUE(store.PrepareYear().IsOk());
    EXPECT_EQ(one(QStringLiteral("SELECT COALESCE(CONVERTPERIOD, '') FROM IR8APARA WHERE YEAR = '2022'")), QString());
}

TEST_F(IrasParameterStoreTest, AStoreThatBreaksAUniqueKeyReportsTheDriversMessageAndWritesNothing)
{
    IrasParameterStore store(*conn, ctx);
    auto row = store.Find(QStringLiteral("2022"), ctx.CoReg);
    ASSERT_TRUE(row.has_value());
    ParameterRow copy = *row;
    // Without its row id the copy is stored as a new row, and its year and company then collide
    // with the row it was copied from.
    copy.remove(QString::fromLatin1(RowIdKey));
    const RunResult result = store.Store(copy);
    EXPECT_TRUE(result.IsError());
    EXPECT_FALSE(result.Message.isEmpty());
    // A count of 1 shows that the refused insert left no second row behind.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM IR8APARA WHERE YEAR = '2022'")), QStringList{"1"});
}

TEST_F(IrasParameterStoreTest, ResidenceSwitchIsKeptInThePayrollParameters)
{
    IrasParameterStore store(*conn, ctx);
    EXPECT_TRUE(store.ComputeResidence());
    ASSERT_TRUE(store.SetComputeResidence(false).IsOk());
    EXPECT_FALSE(store.ComputeResidence());
    // Reading the column directly shows that the switch reached PAYPARA and is not just remembered
    // by the store object.
    EXPECT_EQ(one(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA")), QStringLiteral("F"));
}
