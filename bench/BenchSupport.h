#pragma once
// What the year-end benchmarks share: the arguments (N employees, a quick N, the runs), the demo
// company opened for the MASTER user (one a size where several N are compared), the machine line,
// the process's peak memory and its reset between stages, the figures of a stage against its floor
// and a later size's over the first size's, and a local SMTP sink.
#include "CpuClock.h"
#include "DemoConnection.h"
#include "engine/Generation.h"
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bench {

using ::BestOfEach;
using ::Timing;

// One timed run of `run` (a temporary too) kept in `best` when faster; false when `run` failed.
template <typename Run>
bool TimeRun(Run run, Timing& best, Timing* first = nullptr)
{
    return ::TimeRun(run, best, first);
}

inline constexpr int QuickEmployees = 300;

// Windows without a screen, unless the caller chose a platform: called before the application.
inline void Headless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// `program [N ... | --quick] [--runs R] [FOLDER]`: N employees (default 10,000; several where the
// benchmark compares sizes), --quick for a small company, R turns of floor and stage (default 3), the demo built or reused under FOLDER.
struct Arguments {
    int employees = 10000;  // the first of `sizes`
    QList<int> sizes{10000};
    int runs = 3;
    QString folder;  // empty: a temporary folder
    QStringList stages;  // --stage NAME, repeatable: only these stages run (all when empty)
    bool ok = true;
    bool Wanted(const QString& stage) const { return stages.isEmpty() || stages.contains(stage); }
};
Arguments ParseArguments(int argc, char** argv);

// "machine: <UTC date>, load <1 5 15 min>, <n> cores": printed first by every benchmark.
void PrintMachine();
int Cores();

// The process's peak resident memory (VmHWM) in MB, and its reset to the current size (after the
// allocator has handed back what earlier stages freed), so that each stage of one process reports
// its own peak.
double PeakMemoryMb();
void ResetPeakMemory();

// False, with the reason printed, when `folder` could not be made: a benchmark that cannot write
// where it must says so instead of ending silently.
bool Made(const QTemporaryDir& folder);

// A stage's own peak when a floor runs by turns beside it: the peak is reset before each turn of the
// stage and read after it, so that what the floor holds never counts; the highest of the turns.
class StagePeak {
public:
    template <typename Run>
    bool operator()(Run run)
    {
        ResetPeakMemory();
        const bool ok = run();
        mb_ = std::max(mb_, PeakMemoryMb());
        return ok;
    }
    double Mb() const { return mb_; }

private:
    double mb_ = 0;
};

// The demo company scaled to N employees for user MASTER in income year 2022, with a work folder
// and a private user-data root (archives and mapped drive paths land there).
class Company {
public:
    bool Open(const Arguments& arguments, const QString& connectionName = QStringLiteral("bench"));
    // One of the sizes of `arguments`, opened beside the others: with several sizes and a FOLDER, its
    // demo in FOLDER's sub-folder n<N>; a connection of its own.
    bool OpenSize(const Arguments& arguments, int size);
    // The DEMO company at `connectPath` (a file or a server address) of an installation whose
    // program folder is `programFolder`.
    bool OpenAt(const QString& connectPath, const QString& programFolder, const QString& connectionName);
    db::Connection& conn() { return *conn_; }
    // The process's program folder and user-data root made this company's again: with several
    // companies open, the one opened last set them.
    void Use() const;
    shell::WorkingContext context;
    QString folder;
    int employees = 0;  // as asked; 0 when opened at a path

private:
    QString programFolder_;
    QTemporaryDir temporary_;
    QTemporaryDir userData_;
    std::unique_ptr<db::Connection> conn_;
};

// What every single-size benchmark does first: the arguments read, the machine line printed, the
// company opened and the size and runs printed; false (the reason printed) when any of it failed.
bool Start(int argc, char** argv, Arguments& arguments, Company& company);

// The same for a benchmark that takes several N: a company a size, each followed by its size and
// runs printed and `prepare` run on it (it may print what it did).
using Companies = std::vector<std::unique_ptr<Company>>;
bool Start(int argc, char** argv, Arguments& arguments, Companies& companies,
           const std::function<bool(Company&)>& prepare = {});

// A stage's name as printed for one of several sizes: "<name> at <N>"; the name alone for one size.
QByteArray SizedName(const char* name, const Company& company, const Companies& companies);

// A figure of a later size over the first size's.
struct Ratio {
    const char* Name;
    double Later;
    double First;
};
// "    ratios to <N> employees: <name> <ratio>, ...", each ratio to two decimals: printed under a
// later size's stage, so that a reader sees whether the stage grows like its floor and its output.
void PrintRatios(const Company& first, std::initializer_list<Ratio> ratios);

// The tax records of the user, as the year-end runs make them first; with a feedback, through it.
GenerationResult Generate(Company& company);
GenerationResult Generate(Company& company, RunFeedback& feedback);

// Every value of every row of the statement read, the number of values; -1 (printed) when it failed.
qint64 ReadAll(db::Connection& conn, const QString& sql);

// One line a stage: its fastest wall and CPU seconds, the floor's, both ratios and the peak, in MB to
// a tenth, so that two sizes' peaks show a growth of a few KB an employee.
void PrintStage(const char* name, const Timing& floor, const Timing& stage, double peakMb);
// A stage measured alone (no floor): its seconds and peak.
void PrintStage(const char* name, const Timing& stage, double peakMb);

// The windows a run started from its window talks to, offscreen and created as the program creates
// them: the progress window and the message list, freed when the object goes. A list shown modally
// is closed with its Close button a moment after it opens, as an officer who has read it would.
// Needs a QApplication.
class RunWindows {
public:
    RunWindows();
    ~RunWindows();
    RunWindows(const RunWindows&) = delete;
    RunWindows& operator=(const RunWindows&) = delete;
    int ListsClosed() const { return closed_; }

private:
    QTimer closer_;
    int closed_ = 0;
};

// The run through its window's feedback beside the silent run: both, and the window's over the
// silent one's, wall and CPU.
void PrintThroughWindows(const char* name, const Timing& silent, const Timing& windows, double peakMb);

// A local SMTP server that accepts and discards every message (bench/smtp_sink.py on aiosmtpd),
// started on 127.0.0.1 with a port the system picks and stopped when the object goes.
class SmtpSink {
public:
    ~SmtpSink();
    bool Start(int lifetimeSeconds);
    int Port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace bench
