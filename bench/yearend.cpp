// The year-end path a payroll officer runs, over the demo company scaled to N employees: the
// income-tax files with their generation, the four E-form PDF stores, the e-mail run (pause 0) to a
// local SMTP sink, and the annual tax statement archive; one line a stage with its wall and CPU
// seconds and its own peak memory. Given several N, each runs in a process of its own and the CPU
// time of every stage at the last N is printed as a ratio to the first.
//   bench_yearend [N ... | --quick] [FOLDER]
// Each stage runs once in its order (each needs the one before).
#include "BenchStages.h"


#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct StageFigures {
    std::string name;
    bench::Timing time;
    int produced = 0;
};

// The path once over N employees; false when a stage failed.
bool RunPath(const bench::Arguments& arguments, std::vector<StageFigures>& stages)
{
    bench::Company company;
    if (!company.Open(arguments, QStringLiteral("bench-%1").arg(arguments.employees)))
        return false;
    bench::SmtpSink sink;
    // Bounded: the sink ends by itself at the latest an hour after the longest run seen.
    if (!sink.Start(3 * 3600))
        return false;
    QTemporaryDir files;
    double highest = 0;

    const auto stage = [&](const std::string& name, auto run) {
        bench::ResetPeakMemory();
        bench::Timing time;
        int produced = 0;
        (void)bench::TimeRun(
            [&] {
                produced = run();
                return produced >= 0;
            },
            time, nullptr);
        if (produced < 0)
            return false;
        highest = std::max(highest, bench::PeakMemoryMb());
        bench::PrintStage((name + " (" + std::to_string(produced) + ")").c_str(), time, bench::PeakMemoryMb());
        stages.push_back({name, time, produced});
        return true;
    };

    std::printf("employees %d\n", arguments.employees);
    if (!stage("generation and files", [&] { return bench::GenerateIncomeTaxFiles(company, files.path()); }))
        return false;
    for (const bench::EForm& form : bench::EForms)
        if (!stage(form.Name, [&] { return bench::StoreEForm(company, form.Mode); }))
            return false;
    if (!stage("mail", [&] { return bench::SendMail(company, sink.Port()); }))
        return false;
    if (!stage("annual tax archive", [&] { return bench::AnnualTaxStatementArchive(company); }))
        return false;
    bench::Timing whole{0, 0};
    for (const StageFigures& s : stages) {
        whole.wall += s.time.wall;
        whole.cpu += s.time.cpu;
    }
    bench::PrintStage("whole path", whole, highest);
    stages.push_back({"whole path", whole, 0});
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Headless();
    QApplication app(argc, argv);
    bench::InstallBenchUi();
    bench::Arguments arguments = bench::ParseArguments(argc, argv);
    if (!arguments.ok)
        return 2;
    if (arguments.sizes.size() == 1) {
        bench::PrintMachine();
        std::vector<StageFigures> stages;
        if (!RunPath(arguments, stages))
            return 1;
        // For a parent comparing sizes.
        // A stage that produced nothing (the files refused over 9,999 employees) does not compare.
        for (const StageFigures& s : stages)
            std::printf("cpu\t%s\t%.3f\n", s.name.c_str(), s.produced == 0 && s.name != "whole path" ? -1.0 : s.time.cpu);
        return 0;
    }
    // Several sizes: each in a process of its own, all at once, so the largest does not wait for the
    // others; the CPU times compare, the wall times of a shared machine do not.
    bench::PrintMachine();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int employees : arguments.sizes) {
        QStringList args{QString::number(employees), QStringLiteral("--runs"), QString::number(arguments.runs)};
        if (!arguments.folder.isEmpty())
            args << arguments.folder + QStringLiteral("/n%1").arg(employees);
        children.push_back(std::make_unique<QProcess>());
        children.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children.back()->start(QCoreApplication::applicationFilePath(), args);
    }
    std::vector<std::vector<std::pair<QString, double>>> cpu;
    for (size_t i = 0; i < children.size(); ++i) {
        QProcess& child = *children[i];
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d employees failed\n", arguments.sizes[int(i)]);
            return 1;
        }
        cpu.emplace_back();
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 3 && fields[0] == "cpu")
                cpu.back().emplace_back(QString::fromUtf8(fields[1]), fields[2].toDouble());
            else if (!line.isEmpty())
                std::printf("%s\n", line.constData());
        }
    }
    std::printf("scaling %d / %d employees, on CPU time\n", arguments.sizes.back(), arguments.sizes.front());
    for (size_t i = 0; i < cpu.back().size() && i < cpu.front().size(); ++i) {
        if (cpu.back()[i].second < 0 || cpu.front()[i].second < 0)
            std::printf("%-22s -\n", qPrintable(cpu.back()[i].first));
        else
            std::printf("%-22s %.2f\n", qPrintable(cpu.back()[i].first), cpu.back()[i].second / cpu.front()[i].second);
    }
    return 0;
}
