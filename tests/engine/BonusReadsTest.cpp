#include "engine/BonusPass.h"

#include "CpfDemoFixture.h"
#include "common/Currency.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

namespace {

using testing_support::exec;

class BonusReads : public cpf_demo::SuiteDemoTest {
protected:
    void SetUp() override
    {
        SuiteDemoTest::SetUp();
        if (HasFatalFailure()) return;
        // Periods far from the demo's own pay history, so only these rows fall in the range; the suite
        // shares one company, so each test starts from the same rows. The rows of one employee are
        // not stored together, as a payroll that adds a period's rows at a time stores them, nor in
        // code or period order.
        for (const char* table : {"P_HTRX", "P_DTRXAW", "YTDEMPL"})
            exec(*conn, QStringLiteral("DELETE FROM %1 WHERE PERIOD LIKE '2099%'").arg(QString::fromLatin1(table)));
        exec(*conn, QStringLiteral("DELETE FROM ALLOWNCE WHERE YEAR = '2099'"));
        for (const char* row : {"('Z1','209901','1','C1')", "('Z2','209901','1','C1')", "('Z2','209901','2','C2')",
                                "('Z1','209902','1','C2')", "('Z1','209912','1','C1')"})
            exec(*conn, QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, COMPANY) VALUES ") +
                            QString::fromLatin1(row));
        for (const char* row : {"('Z1','209901','1','B2',7)", "('Z1','209902','1','A1',100)",
                                "('Z2','209901','1','A1',1)", "('Z1','209901','1','A1',10)",
                                "('Z2','209901','2','A1',2)", "('Z1','209901','1','A1',5)",
                                "('Z1','209912','1','A1',999)"})
            exec(*conn, QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ") +
                            QString::fromLatin1(row));
        for (const char* row : {"('Z1','209902','1',50,10,8)", "('Z2','209901','1',5,1,1)",
                                "('Z1','209901','1',100,20,17)", "('Z2','209901','2',7,2,2)",
                                "('Z2','209903','1',0,0,0)", "('Z1','209912','1',900,90,90)"})
            exec(*conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP, BONUSPEE, BONUSPER) VALUES ") +
                            QString::fromLatin1(row));
        // A1 and B2 are income-year bonus codes; a BONUSP code never counts as one.
        exec(*conn, QStringLiteral("INSERT INTO ALLOWNCE (ALLOW_CODE, YEAR, IS_TAX) VALUES ('A1','2099','2'), "
                                   "('B2','2099','2')"));
    }

    // The run's reads for periods 209901 to 209906 (the year-to-date rows up to the next year's
    // December, 210012); every figure as "employee|period|code|amount" with two decimals.
    struct Reads {
        QStringList bonusItems, codeSums, ytd;
    };
    Reads Read(const QString& company)
    {
        BonusData data;
        QHash<QString, std::vector<PayItemSum>> sums;
        QString error;
        EXPECT_TRUE(LoadBonusData(*conn, {QStringLiteral("2099"), QStringLiteral("209901"), QStringLiteral("209906"), company},
                                  data, sums, &error))
            << error.toStdString();
        Reads reads;
        for (const QString& employee : {QStringLiteral("Z1"), QStringLiteral("Z2")}) {
            for (const BonusPayItem& item : data.payItems.value(employee))
                reads.bonusItems << QStringList{employee, item.period, item.code, item.amount.toString(2)}.join('|');
            for (const PayItemSum& item : sums.value(employee))
                reads.codeSums << QStringList{employee, item.code, item.amount.toString(2)}.join('|');
            for (const YtdBonusRow& row : data.ytd.value(employee))
                reads.ytd << QStringList{employee, row.period, row.BONUSP.toString(2), row.BONUSPEE.toString(2),
                                         row.BONUSPER.toString(2)}
                                 .join('|');
        }
        return reads;
    }
};

TEST_F(BonusReads, PayItemSumsPerEmployeePeriodAndCode)
{
    const Reads all = Read(QString());
    EXPECT_EQ(all.bonusItems,
              (QStringList{"Z1|209901|A1|15.00", "Z1|209901|B2|7.00", "Z1|209902|A1|100.00", "Z2|209901|A1|3.00"}));
    EXPECT_EQ(all.codeSums, (QStringList{"Z1|A1|115.00", "Z1|B2|7.00", "Z2|A1|3.00"}));
    const Reads company = Read(QStringLiteral("C1"));
    EXPECT_EQ(company.bonusItems, (QStringList{"Z1|209901|A1|15.00", "Z1|209901|B2|7.00", "Z2|209901|A1|1.00"}));
    EXPECT_EQ(company.codeSums, (QStringList{"Z1|A1|15.00", "Z1|B2|7.00", "Z2|A1|1.00"}));
}

TEST_F(BonusReads, BonusSumsSeeOnlyThePeriodsOfTheRunsCompany)
{
    // Z2's period 209903 holds no bonus amount and is left out; 209912 lies within the next year's end.
    EXPECT_EQ(Read(QString()).ytd, (QStringList{"Z1|209901|100.00|20.00|17.00", "Z1|209902|50.00|10.00|8.00",
                                                 "Z1|209912|900.00|90.00|90.00", "Z2|209901|12.00|3.00|3.00"}));
    EXPECT_EQ(Read(QStringLiteral("C2")).ytd, (QStringList{"Z1|209902|50.00|10.00|8.00", "Z2|209901|7.00|2.00|2.00"}));
}

TEST_F(BonusReads, TheCompanyCodeIsBoundNotWrittenIntoTheText)
{
    const Reads reads = Read(QStringLiteral("C1' OR '1'='1"));
    EXPECT_TRUE(reads.bonusItems.isEmpty());
    EXPECT_TRUE(reads.codeSums.isEmpty());
    EXPECT_TRUE(reads.ytd.isEmpty());
}

}  // namespace
