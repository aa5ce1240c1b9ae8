/*
 * Provides the frame around the benchmark stages: reading the command line, building and opening
 * demo companies, measuring memory and printing results. Start parses the arguments, prints the
 * machine's state and opens one company, or one for each size with an optional preparation step.
 * Opening sets process-wide paths, so a program that holds several companies must call Use before
 * working on another. Results are printed as a stage beside a floor, beside its silent run, or as
 * ratios between company sizes. RunWindows and SmtpSink are helpers bound to a scope: one closes
 * modal message lists, the other runs a local mail server process.
 */
#include "BenchSupport.h"

#include "common/RunFeedback.h"
#include "engine/GenerationModules.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "shell/ui/FormInit.h"
#include "shell/ui/FormMsg.h"

#include <QApplication>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace bench {

// Arguments are told apart by form: known options first, then whole numbers as company sizes, and
// anything else as the folder. "500 1000 --runs 3 out" gives sizes 500 and 1000, three runs and
// the absolute path of "out".
Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    a.sizes.clear();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--quick") {
            a.sizes << QuickEmployees;
        } else if (arg == "--runs" && i + 1 < argc) {
            a.runs = QByteArray(argv[++i]).toInt();
        } else if (arg == "--stage" && i + 1 < argc) {
            // The comma expression converts the text just to set `number`, then tests that flag. A
            // value such as -5 is therefore accepted as a size here and rejected by the check at
            // the end, instead of being taken for a folder.
            a.stages << QString::fromLocal8Bit(argv[++i]);
        } else if (bool number = false; arg.toInt(&number), number) {
            a.sizes << arg.toInt();
        } else {
            a.folder = QDir(QString::fromLocal8Bit(arg)).absolutePath();
        }
    }
    // Without sizes the default employee count is used. From here on `sizes` has at least one
    // entry and `employees` equals the first, which programs for a single company rely on.
    if (a.sizes.isEmpty())
        a.sizes << a.employees;
    a.employees = a.sizes.front();
    // Text after --runs that is not a number converts to 0, so this check catches it as well.
    if (std::any_of(a.sizes.begin(), a.sizes.end(), [](int n) { return n <= 0; }) || a.runs <= 0) {
        std::fprintf(stderr, "usage: %s [N ... | --quick] [--runs R] [--stage NAME]... [FOLDER]\n", argv[0]);
        a.ok = false;
    }
    return a;
}

int Cores()
{
    return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

// Printed before the measurements because a busy machine makes them hard to compare. Where
// /proc/loadavg cannot be read, value() supplies empty texts and the line is printed without load
// figures.
void PrintMachine()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    const QList<QByteArray> figures =
        load.open(QIODevice::ReadOnly) ? load.readAll().split(' ') : QList<QByteArray>();
    std::printf("machine: %s UTC, load %s %s %s, %d cores\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                figures.value(0).constData(), figures.value(1).constData(), figures.value(2).constData(), Cores());
    std::fflush(stdout);
}

// Linux reports the high-water mark of resident memory in kB, so "VmHWM: 204800 kB" gives 200.0.
// An unreadable status gives 0, which the shorter PrintStage takes as a sign to leave the peak
// out.
double PeakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Call it before the stage to be measured. If the reset cannot be written, PeakMemoryMb goes on
// reporting the peak of the whole process so far.
void ResetPeakMemory()
{
    // Memory an earlier stage freed but the allocator kept would count in this stage's peak.
    malloc_trim(0);
    // "5" resets the peak to the present size (Linux 4.0 and later).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool Made(const QTemporaryDir& folder)
{
    if (folder.isValid())
        return true;
    std::fprintf(stderr, "a temporary folder cannot be made: %s\n", qPrintable(folder.errorString()));
    return false;
}

// Builds the scaled demo data and then opens it. Without a folder argument the data goes to the
// temporary folder and disappears with this object; a folder the user named is kept.
bool Company::Open(const Arguments& arguments, const QString& connectionName)
{
    if (!Made(temporary_))
        return false;
    folder = arguments.folder.isEmpty() ? temporary_.filePath(QStringLiteral("data")) : arguments.folder;
    employees = arguments.employees;
    if (!BuildScaledDemo(folder, arguments.employees))
        return false;
    return OpenAt(payroll::DemoCompanyWriter::connectPath(folder, QStringLiteral("DEMO"), db::Kind::Dictionary),
                  folder + QStringLiteral("/program"), connectionName);
}

// With several sizes and a named folder, each size gets its own subfolder, such as "n500", so one
// company's data does not overwrite another's. The size is also part of the connection name, which
// keeps the companies' connections apart while all are open.
bool Company::OpenSize(const Arguments& arguments, int size)
{
    Arguments one = arguments;
    one.employees = size;
    if (arguments.sizes.size() > 1 && !arguments.folder.isEmpty())
        one.folder = arguments.folder + QStringLiteral("/n%1").arg(size);
    return Open(one, QStringLiteral("bench-%1").arg(size));
}

// Both settings hold for the whole process and not for this object: after several companies are
// opened, those of the last one are in force until Use is called on another.
void Company::Use() const
{
    // Archives go under the user-data root's drive folders: a private one, removed at the end.
    qputenv("XDG_DATA_HOME", userData_.path().toUtf8());
    paths::setProgramFolder(programFolder_);
}

bool Company::OpenAt(const QString& connectPath, const QString& programFolder, const QString& connectionName)
{
    if (!Made(temporary_) || !Made(userData_))
        return false;
    programFolder_ = programFolder;
    // Called before connecting, so that the program folder is already in place when the database
    // is opened.
    Use();
    conn_ = std::make_unique<db::Connection>(connectionName);
    if (!ConnectDemoAt(*conn_, connectPath))
        return false;
    // The year is fixed to 2022, as in the pay-history periods and the query for stored PDFs in
    // the stages; changing it here alone would leave those reading another year.
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    context.QueryName = QStringLiteral("ALL");
    context.WorkFolder = temporary_.filePath(QStringLiteral("work"));
    QDir().mkpath(context.WorkFolder);
    db::Query reg(*conn_);
    reg.setSql(QStringLiteral("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'"));
    if (!reg.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(reg.lastError()));
        return false;
    }
    context.CoReg = reg.value(0).toString();
    return true;
}

namespace {

bool ReadArguments(int argc, char** argv, Arguments& arguments)
{
    arguments = ParseArguments(argc, argv);
    if (arguments.ok)
        PrintMachine();
    return arguments.ok;
}

void PrintSize(int employees, int runs)
{
    std::printf("employees %d, runs %d (the fastest counts)\n", employees, runs);
}

}  // namespace

bool Start(int argc, char** argv, Arguments& arguments, Company& company)
{
    if (!ReadArguments(argc, argv, arguments) || !company.Open(arguments))
        return false;
    PrintSize(arguments.employees, arguments.runs);
    return true;
}

// All companies stay open together in `companies`, held by pointer so that references to them stay
// valid as the list grows. `prepare` may be empty; when given, it runs right after its company is
// opened, while that company's paths are in force. The first failure ends the start.
bool Start(int argc, char** argv, Arguments& arguments, Companies& companies, const std::function<bool(Company&)>& prepare)
{
    if (!ReadArguments(argc, argv, arguments))
        return false;
    for (const int size : arguments.sizes) {
        companies.push_back(std::make_unique<Company>());
        if (!companies.back()->OpenSize(arguments, size))
            return false;
        PrintSize(size, arguments.runs);
        if (prepare && !prepare(*companies.back()))
            return false;
    }
    std::fflush(stdout);
    return true;
}

// With several sizes a stage becomes, for example, "E-IR8A at 500", so that its lines can be told
// apart.
QByteArray SizedName(const char* name, const Company& company, const Companies& companies)
{
    return companies.size() > 1 ? QByteArray(name) + " at " + QByteArray::number(company.employees) : QByteArray(name);
}

// Each ratio is the later figure over the first company's: 2 s growing to 5 s prints 2.50. A first
// figure of 0 prints 0.00 instead of dividing by it.
void PrintRatios(const Company& first, std::initializer_list<Ratio> ratios)
{
    std::printf("    ratios to %d employees:", first.employees);
    const char* separator = " ";
    for (const Ratio& r : ratios) {
        std::printf("%s%s %.2f", separator, r.Name, r.First > 0 ? r.Later / r.First : 0.0);
        separator = ", ";
    }
    std::printf("\n");
    std::fflush(stdout);
}

GenerationResult Generate(Company& company)
{
    SilentRunFeedback feedback;
    return Generate(company, feedback);
}

// Covers the first to last period of the context. A failure is printed here but still returned, so
// the caller must check the result itself.
GenerationResult Generate(Company& company, RunFeedback& feedback)
{
    GenerationModules modules(company.conn(), company.context, feedback);
    GenerationOptions options;
    options.Period1 = company.context.FirstPeriod();
    options.Period2 = company.context.LastPeriod();
    options.Batch = QStringLiteral("O");
    options.RoundDown = true;
    GenerationResult result = RunGeneration(modules, options, feedback);
    if (!result.IsOk())
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(result.Message));
    return result;
}

// Serves as a plain read of the data, fetching each column of each row without the program's own
// work on it. Forward-only mode tells Qt it need not keep earlier rows. Returning the count gives
// the loop a result to check; -1 marks a failed statement.
qint64 ReadAll(db::Connection& conn, const QString& sql)
{
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    qint64 values = 0;
    while (q.next())
        for (int i = 0, n = q.record().count(); i < n; ++i)
            values += q.value(i).isValid() ? 1 : 0;
    return values;
}

// The floor is the least time the same data could take; a stage of 6 s over a floor of 2 s shows a
// ratio of 3.0.
void PrintStage(const char* name, const Timing& floor, const Timing& stage, double peakMb)
{
    std::printf("%-28s wall %9.3f s  cpu %9.3f s | floor wall %8.3f s  cpu %8.3f s | ratio wall %6.1f  cpu %6.1f "
                "| peak %7.1f MB\n",
                name, stage.wall, stage.cpu, floor.wall, floor.cpu, stage.wall / floor.wall, stage.cpu / floor.cpu,
                peakMb);
    std::fflush(stdout);
}

void PrintStage(const char* name, const Timing& stage, double peakMb)
{
    std::printf("%-28s wall %9.3f s  cpu %9.3f s", name, stage.wall, stage.cpu);
    if (peakMb > 0)
        std::printf(" | peak %7.1f MB", peakMb);
    std::printf("\n");
    std::fflush(stdout);
}

// Creates the message forms and starts a timer that presses Close on the run's list. A modal
// exec() blocks its caller but keeps handling events, so the timer still fires inside it and the
// run can go on.
RunWindows::RunWindows()
{
    EnsureFormMsg();
    EnsureFormInit();
    closer_.setInterval(100);
    QObject::connect(&closer_, &QTimer::timeout, [this] {
        // The list is closed just when it is the active modal window, not while a run is still
        // filling it or another dialog lies over it. `closed_` counts the lists dismissed this
        // way.
        if (FormInit && QApplication::activeModalWidget() == FormInit) {
            FormInit->bbtnClsClick();
            ++closed_;
        }
    });
    closer_.start();
}

RunWindows::~RunWindows()
{
    // Stopped first, so that no tick can reach the form once it has been freed.
    closer_.stop();
    FreeFormInit();
    FreeFormMsg();
}

// The ratio sets the run through windows against the silent one, so 1.00 would mean that the
// windows cost nothing.
void PrintThroughWindows(const char* name, const Timing& silent, const Timing& windows, double peakMb)
{
    std::printf("%-28s wall %9.3f s  cpu %9.3f s | silent wall %7.3f s  cpu %7.3f s | window/silent wall %5.2f  cpu %5.2f "
                "| peak %7.1f MB\n",
                name, windows.wall, windows.cpu, silent.wall, silent.cpu, windows.wall / silent.wall,
                windows.cpu / silent.cpu, peakMb);
    std::fflush(stdout);
}

SmtpSink::~SmtpSink()
{
    // Asks the process to end, gives it five seconds, then kills it. The final wait lets QProcess
    // collect the ended process before the member is destroyed.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

// Starts the Python sink and learns the port from its first output line. The lifetime is passed on
// to the script, and its error output goes straight to the bench's own.
bool SmtpSink::Start(int lifetimeSeconds)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(KOVRA_BENCH_PYTHON), {QStringLiteral(KOVRA_BENCH_SOURCE_DIR "/smtp_sink.py"),
                                               QStringLiteral("--lifetime"), QString::number(lifetimeSeconds)});
    QByteArray out;
    // The line may arrive in pieces, so output is gathered until a newline. The 15 seconds apply
    // to each wait and not to the whole start; a process that ends or stays silent leaves the loop
    // and fails the check below.
    while (process_.waitForReadyRead(15000)) {
        out += process_.readAllStandardOutput();
        if (out.contains('\n'))
            break;
    }
    if (!out.startsWith("LISTENING ")) {
        std::fprintf(stderr, "the SMTP sink did not start (python3 with python3-aiosmtpd)\n");
        return false;
    }
    // "LISTENING " is ten characters long, so from "LISTENING 2525" the text "2525" remains. Text
    // that is not a number converts to 0 and makes the start fail.
    port_ = out.mid(10).trimmed().toInt();
    return port_ > 0;
}

}  // namespace bench
