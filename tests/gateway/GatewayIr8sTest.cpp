// The IR8S gateway message on the fixture company: its reviewed file, who is in it (the same
// question as the IR8A file's AWW indicator), the residence answers and the refund blocks.
#include "GatewayDemo.h"
#include "gateway/Ir8sMessage.h"
#include "support/GoldenFile.h"
#include "support/IraslineLayoutChecker.h"

using gateway_test::GatewayDemo;
using gateway_test::Message;
using gateway_test::Written;
using testing_support::CheckIraslineFile;
using testing_support::DescribeIraslineProblems;
using testing_support::IraslineKind;

namespace {

// An IR8S amount line: the qualifier and the amount left in 7.
QString M(const char* qualifier, const char* amount)
{
    // The padding fills up short amounts but cuts nothing, so M("400", "72000") is "MOA  40072000
    // ", 15 characters. An empty amount gives seven blanks, which keeps an empty field apart from
    // a written "0".
    return QStringLiteral("MOA  ") + QLatin1String(qualifier) + QString::fromLatin1(amount).leftJustified(7);
}

class GatewayIr8s : public GatewayDemo {
protected:
    Written writeIr8s() { return write(gateway::WriteIr8sFile, o.Ir8sFile); }

    // The identity numbers of the file's party lines.
    static QStringList Members(const Written& w)
    {
        // "NAD  PE " takes the first 8 characters of the line and the identity number the next 12.
        // Trimming takes the fill off the ends but keeps an inner blank, as in "W 1234567". The
        // ids stay in file order.
        QStringList ids;
        for (const QString& l : w.lines) {
            if (l.startsWith(QLatin1String("NAD  PE ")))
                ids << l.mid(8, 12).trimmed();
        }
        return ids;
    }

    // The identity numbers whose IR8A detail says "AWWY".
    static QStringList AwwYes(const Written& w)
    {
        QStringList ids;
        // The AWW line stands before the party line it belongs to, so its answer is held here
        // until the NAD line comes. Each further AWW line sets it anew, and only the exact text,
        // two trailing blanks included, counts as yes.
        bool yes = false;
        for (const QString& l : w.lines) {
            if (l.startsWith(QLatin1String("RFF  AWW")))
                yes = l == QLatin1String("RFF  AWWY  ");
            if (l.startsWith(QLatin1String("NAD  PE ")) && yes)
                ids << l.mid(8, 12).trimmed();
        }
        return ids;
    }

    // The lines from the employee's party line to the next LIN of a sequence number.
    static QStringList DetailOf(const Written& w, const QString& id)
    {
        QStringList out;
        // "LIN  DEC" and "LIN  TTL" have 8 characters and a letter at index 5, so the month and
        // total rows stay inside the detail; a sequence line has 9 and a digit there. After the
        // last employee no such line follows, so his detail runs on to the end of the file.
        bool in = false;
        for (const QString& l : w.lines) {
            if (l.startsWith(QLatin1String("NAD  PE ")))
                in = l.mid(8, 12).trimmed() == id;
            else if (in && l.startsWith(QLatin1String("LIN  ")) && l.size() == 9 && l.at(5).isDigit())
                in = false;
            // Tested after the switch above, so the party line itself is the first entry and the
            // LIN that ends the detail is left out. An identity number that is not in the file
            // gives an empty list.
            if (in)
                out << l;
        }
        return out;
    }
};

} // namespace

TEST_F(GatewayIr8s, FixtureCompanyGivesTheReviewedIr8sFile)
{
    const Written w = writeIr8s();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    EXPECT_EQ(Members(w), (QStringList{"S1234567D", "T0123456G"}));
    EXPECT_EQ(w.result.CountLabel, "Total IR8S Employee Count : 2");
    // 11 header lines, 134 a detail, the closing segment.
    EXPECT_EQ(w.lines.size(), 11 + 2 * 134 + 1);

    const QStringList e002 = DetailOf(w, QStringLiteral("T0123456G"));
    const int december = static_cast<int>(e002.indexOf(QStringLiteral("LIN  DEC")));
    // A missing row gives -1 and index 0 is the party line, so a month row that was found lies
    // above 0.
    ASSERT_GT(december, 0);
    EXPECT_EQ(e002.mid(december, 7), (QStringList{"LIN  DEC", M("400", "6000"), M("401", "1020"), M("402", "1200"),
                                                  M("404", "4300"), M("405", "850"), M("406", "1000")}));
    const int total = static_cast<int>(e002.indexOf(QStringLiteral("LIN  TTL")));
    // Twelve months like December: 12 * 6000 = 72000, 12 * 1020 = 12240 and 12 * 1200 = 14400. The
    // totals 404 to 406 equal December's own figures, so the other months add nothing to them.
    EXPECT_EQ(e002.mid(total, 7), (QStringList{"LIN  TTL", M("400", "72000"), M("401", "12240"), M("402", "14400"),
                                               M("404", "4300"), M("405", "850"), M("406", "1000")}));
    EXPECT_FALSE(e002.join('|').contains(QLatin1String("MOA  403")));
    EXPECT_TRUE(e002.contains(M("408", "0")));
    // A refund block is ten lines, five amounts and five dates. Without a refund record the
    // amounts are seven zeros and the dates eight blanks, not "0" and not a missing line.
    EXPECT_EQ(e002.mid(e002.indexOf(QStringLiteral("RFF  AWJ3")) + 1, 10),
              (QStringList{M("410", "0000000"), M("411", "0000000"), M("412", "0000000"), M("413", "0000000"), M("414", "0000000"),
                           "DTM  502        102", "DTM  503        102", "DTM  504        102", "DTM  505        102",
                           "DTM  506        102"}));

    const QStringList e001 = DetailOf(w, QStringLiteral("S1234567D"));
    const int refunds = static_cast<int>(e001.indexOf(QStringLiteral("RFF  AWJ3")));
    ASSERT_GT(refunds, 0);
    // A record that exists writes a zero amount as "0"; seven zeros mean that the block has no
    // record, as in the two blocks checked next.
    EXPECT_EQ(e001.mid(refunds + 1, 6), (QStringList{M("410", "2001"), M("411", "100"), M("412", "0"),
                                                     M("413", "0"), M("414", "-4"), "DTM  50220220301102"}));
    EXPECT_EQ(e001.value(refunds + 11), M("410", "0000000"));
    EXPECT_EQ(e001.value(refunds + 21), M("410", "0000000"));
    // Three blocks of ten lines follow the AWJ3 line, at refunds + 1, + 11 and + 21. The last line
    // is therefore refunds + 30, and nothing of the detail comes after it.
    EXPECT_EQ(e001.size(), refunds + 31);
    // Its own IR8S rows from January: June's employee CPF on additional wages is cut, not rounded.
    const int june = static_cast<int>(e001.indexOf(QStringLiteral("LIN  JUN")));
    EXPECT_EQ(e001.mid(june + 1, 6), (QStringList{M("400", "5000"), M("401", "850"), M("402", "1000"), M("404", "2000"),
                                                  M("405", "340"), M("406", "400")}));
    EXPECT_EQ(e001.value(e001.indexOf(QStringLiteral("LIN  TTL")) + 1), M("400", "10000"));

    const auto problems = CheckIraslineFile(IraslineKind::Ir8s, w.bytes, o.Ir8sFile);
    EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("gateway/ir8s-fixture.txt"), w.bytes));
}

TEST_F(GatewayIr8s, MembersAreThoseWhoseIr8aIndicatorSaysSo)
{
    struct Case {
        const char* name;
        std::vector<const char*> sql;
        QStringList members;  // empty: no file
    };
    // Untouched, E001 is in through its refund and E002 through its variance, so each case takes
    // away or adds one reason. In the case of the own IR8S rows only the 202201 row goes with the
    // refund, and E001 still drops out.
    const Case cases[] = {
        {"refund, and pay with a variance", {}, {"S1234567D", "T0123456G"}},
        {"pay with nothing to report", {"UPDATE IR8AR SET VARIANCE = 0 WHERE EMPCODE = 'E002'"}, {"S1234567D"}},
        {"pay with a payment in lieu",
         {"UPDATE IR8AR SET VARIANCE = 0, PAYMENT_IN_LIEU = 800 WHERE EMPCODE = 'E002' AND TYPE = 'C'"},
         {"S1234567D", "T0123456G"}},
        {"refund only, without interest", {"UPDATE IRREFUND SET ER_INT = 0, EE_INT = 0 WHERE EMPCODE = 'E001'"},
         {"S1234567D", "T0123456G"}},
        {"no pay with an overseas start",
         {"INSERT INTO IRDX8A (YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, EMPCODE, OVERSEA_FROM) VALUES "
          "('2022', 'O', 'O', 1, 1, 'E004', '2022-04-01')"},
         {"S1234567D", "T0123456G", "W 1234567"}},
        {"own IR8S rows alone do not qualify", {"DELETE FROM IRREFUND WHERE EMPCODE = 'E001'",
                                                      "DELETE FROM IR8S WHERE EMPCODE = 'E001' AND PERIOD = '202201'"},
         {"T0123456G"}},
        {"nobody", {"DELETE FROM IRREFUND", "UPDATE IR8AR SET VARIANCE = 0 WHERE EMPCODE = 'E002'"}, {}},
    };
    for (const Case& c : cases) {
        // Undoes the case's SQL when it leaves scope, so every case starts from the fixture's
        // rows. Otherwise the overseas row of E004 would still be there for the next case, whose
        // list has no "W 1234567".
        db::Transaction undoCase(*conn);
        for (const char* sql : c.sql)
            exec(QString::fromLatin1(sql));
        const Written ir8s = writeIr8s();
        ASSERT_TRUE(ir8s.result.IsOk()) << c.name << ": " << ir8s.result.Message.toStdString();
        EXPECT_EQ(Members(ir8s), c.members) << c.name;
        EXPECT_EQ(ir8s.exists, !c.members.isEmpty()) << c.name;
        EXPECT_EQ(ir8s.result.Count, c.members.size()) << c.name;
        const Written ir8a = write(Message::Ir8a);
        // Both files are written from the same changed rows, and the lists are compared in order:
        // the two messages must agree on who is in and also on the sequence. For "nobody" no
        // detail of the IR8A file may say yes.
        EXPECT_EQ(AwwYes(ir8a), c.members) << c.name;
    }
}

TEST_F(GatewayIr8s, ResidenceAnswers)
{
    struct Case {
        const char* prDate;  // null: none
        const char* fundLevy;
        const char* status;  // PR_CONT_STATUS of an Appendix 8A row; null: no row
        const char* ayd;
        const char* aye;
    };
    // AYD follows the approval date alone: 2019-12-31 gives N, 2020-01-01 gives Y and no date a
    // blank. AYE comes from FUND_LEVY when there is no Appendix 8A row. With a row its status
    // wins: F gives N despite PR_ER, T gives Y even without a date, and X gives a blank.
    const Case cases[] = {
        {"2019-12-31", "PR_ER", nullptr, "RFF  AYDN  ", "RFF  AYEY  "},
        {"2020-01-01", "PR_ER", nullptr, "RFF  AYDY  ", "RFF  AYEY  "},
        {"2020-01-01", "PR_EE", nullptr, "RFF  AYDY  ", "RFF  AYEN  "},
        {nullptr, "PR_ER", nullptr, "RFF  AYD   ", "RFF  AYE   "},
        {"2020-01-01", "PR_ER", "F", "RFF  AYDY  ", "RFF  AYEN  "},
        {nullptr, "", "T", "RFF  AYD   ", "RFF  AYEY  "},
        {nullptr, "", "X", "RFF  AYD   ", "RFF  AYE   "},
    };
    for (const Case& c : cases) {
        db::Transaction undoCase(*conn);
        exec(QStringLiteral("UPDATE EMPLOYEE SET PR_APPROVE_DATE = :D, FUND_LEVY = :F WHERE EMP_NO = 'E002'"),
             {{"D", c.prDate ? QVariant(QString::fromLatin1(c.prDate)) : QVariant()}, {"F", c.fundLevy}});
        if (c.status)
            exec(QStringLiteral("INSERT INTO IRDX8A (YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, EMPCODE, PR_CONT_STATUS, "
                                "OVERSEA_CONTRIBUTE, IS_CAPPING) VALUES ('2022', 'O', 'O', 1, 1, 'E002', :S, 'T', 'T')"),
                 {{"S", c.status}});
        const Written w = writeIr8s();
        // The identity number fills 9 of its 12 columns, hence 3 more blanks, and 204 lie between
        // that field and the name. The four residence answers stand directly before this line, AYA
        // at `at - 4` to AYE at `at - 1`.
        const int at = static_cast<int>(w.lines.indexOf(QStringLiteral("NAD  PE T0123456G") + QString(204 + 3, ' ') +
                                                        QStringLiteral("RAJ KUMAR S/O MUTHU").leftJustified(80)));
        ASSERT_GT(at, 4) << c.prDate;
        EXPECT_EQ(w.lines.value(at - 2), QString::fromLatin1(c.ayd)) << c.prDate << " " << c.fundLevy;
        EXPECT_EQ(w.lines.value(at - 1), QString::fromLatin1(c.aye)) << c.prDate << " " << c.fundLevy;
        EXPECT_EQ(w.lines.value(at - 4), c.status ? "RFF  AYAY  " : "RFF  AYA   ");
        EXPECT_EQ(w.lines.value(at - 3), c.status ? "RFF  AYBY  " : "RFF  AYBN  ");
    }
}

TEST_F(GatewayIr8s, AFourthRefundIsLoggedAndNotWritten)
{
    exec(QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1, ER_REFUND, REFUND_ER_DATE) VALUES "
                        "('E001', '2022', 10, '2022-05-31'), ('E001', '2022', -20.5, '2022-06-30'), "
                        "('E001', '2022', 40, '2022-07-31')"));
    const Written w = writeIr8s();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_EQ(w.logged, QStringList{"Employee E001 has more than 3 CPF refund records; the 4th and later are not written!"});
    const QStringList e001 = DetailOf(w, QStringLiteral("S1234567D"));
    const int refunds = static_cast<int>(e001.indexOf(QStringLiteral("RFF  AWJ3")));
    EXPECT_EQ(e001.value(refunds + 1), M("410", "2001"));
    // The columns left out of the INSERT come out as "0" and as blank dates, while the employer's
    // date goes to qualifier 505.
    EXPECT_EQ(e001.mid(refunds + 11, 10),
              (QStringList{M("410", "0"), M("411", "10"), M("412", "0"), M("413", "0"), M("414", "0"),
                           "DTM  502        102", "DTM  503        102", "DTM  504        102", "DTM  50520220531102",
                           "DTM  506        102"}));
    // The refund of -20.5 is written as -21, not cut to -20 as the voluntary CPF is in the test
    // below.
    EXPECT_EQ(e001.value(refunds + 22), M("411", "-21"));
    EXPECT_EQ(e001.size(), refunds + 31);
    // The padding in M makes this match the whole field, so an amount such as 400 would not be
    // taken for the dropped 40.
    EXPECT_FALSE(e001.join('|').contains(M("411", "40")));
}

TEST_F(GatewayIr8s, AnEmptyPaymentInLieuOrVoluntaryCpfGivesAnEmptyField)
{
    struct Case {
        const char* sql;
        const char* moa408;
        const char* moa409;
    };
    // Amounts are cut towards zero: 812.99 gives 812 and -20.50 gives -20. A NULL gives an empty
    // field while the record has a variance; in the last case, with VARIANCE 0 and a voluntary
    // amount of 5, the NULL payment in lieu is expected as "0".
    const Case cases[] = {
        {"UPDATE IR8AR SET PAYMENT_IN_LIEU = 812.99, VOLEMPEE = -20.50 WHERE EMPCODE = 'E002' AND TYPE = 'C'", "812", "-20"},
        {"UPDATE IR8AR SET PAYMENT_IN_LIEU = NULL WHERE EMPCODE = 'E002' AND TYPE = 'C'", "", "0"},
        {"UPDATE IR8AR SET VOLEMPEE = NULL WHERE EMPCODE = 'E002' AND TYPE = 'C'", "0", ""},
        {"UPDATE IR8AR SET VARIANCE = 0, PAYMENT_IN_LIEU = NULL, VOLEMPEE = 5 WHERE EMPCODE = 'E002' AND TYPE = 'C'", "0", "5"},
    };
    for (const Case& c : cases) {
        db::Transaction undoCase(*conn);
        exec(QString::fromLatin1(c.sql));
        const QStringList e002 = DetailOf(writeIr8s(), QStringLiteral("T0123456G"));
        EXPECT_TRUE(e002.contains(M("408", c.moa408))) << c.sql;
        EXPECT_TRUE(e002.contains(M("409", c.moa409))) << c.sql;
    }
}
