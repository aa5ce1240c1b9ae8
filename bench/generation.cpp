// The generation run, and the income-tax format run (the generation, then the IR8A, IR8S, Appendix
// 8A, Appendix 8B and supplementary files), over the demo company scaled to N employees, each
// against two floors:
// - the bare pass: one SUM over the year's rows of every pay table the generation reads;
// - the joined read: the same rows read as the run reads them, the user's employees with their
//   EMPLOYEE rows, then each pay table summed per employee (and per code) in employee order, every
//   result value taken.
// Floors and stages run by turns; the fastest of each counts, the first generation is printed apart.
//   bench_generation [N | --quick] [--runs R] [FOLDER]
#include "BenchStages.h"

#include "platform/db/Query.h"
#include "platform/ui/ConsoleUi.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString InYear = QStringLiteral(" WHERE PERIOD >= '202201' AND PERIOD <= '202212'");

QString Scalar(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.setSql(sql);
    if (!q.open())
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError()));
    return q.value(0).toString();
}

bool JoinedRead(db::Connection& conn)
{
    const QString groups[][3] = {
        {QStringLiteral("P_HTRX"), QString(), QStringLiteral("SUM(BASIC), SUM(TOTAL_NPL), SUM(CPFEMPEE), SUM(OTAMT), SUM(SHIFTAMT)")},
        {QStringLiteral("YTDEMPL"), QString(), QStringLiteral("SUM(NSPDAILY), SUM(NSPRATE), SUM(CPFOWWAGE), SUM(EMPLOYEECPF)")},
        {QStringLiteral("P_DTRXAW"), QStringLiteral("ALLW_DED_CODE"), QStringLiteral("SUM(AMOUNT)")},
        {QStringLiteral("P_DTRXOT"), QStringLiteral("OTTYPE"), QStringLiteral("SUM(OTAMT)")},
        {QStringLiteral("P_DTRXSF"), QStringLiteral("SHIFT_STATUS"), QStringLiteral("SUM(SHIFTAMT)")},
        {QStringLiteral("P_DTRXRD"), QStringLiteral("RESTDAY_TYPE"), QStringLiteral("SUM(AMOUNT)")},
    };
    if (bench::ReadAll(conn, QStringLiteral("SELECT E.* FROM EMPSERV S JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO "
                                     "WHERE S.USERID = 'MASTER' ORDER BY E.EMP_NO")) < 0)
        return false;
    for (const auto& g : groups) {
        const QString keys = g[1].isEmpty() ? QStringLiteral("EMPCODE") : QStringLiteral("EMPCODE, ") + g[1];
        if (bench::ReadAll(conn, QStringLiteral("SELECT %1, %2 FROM %3%4 GROUP BY %1 ORDER BY %1").arg(keys, g[2], g[0], InYear))
            < 0)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    bench::Arguments arguments;
    bench::Company company;
    if (!bench::Start(argc, argv, arguments, company))
        return 1;
    db::Connection& conn = company.conn();

    const QString payRows = Scalar(
        conn, QStringLiteral("SELECT (SELECT COUNT(*) FROM P_HTRX%1) + (SELECT COUNT(*) FROM YTDEMPL%1) + "
                             "(SELECT COUNT(*) FROM P_DTRXAW%1) + (SELECT COUNT(*) FROM P_DTRXOT%1) + "
                             "(SELECT COUNT(*) FROM P_DTRXSF%1) + (SELECT COUNT(*) FROM P_DTRXRD%1)")
                  .arg(InYear));
    // Every amount the run sums, each table read once.
    const QString bareSql = QStringLiteral("SELECT (SELECT SUM(BASIC) + SUM(TOTAL_NPL) + SUM(CPFEMPEE) FROM P_HTRX%1), "
                                           "(SELECT SUM(NSPDAILY) + SUM(NSPRATE) + SUM(CPFOWWAGE) + SUM(EMPLOYEECPF) FROM "
                                           "YTDEMPL%1), (SELECT SUM(AMOUNT) FROM P_DTRXAW%1), (SELECT SUM(OTAMT) FROM "
                                           "P_DTRXOT%1), (SELECT SUM(SHIFTAMT) FROM P_DTRXSF%1), (SELECT SUM(AMOUNT) FROM "
                                           "P_DTRXRD%1)")
                                .arg(InYear);
    // The first pass reads the pages into memory, where the generation finds them.
    (void)Scalar(conn, bareSql);

    bench::ResetPeakMemory();
    bench::Timing bare, joined, generation, withFiles, first;
    int records = 0;
    int files = 0;
    QTemporaryDir out;
    for (int i = 0; i < arguments.runs; ++i) {
        const bool ok =
            bench::TimeRun([&] { return !Scalar(conn, bareSql).isNull(); }, bare, nullptr)
            && bench::TimeRun([&] { return JoinedRead(conn); }, joined, nullptr)
            && bench::TimeRun(
                [&] {
                    const GenerationResult result = bench::Generate(company);
                    records = result.OriginalCount;
                    return result.IsOk();
                },
                generation, &first)
            && bench::TimeRun(
                [&] {
                    files = bench::GenerateIncomeTaxFiles(company, out.path());
                    return files >= 0;
                },
                withFiles, nullptr);
        if (!ok)
            return 1;
    }
    std::printf("pay rows %s, records %d, files written %d\n", qPrintable(payRows), records, files);
    bench::PrintStage("bare pass (floor)", bare, 0);
    bench::PrintStage("joined read (floor)", joined, 0);
    bench::PrintStage("generation", bare, generation, bench::PeakMemoryMb());
    bench::PrintStage("  against the joined read", joined, generation, bench::PeakMemoryMb());
    if (files > 0) {
        bench::PrintStage("generation and 5 files", bare, withFiles, bench::PeakMemoryMb());
        bench::PrintStage("  against the joined read", joined, withFiles, bench::PeakMemoryMb());
    } else {
        std::printf("generation and 5 files: not written (more than 9,999 employees)\n");
    }
    std::printf("first generation wall %.3f s, cpu %.3f s, cpu ratio %.1f\n", first.wall, first.cpu,
                first.cpu / bare.cpu);
    return 0;
}
