/*
 * Runs the statements from BuildNextYearQuery against the demo database and compares whole result
 * lists, order included. SetUp puts the same few rows for 2099 into the history, pay item and
 * year-to-date tables before each test. Rows then builds the statement for a kind and company,
 * binds the period range, and turns each result row into one text. Kind 0 gives pay item sums; the
 * kinds 1 and B used here give bonus sums.
 */
#include "engine/NextYearQuery.h"

#include "CpfDemoFixture.h"
#include "common/Currency.h"
#include "platform/db/Query.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

namespace {

using testing_support::exec;

class NextYearQuery : public cpf_demo::DemoCompany {
protected:
    void SetUp() override
    {
        DemoCompany::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would run on a company that was not set up.
        if (HasFatalFailure()) return;
        // Periods far from the demo's own pay history, so only these rows fall in the range; the suite
        // shares one company, so each test starts from the same rows.
        for (const char* table : {"P_HTRX", "P_DTRXAW", "YTDEMPL"})
            exec(*conn, QStringLiteral("DELETE FROM %1 WHERE PERIOD LIKE '2099%'").arg(QString::fromLatin1(table)));
        // The company is held per employee, period and cycle. Z1 moves from C1 to C2 in February,
        // and Z2 has both in one month, one per cycle, so a filter on employee or period alone
        // gives wrong sums.
        for (const char* row : {"('Z1','209901','1','C1')", "('Z1','209902','1','C2')", "('Z2','209901','1','C1')",
                                "('Z2','209901','2','C2')", "('Z1','209912','1','C1')"})
            exec(*conn, QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES ") +
                            QString::fromLatin1(row));
        // Z1 has code A1 twice in the same cycle, which must add up to 15. The 999 in December
        // lies past the bound range and would stand out in any sum.
        for (const char* row : {"('Z1','209901','1','A1',10)", "('Z1','209901','1','A1',5)",
                                "('Z1','209901','1','B2',7)", "('Z1','209902','1','A1',100)",
                                "('Z2','209901','1','A1',1)", "('Z2','209901','2','A1',2)",
                                "('Z1','209912','1','A1',999)"})
            exec(*conn, QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ") +
                            QString::fromLatin1(row));
        for (const char* row : {"('Z1','209901','1',100,20,17)", "('Z1','209902','1',50,10,8)",
                                "('Z2','209901','1',5,1,1)", "('Z2','209901','2',7,2,2)",
                                "('Z1','209912','1',900,90,90)"})
            exec(*conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP, BONUSPEE, BONUSPER) VALUES ") +
                            QString::fromLatin1(row));
    }

    // Every row as "column|column|...", amounts with two decimals.
    QStringList Rows(QChar kind, const QString& company)
    {
        const PeriodQueryText text = BuildNextYearQuery(kind, company);
        db::Query q(*conn);
        for (const QString& line : text.lines) q.addLine(line);
        // The builder supplies its own binds, such as the company code; the two period limits are
        // left to the caller.
        q.bindAll(text.binds);
        q.bind(QStringLiteral("PERIOD1"), QStringLiteral("209901"));
        q.bind(QStringLiteral("PERIOD2"), QStringLiteral("209906"));
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        const QStringList columns = kind == QLatin1Char('0')
                                        ? QStringList{"EMPCODE", "ALLW_DED_CODE", "PERIOD", "AMOUNT"}
                                        : QStringList{"EMPCODE", "PERIOD", "BONUSP", "BONUSPEE", "BONUSPER"};
        QStringList rows;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            QStringList fields;
            for (const QString& c : columns) {
                const QVariant v = q.value(c);
                // Amounts go through Currency so that the texts do not depend on whether the
                // driver returns an integer or a real.
                fields << (c.startsWith(QLatin1String("BONUS")) || c == QLatin1String("AMOUNT")
                               ? Currency::fromVariant(v).toString(2)
                               : v.toString());
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(NextYearQuery, PayItemSumsPerEmployeePeriodAndCode)
{
    // The order is employee, period, then code, which puts B2 of January before A1 of February. Z2
    // gets 1 + 2 = 3 over both cycles.
    EXPECT_EQ(Rows(QLatin1Char('0'), QString()),
              (QStringList{"Z1|A1|209901|15.00", "Z1|B2|209901|7.00", "Z1|A1|209902|100.00", "Z2|A1|209901|3.00"}));
    // For C1, Z1 loses February and Z2 keeps only the 1 of cycle 1.
    EXPECT_EQ(Rows(QLatin1Char('0'), QStringLiteral("C1")),
              (QStringList{"Z1|A1|209901|15.00", "Z1|B2|209901|7.00", "Z2|A1|209901|1.00"}));
}

TEST_F(NextYearQuery, BonusSumsSeeOnlyThePeriodsOfTheRunsCompany)
{
    EXPECT_EQ(Rows(QLatin1Char('1'), QString()),
              (QStringList{"Z1|209901|100.00|20.00|17.00", "Z1|209902|50.00|10.00|8.00", "Z2|209901|12.00|3.00|3.00"}));
    // C2 sees the other half: February of Z1 and cycle 2 of Z2.
    EXPECT_EQ(Rows(QLatin1Char('B'), QStringLiteral("C2")),
              (QStringList{"Z1|209902|50.00|10.00|8.00", "Z2|209901|7.00|2.00|2.00"}));
}

TEST_F(NextYearQuery, TheCompanyCodeIsBoundNotWrittenIntoTheText)
{
    // Pasted into the text, this code would close the quoted value and make the condition true for
    // every row. As a bound value it is just a company that nobody has, so no rows come back. Rows
    // also checks that the statement opened, so an empty list is not a failed query.
    const QString code = QStringLiteral("C1' OR '1'='1");
    EXPECT_FALSE(BuildNextYearQuery(QLatin1Char('0'), code).lines.join(QLatin1Char(' ')).contains(code));
    EXPECT_TRUE(Rows(QLatin1Char('0'), code).isEmpty());
    EXPECT_TRUE(Rows(QLatin1Char('1'), code).isEmpty());
}

}  // namespace
