// The generation with the five income-tax files (IR8A, IR8S, Appendix 8A, Appendix 8B, supplementary)
// over the demo company scaled to N employees, in an SQLite file and on a PostgreSQL server of this
// machine (a throwaway cluster with the server's default settings, reached over its Unix socket),
// by turns; the fastest of each counts and the ratio server / file is printed (goal: at most 2).
// The server's CPU time is the benchmark's own process plus the server process (backend) that serves
// its connection, read from /proc/<backend pid>/stat; the server's other processes (checkpointer,
// WAL writer, autovacuum) are not counted.
//   bench_server_generation [N | --quick] [--runs R] [FOLDER]
// The file company is built under FOLDER/file and reused; the server's is built on each call and
// vacuumed, analysed and checkpointed before the runs, as the server itself does soon after a build.
#include "BenchStages.h"

#include "platform/db/Query.h"
#include "platform/db/ServerAddress.h"
#include "platform/paths/Paths.h"
#include "platform/ui/ConsoleUi.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

const QString ClusterScript = QStringLiteral(KOVRA_BENCH_SOURCE_DIR "/../tests/server/pg-cluster.sh");

// The throwaway cluster, stopped and removed when this goes.
class Cluster {
public:
    explicit Cluster(const QString& stateFile) : state_(stateFile) {}
    ~Cluster()
    {
        if (started_)
            QProcess::execute(ClusterScript, {QStringLiteral("stop"), state_});
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    // Starts it and hands its administrator to libpq's environment, as an administrator runs the
    // demo builder.
    bool Start()
    {
        started_ = QProcess::execute(ClusterScript, {QStringLiteral("start"), state_, QStringLiteral("defaults")}) == 0;
        QFile file(state_);
        if (!started_ || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "the PostgreSQL cluster did not start\n");
            return false;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QByteArray key = line.left(line.indexOf('='));
            const QByteArray value = line.mid(line.indexOf('=') + 1);
            if (key == "host")
                address_.host = QString::fromUtf8(value);
            else if (key == "port")
                address_.port = value.toInt();
            else if (key == "user")
                qputenv("PGUSER", value);
            else if (key == "password")
                qputenv("PGPASSWORD", value);
        }
        return true;
    }
    // The company list's address on the cluster.
    QString ListAddress() const
    {
        db::ServerAddress list = address_;
        list.database = QStringLiteral("kovra");
        return list.text();
    }

private:
    QString state_;
    bool started_ = false;
    db::ServerAddress address_;
};

// The server as it stands some minutes after the demo's bulk build, before the timed runs: the build's
// dead row versions vacuumed and the planner's statistics taken (autovacuum's work) and its pages
// written out (the checkpointer's), so that neither runs beside the generation on the benchmark's
// core. The server's settings stay as they are.
bool SettleServer(const QString& companyAddress)
{
    const std::optional<db::ServerAddress> address = db::parseServerAddress(companyAddress);
    if (!address)
        return false;
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-settle"));
        admin.setHostName(address->host);
        admin.setPort(address->port);
        admin.setDatabaseName(address->database);
        admin.setUserName(qEnvironmentVariable("PGUSER"));
        admin.setPassword(qEnvironmentVariable("PGPASSWORD"));
        QSqlQuery q(admin);
        ok = admin.open() && q.exec(QStringLiteral("VACUUM (ANALYZE)")) && q.exec(QStringLiteral("CHECKPOINT"));
        if (!ok)
            std::fprintf(stderr, "the server could not be settled: %s\n",
                         qPrintable((q.lastError().isValid() ? q.lastError() : admin.lastError()).text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-settle"));
    return ok;
}

bool BuildOnServer(const QString& listAddress, int employees, const QString& programFolder)
{
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.setStandardOutputFile(QProcess::nullDevice());
    demo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kovra-demo"),
               {QStringLiteral("--server"), listAddress, QStringLiteral("--employees"), QString::number(employees),
                QStringLiteral("--program-folder"), programFolder});
    if (!demo.waitForFinished(-1) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0) {
        std::fprintf(stderr, "kovra-demo --server failed\n");
        return false;
    }
    return true;
}

// CPU seconds of a process of this machine so far (user and system), from /proc/<pid>/stat.
double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold blanks, in parentheses: utime and stime are
    // the 14th and 15th fields of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ui::install(std::make_unique<ui::ConsoleService>());
    bench::Arguments arguments = bench::ParseArguments(argc, argv);
    if (!arguments.ok)
        return 1;
    bench::PrintMachine();
    QTemporaryDir temporary;
    const QString root = arguments.folder.isEmpty() ? temporary.path() : arguments.folder;

    bench::Company file;
    bench::Arguments inFile = arguments;
    inFile.folder = root + QStringLiteral("/file");
    if (!file.Open(inFile, QStringLiteral("bench-file")))
        return 1;

    Cluster cluster(temporary.filePath(QStringLiteral("cluster.state")));
    if (!cluster.Start())
        return 1;
    const QString serverProgram = temporary.filePath(QStringLiteral("server-program"));
    if (!BuildOnServer(cluster.ListAddress(), arguments.employees, serverProgram))
        return 1;
    const QString companyAddress = db::companyServerAddress(cluster.ListAddress(), QStringLiteral("DEMO"));
    if (!SettleServer(companyAddress))
        return 1;
    bench::Company server;
    server.folder = temporary.path();
    if (!server.OpenAt(companyAddress, serverProgram,
                       QStringLiteral("bench-server")))
        return 1;
    db::Query backend(server.conn());
    backend.setSql(QStringLiteral("SELECT pg_backend_pid() AS pid"));
    if (!backend.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(backend.lastError()));
        return 1;
    }
    const qint64 backendPid = backend.value(0).toLongLong();
    std::printf("employees %d, runs %d (the fastest counts); server backend pid %lld\n", arguments.employees,
                arguments.runs, backendPid);

    QTemporaryDir out;
    int filesInFile = 0;
    int filesOnServer = 0;
    bench::Timing inFileBest, onServerBest, serverProcessBest, backendBest;
    for (int i = 0; i < arguments.runs; ++i) {
        paths::setProgramFolder(file.folder + QStringLiteral("/program"));
        if (!bench::TimeRun([&] { return (filesInFile = bench::GenerateIncomeTaxFiles(file, out.path())) > 0; }, inFileBest))
            return 1;
        paths::setProgramFolder(serverProgram);
        const double backendBefore = ProcessCpuSeconds(backendPid);
        bench::Timing run;
        if (!bench::TimeRun([&] { return (filesOnServer = bench::GenerateIncomeTaxFiles(server, out.path())) > 0; }, run))
            return 1;
        const double backendCpu = ProcessCpuSeconds(backendPid) - backendBefore;
        // The turn of least wall time is kept whole, so its CPU parts add up.
        if (run.wall < onServerBest.wall) {
            serverProcessBest = run;
            backendBest.cpu = backendCpu;
            onServerBest = {run.wall, run.cpu + backendCpu};
        }
    }
    std::printf("generation and 5 files in the SQLite file: %d files, wall %.3f s, cpu %.3f s\n", filesInFile,
                inFileBest.wall, inFileBest.cpu);
    std::printf("generation and 5 files on the server:      %d files, wall %.3f s, cpu %.3f s (this process %.3f s, "
                "server backend %.3f s)\n",
                filesOnServer, onServerBest.wall, onServerBest.cpu, serverProcessBest.cpu, backendBest.cpu);
    const double wallRatio = onServerBest.wall / inFileBest.wall;
    const double cpuRatio = onServerBest.cpu / inFileBest.cpu;
    std::printf("server / file: wall %.2f, cpu %.2f (goal at most 2: %s)\n", wallRatio, cpuRatio,
                wallRatio <= 2 ? "met" : "missed");
    return 0;
}
