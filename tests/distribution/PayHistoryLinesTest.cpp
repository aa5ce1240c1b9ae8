// The pure parts of the pay-history builder: the report's selection caption and the ordinary-wage
// cap of the CPF wage lines.
#include "distribution/PayHistoryBuilder.h"
#include "distribution/PayHistoryOptions.h"
#include "shell/WorkingContext.h"

#include <gtest/gtest.h>

// The hidden-wage suffix appears for "T" and "Q" but not for an empty right. A range that is not
// shown still leaves its empty brackets. Without dialog options the caption stops after the query,
// keeping its trailing space.
TEST(PayHistoryCaption, NamesTheQueryTheShownRangeAndTheHiddenWages)
{
    struct Case {
        const char* description;
        const char* hideWage;
        bool rangeShown;
        bool dialog;
        const char* caption;
    };
    const Case cases[] = {
        {"", "T", true, true, "ALL  plus (Emp :A001 To Emp :Z999 ) (Exclude Hide Wage Employee)"},
        {"Staff", "", true, true, "ALL ( Staff )  plus (Emp :A001 To Emp :Z999 )"},
        {"", "Q", false, true, "ALL  plus () (Exclude Hide Wage Employee)"},
        {"Staff", "N", true, false, "ALL ( Staff ) "},
    };
    for (const Case& c : cases) {
        shell::WorkingContext context;
        context.QueryName = QStringLiteral("ALL");
        context.QueryDescription = QString::fromLatin1(c.description);
        context.HideWageRight = QString::fromLatin1(c.hideWage);
        PayHistoryOptions dialog;
        dialog.FromEmployee = QStringLiteral("A001");
        dialog.ToEmployee = QStringLiteral("Z999");
        dialog.EmployeeRangeShown = c.rangeShown;
        EXPECT_EQ(BuildSelectionCaption(context, c.dialog ? &dialog : nullptr), QString::fromLatin1(c.caption));
    }
}

// The ceiling follows the year of the pay period: 5800 is cut to 5000 in December 2015 but passes
// whole in January 2016, when the limit is 6000. An amount equal to the limit is unchanged, and a
// negative correction such as -300 passes through.
TEST(PayHistoryCap, OrdinaryWagesAreCappedAtTheCeilingOfTheirYear)
{
    const struct {
        const char* period;
        const char* amount;
        const char* capped;
    } cases[] = {{"201512", "5800", "5000.00"}, {"201601", "5800", "5800.00"}, {"202212", "7250", "6000.00"},
                 {"202212", "6000", "6000.00"}, {"202206", "-300", "-300.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(CapOrdinaryWage(*Currency::parse(QString::fromLatin1(c.amount)), QString::fromLatin1(c.period))
                      .toString(2),
                  QString::fromLatin1(c.capped))
            << c.period << " " << c.amount;
}

// There are four conditions whatever the length of the selection: "ME" fills the last two with
// empty strings. The text is compared exactly, including the double space in the first condition.
TEST(PayHistoryCap, TheCycleClauseTakesTheFirstFourLetters)
{
    EXPECT_EQ(CpfCycleClause(QStringLiteral("MEBS")),
              QStringLiteral("(YTDEMPL.\"CYCLE\"  = 'M' or YTDEMPL.\"CYCLE\" = 'E' or YTDEMPL.\"CYCLE\" = 'B' or "
                             "YTDEMPL.\"CYCLE\" = 'S')"));
    EXPECT_EQ(CpfCycleClause(QStringLiteral("ME")),
              QStringLiteral("(YTDEMPL.\"CYCLE\"  = 'M' or YTDEMPL.\"CYCLE\" = 'E' or YTDEMPL.\"CYCLE\" = '' or "
                             "YTDEMPL.\"CYCLE\" = '')"));
}
