// Period Initialize's year over the demo company scaled to N employees, against a floor that, in
// one transaction, reads every row the run reads (the employees, the year's pay, detail,
// pay-to-date, bonus, voluntary-CPF, CPF-transaction, pay-group and memo rows) and writes every
// column the run may write (the pay-to-date CPF columns, the bonus columns and the pay rows' CPF
// wage) on every one of those rows. Each run is rolled back, so every turn does the same work.
// Floor, run and the run through its window's feedback (the progress window and the message list,
// offscreen) by turns; the fastest of each counts.
//   bench_prdinit [N | --quick] [--runs R] [FOLDER]
#include "BenchStages.h"

#include "common/RunFeedback.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "setup/PeriodInitialize.h"
#include "shell/ui/ShellRunFeedback.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <vector>

namespace {

const QString InYear = QStringLiteral(" WHERE PERIOD >= '202201' AND PERIOD <= '202212'");

// Every listed column of the table's rows of the year written back with the value read, by row identity.
bool Rewrite(db::Connection& conn, const QString& table, const QStringList& columns)
{
    QSqlQuery read(conn.database());
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1, %2 FROM %3%4").arg(db::rowId(conn), columns.join(QStringLiteral(", ")), table, InYear)))
        return false;
    std::vector<QVariantList> rows;
    while (read.next()) {
        QVariantList row;
        for (int i = 0; i <= columns.size(); ++i)
            row << read.value(i);
        rows.push_back(row);
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    QSqlQuery write(conn.database());
    if (!write.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), db::rowId(conn))))
        return false;
    for (const QVariantList& row : rows) {
        for (int i = 1; i < row.size(); ++i)
            write.bindValue(i - 1, row[i]);
        write.bindValue(static_cast<int>(row.size()) - 1, row[0]);
        if (!write.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(write.lastError().text()));
            return false;
        }
    }
    return true;
}

bool FloorRun(db::Connection& conn)
{
    db::Transaction tx(conn);
    const QString reads[] = {
        QStringLiteral("SELECT EMP_NO, DOB, PR_APPROVE_DATE, HIRED_DATE, TERMINATION_DATE, LAST_PAYMENT_DATE, FUND_LEVY, "
                       "CATEGORY, PAY_GROUP, IS_SEMI_MTH, ER_VOLNTRY_FUND, EE_VOLNTRY_FUND FROM EMPLOYEE ORDER BY EMP_NO"),
        QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, BASIC, TOTAL_NPL, SHIFTAMT, OTAMT, RESTAMT, CPF_WAGE, CPFEMPEE, "
                       "CPFEMPER FROM P_HTRX") + InYear,
        QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW") + InYear,
        QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, OTTYPE, OTAMT FROM P_DTRXOT") + InYear,
        QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, SHIFT_STATUS, SHIFTAMT FROM P_DTRXSF") + InYear,
        QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, AMOUNT FROM P_DTRXRD") + InYear,
        QStringLiteral("SELECT * FROM YTDEMPL") + InYear,
        QStringLiteral("SELECT * FROM EMPBONUS") + InYear,
        QStringLiteral("SELECT EMP_NO, PERIOD, EE_VOL, ER_VOL FROM EMPVOL") + InYear,
        QStringLiteral("SELECT EMPCODE, PPERIOD, PERIOD, CPFWAGE, CPFEE, CPFER FROM CPFTRX") + InYear,
        QStringLiteral("SELECT EMPCODE, MEMO FROM MEMO"),
        QStringLiteral("SELECT PAY_GROUP, PERIOD, START_DATE, MID_DATE, END_DATE FROM PGRP_TRX") + InYear,
    };
    for (const QString& sql : reads)
        if (bench::ReadAll(conn, sql) < 0)
            return false;
    const bool written =
        Rewrite(conn, QStringLiteral("YTDEMPL"),
                {"CPFOWWAGE", "CPFAWWAGE", "ACTUAL_AW_PAID", "EMPLOYEECPF", "EMPLOYERCPF", "NSPDAILY", "NSPRATE", "BONUSP",
                 "BONUSPEE", "BONUSPER", "OWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPEE", "AWCPFEMPER"})
        && Rewrite(conn, QStringLiteral("EMPBONUS"), {"BONUS", "BONUSP", "ACT_AWCPFEMPEE", "ACT_AWCPFEMPER"})
        && Rewrite(conn, QStringLiteral("P_HTRX"), {"CPF_WAGE"});
    tx.rollback();
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    bench::Arguments arguments;
    bench::Company company;
    if (!bench::Start(argc, argv, arguments, company))
        return 1;
    db::Connection& conn = company.conn();
    setup::PeriodInitializeResult result;
    bench::StagePeak peak;
    bench::StagePeak windowPeak;
    Timing floor;
    Timing silent;
    Timing windows;
    int listsClosed = 0;
    const auto turn = [&](RunFeedback& feedback) {
        db::Transaction tx(conn);
        result = setup::RunPeriodInitialize(conn, company.context, {}, feedback);
        tx.rollback();
        return result.IsOk();
    };
    for (int i = 0; i < arguments.runs; ++i) {
        const bool ok = bench::TimeRun([&] { return FloorRun(conn); }, floor)
                        && bench::TimeRun(
                            [&] {
                                return peak([&] {
                                    SilentRunFeedback feedback;
                                    return turn(feedback);
                                });
                            },
                            silent)
                        && bench::TimeRun(
                            [&] {
                                return windowPeak([&] {
                                    bench::RunWindows shown;
                                    // As the window runs it: each step's list shown while the run goes on.
                                    ShellRunFeedback feedback(ShellRunFeedback::ListShown::DuringRun);
                                    const bool done = turn(feedback);
                                    feedback.FinishMessages();
                                    listsClosed = shown.ListsClosed();
                                    return done;
                                });
                            },
                            windows);
        if (!ok)
            break;
    }
    if (!result.IsOk()) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(result.Message));
        return 1;
    }
    std::printf("employees processed %d, steps %d, message lists closed by the officer %d\n", result.Employees,
                result.Steps, listsClosed);
    bench::PrintStage("Period Initialize", floor, silent, peak.Mb());
    bench::PrintThroughWindows("  through its window", silent, windows, windowPeak.Mb());
    return 0;
}
