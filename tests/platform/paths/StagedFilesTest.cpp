#include "platform/paths/StagedFiles.h"
#include "support/ChildRun.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Everything in the folder, hidden names included, so a left-over temporary file shows.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file of the folder with its content, hidden ones included.
std::map<QString, QByteArray> folderContents(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : listing(folder))
        files[name] = read(QDir(folder).filePath(name));
    return files;
}

// The folder holds `files` (name and bytes) and nothing else.
void layDown(const QString& folder, const std::map<QString, QByteArray>& files)
{
    for (const QString& name : listing(folder))
        QFile::remove(QDir(folder).filePath(name));
    for (const auto& [name, content] : files)
        write(QDir(folder).filePath(name), content);
}

// The files of a set in the folder with their content; the lock files of a killed run go with the
// next run that finds the folder free.
std::map<std::string, std::string> setFiles(const QString& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& [name, content] : folderContents(folder))
        if (!name.startsWith(".kovra-iras-"))
            files[name.toStdString()] = content.toStdString();
    return files;
}

// Runs `work` in a child process and waits for it. The child ends with _exit, as a kill ends it:
// no destructor runs and nothing is cleaned up.
int inChild(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The hidden files that a run left in `folder` for the file `name`, of `kind` ("part", "old" or "journal").
QStringList leftFor(const QString& folder, const QString& name, const char* kind)
{
    const QRegularExpression pattern(QStringLiteral("^\\.%1\\.[0-9a-z]+\\.%2$")
                                         .arg(QRegularExpression::escape(name), QLatin1String(kind)));
    QStringList paths;
    for (const QString& hidden : listing(folder).filter(pattern))
        paths << QDir(folder).filePath(hidden);
    return paths;
}

// A test's wait for a folder, given back when the test ends.
struct ShortBusyTimeout {
    explicit ShortBusyTimeout(int milliseconds) { paths::StagedFiles::setBusyTimeoutForTests(milliseconds); }
    ~ShortBusyTimeout() { paths::StagedFiles::setBusyTimeoutForTests(-1); }
};

// A run in a child process that begins the set of `files` (final path and bytes, staged in this order)
// and of `retired` (paths its set holds no file under), writes it, has `armKill` set the test hook that
// kills it, and publishes. True when it was killed.
bool killedInPublish(const std::vector<std::pair<QString, QByteArray>>& files, const std::function<void()>& armKill,
                     const QStringList& retired = {})
{
    return testing_support::KilledInChild([&] {
        QStringList names = retired;
        for (const auto& file : files)
            names << file.first;
        paths::StagedFiles killed;
        if (!killed.begin(names))
            ::_exit(2);
        for (const auto& [path, content] : files)
            write(killed.stage(path), content);
        for (const QString& path : retired)
            killed.retire(path);
        armKill();
        (void)killed.publish();
    });
}

// Such a run killed just before rename `killedBefore` of its publish.
bool killedPublishing(const std::vector<std::pair<QString, QByteArray>>& files, int killedBefore,
                      const QStringList& retired = {})
{
    return killedInPublish(
        files,
        [killedBefore] {
            paths::StagedFiles::setRenameHookForTests([killedBefore](int step) {
                if (step == killedBefore)
                    testing_support::KillThisProcess();
            });
        },
        retired);
}

class StagedFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A run's set: a new IR8A and IR8S, and no App8A.
    void stageMine(paths::StagedFiles& mine)
    {
        ASSERT_TRUE(mine.begin({at("IR8A.txt"), at("IR8S.txt"), at("App8A.txt")}));
        write(mine.stage(at("IR8A.txt")), "my IR8A");
        write(mine.stage(at("IR8S.txt")), "my IR8S");
        mine.retire(at("App8A.txt"));
    }
};

TEST_F(StagedFilesTest, PublishedFilesReplaceThePreviousSetAndNothingElseRemains)
{
    write(at("IR8A.txt"), "old IR8A");
    paths::StagedFiles files;
    const QString ir8a = files.stage(at("IR8A.txt"));
    const QString ir8s = files.stage(at("IR8S.txt"));
    EXPECT_EQ(files.stage(at("IR8A.txt")), ir8a);
    EXPECT_NE(ir8a, at("IR8A.txt"));
    EXPECT_TRUE(ir8a.startsWith(dir.path() + "/."));
    write(ir8a, "new IR8A");
    write(ir8s, "new IR8S");
    // Until the set is published, the folder shows the previous file only.
    EXPECT_EQ(read(at("IR8A.txt")), "old IR8A");
    EXPECT_FALSE(QFile::exists(at("IR8S.txt")));

    QString error;
    ASSERT_TRUE(files.publish(&error)) << error.toStdString();
    EXPECT_EQ(read(at("IR8A.txt")), "new IR8A");
    EXPECT_EQ(read(at("IR8S.txt")), "new IR8S");
    EXPECT_EQ(listing(dir.path()), (QStringList{"IR8A.txt", "IR8S.txt"}));
}

TEST_F(StagedFilesTest, ASetNotPublishedLeavesTheFinalNamesAsTheyWere)
{
    write(at("App8A.txt"), "previous");
    {
        paths::StagedFiles files;
        write(files.stage(at("App8A.txt")), "half");
        write(files.stage(at("App8B.txt")), "half");
    }
    EXPECT_EQ(listing(dir.path()), QStringList{"App8A.txt"});
    EXPECT_EQ(read(at("App8A.txt")), "previous");

    paths::StagedFiles discarded;
    write(discarded.stage(at("App8A.txt")), "half");
    discarded.discard();
    EXPECT_EQ(listing(dir.path()), QStringList{"App8A.txt"});
    EXPECT_TRUE(discarded.publish()); // an empty set publishes nothing
    EXPECT_EQ(read(at("App8A.txt")), "previous");
}

TEST_F(StagedFilesTest, AStagedFileThatWasNotWrittenLeavesItsFinalPathAlone)
{
    write(at("IR8S.txt"), "kept");
    paths::StagedFiles files;
    write(files.stage(at("IR8A.txt")), "written");
    (void)files.stage(at("IR8S.txt"));
    ASSERT_TRUE(files.publish());
    EXPECT_EQ(read(at("IR8A.txt")), "written");
    EXPECT_EQ(read(at("IR8S.txt")), "kept");
}

TEST_F(StagedFilesTest, AMoveThatFailsPutsThePreviousSetBack)
{
    write(at("a.zip"), "old zip");
    // A folder under the second final name: the file cannot be moved over it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("manifest.csv/x"));
    paths::StagedFiles files;
    write(files.stage(at("a.zip")), "new zip");
    write(files.stage(at("manifest.csv")), "new manifest");
    QString error;
    EXPECT_FALSE(files.publish(&error));
    EXPECT_TRUE(error.contains("manifest.csv")) << error.toStdString();
    EXPECT_EQ(read(at("a.zip")), "old zip");
    EXPECT_EQ(listing(dir.path()), (QStringList{"a.zip", "manifest.csv"}));
}

TEST_F(StagedFilesTest, AProcessKilledBeforePublishingLeavesNoFileUnderAFinalName)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        paths::StagedFiles files;
        QFile first(files.stage(at("IR8A.txt")));
        if (!first.open(QIODevice::WriteOnly) || first.write("complete") != 8)
            ::_exit(2);
        first.close();
        QFile second(files.stage(at("IR8S.txt")));
        if (!second.open(QIODevice::WriteOnly) || second.write("half") != 4)
            ::_exit(2);
        second.flush();
        ::_exit(0); // as a kill: no destructor, no clean-up
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(QFile::exists(at("IR8A.txt")));
    EXPECT_FALSE(QFile::exists(at("IR8S.txt")));
    for (const QString& name : listing(dir.path()))
        EXPECT_TRUE(name.startsWith('.')) << name.toStdString();
}

TEST_F(StagedFilesTest, AKillBetweenTwoRenamesLeavesOneWholeSetAfterTheNextRunBegins)
{
    const std::map<QString, QByteArray> previous{{"A.txt", "old A"}, {"B.txt", "old B"}, {"C.txt", "old C"}};
    const std::map<QString, QByteArray> next{{"A.txt", "new A"}, {"B.txt", "new B"}, {"D.txt", "new D"}};
    const QStringList names{at("A.txt"), at("B.txt"), at("C.txt"), at("D.txt")};
    // The publish sets A, B and C aside (renames 1 to 3), then puts A, B and D in place (4 to 6). Until
    // a new file stands under its name the previous set comes back; from then on the new one is completed.
    const struct {
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {{1, &previous}, {2, &previous}, {3, &previous}, {4, &previous}, {5, &next}, {6, &next}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedBefore);
        layDown(dir.path(), previous);
        const int exit = inChild([&] {
            paths::StagedFiles files;
            if (!files.begin(names))
                ::_exit(2);
            for (const auto& [name, content] : next) {
                QFile file(files.stage(dir.filePath(name)));
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                    ::_exit(2);
            }
            files.retire(at("C.txt"));
            paths::StagedFiles::setRenameHookForTests([&](int step) {
                if (step == c.killedBefore)
                    ::_exit(0);
            });
            (void)files.publish();
            ::_exit(3);
        });
        ASSERT_EQ(exit, 0);
        EXPECT_NE(folderContents(dir.path()), previous);
        {
            paths::StagedFiles nextRun;
            QString error;
            ASSERT_TRUE(nextRun.begin(names, {}, &error)) << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), *c.whole) << listing(dir.path()).join(' ').toStdString();
    }
}

// A set killed once its first new file stood in place, and then one new file removed: its temporary
// file or the file under its final name. The killed set cannot be completed, and every earlier file is
// still set aside, so the next run puts the earlier set back whole: each earlier file over its new one,
// and the new file where the earlier set had none removed. With every new file there and an earlier
// one set aside gone instead, the killed set is completed whole.
TEST_F(StagedFilesTest, AKilledSetMissingANewFileComesBackAsTheEarlierSetWhole)
{
    const std::map<QString, QByteArray> earlier{{"A.txt", "earlier A"}, {"B.txt", "earlier B"}, {"C.txt", "earlier C"}};
    const std::map<QString, QByteArray> killedSet{{"A.txt", "killed A"}, {"B.txt", "killed B"}, {"D.txt", "killed D"}};
    const std::vector<std::pair<QString, QByteArray>> staged{
        {at("D.txt"), "killed D"}, {at("A.txt"), "killed A"}, {at("B.txt"), "killed B"}};
    // The publish sets A, B and C aside (renames 1 to 3), then puts D, A and B in place (4 to 6).
    enum class Removed { Temporary, FromItsName, SetAside };
    const struct {
        int killedBefore;
        const char* name;
        Removed removed;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {
        {5, "B.txt", Removed::Temporary, &earlier},   {6, "B.txt", Removed::Temporary, &earlier},
        {6, "A.txt", Removed::FromItsName, &earlier}, {6, "D.txt", Removed::FromItsName, &earlier},
        {6, "A.txt", Removed::SetAside, &killedSet},
    };
    for (const auto& c : cases) {
        const char* const how[] = {"its temporary file", "from its name", "its set-aside file"};
        SCOPED_TRACE(QStringLiteral("killed before %1, %2 removed: %3")
                         .arg(c.killedBefore)
                         .arg(QLatin1String(c.name), QLatin1String(how[int(c.removed)]))
                         .toStdString());
        layDown(dir.path(), earlier);
        ASSERT_TRUE(killedPublishing(staged, c.killedBefore, {at("C.txt")}));
        const QStringList removed = c.removed == Removed::FromItsName ? QStringList{at(c.name)}
                                    : leftFor(dir.path(), c.name, c.removed == Removed::Temporary ? "part" : "old");
        ASSERT_EQ(removed.size(), 1) << listing(dir.path()).join(' ').toStdString();
        ASSERT_TRUE(QFile::remove(removed.front()));
        {
            paths::StagedFiles next;
            QString error;
            ASSERT_TRUE(next.begin({at("A.txt"), at("B.txt"), at("C.txt"), at("D.txt")}, {}, &error))
                << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), *c.whole) << listing(dir.path()).join(' ').toStdString();
    }
}

// The run that puts the earlier set back is killed too, between two of its renames: the run after it
// still finds the killed set incomplete and puts the earlier set back whole, rather than complete the
// killed set over the earlier files already back.
TEST_F(StagedFilesTest, ARunKilledWhilePuttingTheEarlierSetBackLeavesItToBePutBackWhole)
{
    const std::map<QString, QByteArray> earlier{{"A.txt", "earlier A"}, {"B.txt", "earlier B"}, {"C.txt", "earlier C"}};
    const QStringList names{at("A.txt"), at("B.txt"), at("C.txt")};
    layDown(dir.path(), earlier);
    // Killed once A and B stood in place (renames 1 to 3 set the earlier files aside), then A removed.
    ASSERT_TRUE(killedPublishing({{at("A.txt"), "killed A"}, {at("B.txt"), "killed B"}, {at("C.txt"), "killed C"}}, 6));
    ASSERT_TRUE(QFile::remove(at("A.txt")));
    ASSERT_TRUE(testing_support::KilledInChild([&] {
        paths::StagedFiles::setRenameHookForTests([](int step) {
            if (step == 2)
                testing_support::KillThisProcess();
        });
        paths::StagedFiles putting;
        (void)putting.begin(names);
    }));
    {
        paths::StagedFiles next;
        QString error;
        ASSERT_TRUE(next.begin(names, {}, &error)) << error.toStdString();
    }
    EXPECT_EQ(folderContents(dir.path()), earlier) << listing(dir.path()).join(' ').toStdString();
}

// Files of both sets removed by hand after the kill: a new file and an earlier file set aside. No
// set can come back whole: the earlier files left come back, a new file in place whose earlier copy is
// gone stays rather than leave its name empty, and the run stops naming it rather than go on beside a
// folder that mixes two sets; the run after it goes on. Where both files gone are of one name, the
// earlier set comes back without that name and the run goes on.
TEST_F(StagedFilesTest, AKilledSetMissingANewFileAndAnEarlierOneKeepsTheLastFileOfEachName)
{
    const std::map<QString, QByteArray> earlier{{"A.txt", "earlier A"}, {"B.txt", "earlier B"}, {"C.txt", "earlier C"}};
    // Killed once D and A stood in place (before rename 6), then B's temporary file removed and the
    // earlier file set aside for `setAside`.
    const struct {
        const char* setAside;
        std::map<QString, QByteArray> left;
        bool begins;
    } cases[] = {
        {"A.txt", {{"A.txt", "killed A"}, {"B.txt", "earlier B"}, {"C.txt", "earlier C"}}, false},
        {"B.txt", {{"A.txt", "earlier A"}, {"C.txt", "earlier C"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setAside);
        layDown(dir.path(), earlier);
        ASSERT_TRUE(killedPublishing({{at("D.txt"), "killed D"}, {at("A.txt"), "killed A"}, {at("B.txt"), "killed B"}},
                                     6, {at("C.txt")}));
        const QStringList removed = leftFor(dir.path(), "B.txt", "part") + leftFor(dir.path(), c.setAside, "old");
        ASSERT_EQ(removed.size(), 2) << listing(dir.path()).join(' ').toStdString();
        for (const QString& path : removed)
            ASSERT_TRUE(QFile::remove(path));
        const QStringList names{at("A.txt"), at("B.txt"), at("C.txt"), at("D.txt")};
        QString error;
        {
            paths::StagedFiles next;
            EXPECT_EQ(next.begin(names, {}, &error), c.begins) << error.toStdString();
        }
        if (!c.begins) {
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(at(c.setAside)))) << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), c.left) << listing(dir.path()).join(' ').toStdString();
        {
            paths::StagedFiles after;
            ASSERT_TRUE(after.begin(names, {}, &error)) << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), c.left) << listing(dir.path()).join(' ').toStdString();
    }
}

// The income-tax dialog's five files, whole, then a run of the same names (or of all but App8B, which
// its set retires) killed between two renames of its publish: it sets the earlier files aside, then
// puts its own in place, in the order of the names. Then hidden files of it are removed, or a file is
// put under one of its names. The next run leaves one whole set: the killed one where every new file
// of it is there and one provably stands in place (its journal there, a set-aside copy of a later
// name), or where the earlier set cannot come back whole; else the earlier one. Without its journal it
// never passed its point of no return (it leaves no witness), so it comes back as the earlier set,
// under the names where it had put new files too. Where neither
// set can be whole, the name whose earlier file is lost gets the killed run's complete file, and the
// run stops naming it; the run after it goes on. Where a file was put under a name, nothing changes
// and every run stops naming it until it is moved away. A run that finishes a set, killed at one of its
// own renames, leaves it for the next run to finish the same way.
TEST_F(StagedFilesTest, AKilledSetComesBackAsOneWholeSetWhateverHiddenFileOfItWasRemoved)
{
    const QStringList kinds{"IR8A", "IR8S", "App8A", "App8B", "SUPP"};
    QStringList names;
    std::map<QString, QByteArray> earlier;
    for (const QString& kind : kinds) {
        names << at(qPrintable(kind + ".txt"));
        earlier[kind + ".txt"] = "earlier " + kind.toUtf8();
    }
    enum class Touch { Journal, SetAside, Temporary, PutByHand };
    enum class End { Earlier, Killed, KeptKilled, Stuck };
    // The journal and every temporary file (but App8B's, which a set that retires it has none of).
    std::vector<std::pair<Touch, const char*>> allButTheCopies{{Touch::Journal, "IR8A"}};
    for (const char* kind : {"IR8A", "IR8S", "App8A", "SUPP"})
        allButTheCopies.emplace_back(Touch::Temporary, kind);
    const std::vector<std::pair<Touch, const char*>> allButTheCopiesOfARetiringSet = allButTheCopies;
    allButTheCopies.emplace_back(Touch::Temporary, "App8B");
    const struct {
        int killedBefore;
        bool retiresApp8B;
        std::vector<std::pair<Touch, const char*>> touched;
        End end;
        const char* named; // the name the words give, and the killed file kept there
        int finisherKilledBefore;
    } cases[] = {
        {7, false, {{Touch::Journal, "IR8A"}}, End::Earlier, nullptr, 0},
        {9, false, {{Touch::Journal, "IR8A"}}, End::Earlier, nullptr, 0},
        {7, false, {{Touch::Journal, "IR8A"}}, End::Earlier, nullptr, 2},
        {7, false, {{Touch::Journal, "IR8A"}}, End::Earlier, nullptr, 3},
        {7, true, {{Touch::Journal, "IR8A"}}, End::Earlier, nullptr, 0},
        {7, false, {{Touch::SetAside, "IR8A"}}, End::Killed, nullptr, 0},
        {7, true, {{Touch::SetAside, "IR8A"}}, End::Killed, nullptr, 0},
        {6, false, {{Touch::SetAside, "IR8S"}}, End::Killed, nullptr, 0},
        {6, false, {{Touch::SetAside, "IR8S"}}, End::Killed, nullptr, 2},
        {4, false, {{Touch::SetAside, "IR8S"}}, End::Killed, nullptr, 2},
        {6, false, {{Touch::SetAside, "IR8S"}, {Touch::Temporary, "App8A"}}, End::KeptKilled, "IR8S", 0},
        {6, false, {{Touch::PutByHand, "IR8A"}}, End::Stuck, "IR8A", 0},
        // Killed before it placed a file, then its journal and every temporary file tidied away: only
        // set-aside copies are left, and they come back.
        {3, false, allButTheCopies, End::Earlier, nullptr, 0},
        {6, false, allButTheCopies, End::Earlier, nullptr, 0},
        {6, true, allButTheCopiesOfARetiringSet, End::Earlier, nullptr, 0},
    };
    for (const auto& c : cases) {
        const char* const touches[] = {"journal removed", "set-aside copy removed", "temporary removed", "file put by hand"};
        QStringList how;
        for (const auto& [touch, kind] : c.touched)
            how << QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(touches[int(touch)]));
        SCOPED_TRACE(QStringLiteral("killed before %1%2, %3, finisher killed before %4")
                         .arg(c.killedBefore)
                         .arg(c.retiresApp8B ? ", App8B retired" : "", how.join(", "))
                         .arg(c.finisherKilledBefore)
                         .toStdString());
        layDown(dir.path(), earlier);
        std::vector<std::pair<QString, QByteArray>> staged;
        std::map<QString, QByteArray> killed;
        for (const QString& kind : kinds) {
            if (c.retiresApp8B && kind == "App8B")
                continue;
            staged.emplace_back(at(qPrintable(kind + ".txt")), "killed " + kind.toUtf8());
            killed[kind + ".txt"] = "killed " + kind.toUtf8();
        }
        ASSERT_TRUE(killedPublishing(staged, c.killedBefore, c.retiresApp8B ? QStringList{at("App8B.txt")} : QStringList{}));
        for (const auto& [touch, kind] : c.touched) {
            const QString name = QLatin1String(kind) + ".txt";
            if (touch == Touch::PutByHand) {
                write(at(qPrintable(name)), "by hand");
                continue;
            }
            const char* const hidden[] = {"journal", "old", "part"};
            const QStringList removed = leftFor(dir.path(), name, hidden[int(touch)]);
            ASSERT_EQ(removed.size(), 1) << listing(dir.path()).join(' ').toStdString();
            ASSERT_TRUE(QFile::remove(removed.front()));
        }
        if (c.finisherKilledBefore > 0) {
            ASSERT_TRUE(testing_support::KilledInChild([&] {
                paths::StagedFiles::setRenameHookForTests([&](int step) {
                    if (step == c.finisherKilledBefore)
                        testing_support::KillThisProcess();
                });
                paths::StagedFiles finishing;
                (void)finishing.begin(names);
            }));
        }
        const std::map<std::string, std::string> left = setFiles(dir.path());
        QString error;
        bool begun = false;
        {
            paths::StagedFiles next;
            begun = next.begin(names, {}, &error);
        }
        const QString named = c.named ? QDir::toNativeSeparators(at(c.named) + ".txt") : QString();
        EXPECT_EQ(begun, c.named == nullptr) << error.toStdString();
        if (c.named) {
            EXPECT_TRUE(error.contains(named)) << error.toStdString();
        }
        std::map<QString, QByteArray> expected = c.end == End::Killed ? killed : earlier;
        if (c.end == End::KeptKilled)
            expected[QLatin1String(c.named) + ".txt"] = "killed " + QByteArray(c.named);
        if (c.end == End::Stuck) {
            EXPECT_EQ(setFiles(dir.path()), left) << listing(dir.path()).join(' ').toStdString();
            {
                paths::StagedFiles again;
                EXPECT_FALSE(again.begin(names, {}, &error));
            }
            ASSERT_TRUE(QFile::rename(at(c.named) + ".txt", dir.filePath("moved away")));
            expected["moved away"] = "by hand";
        } else {
            EXPECT_EQ(folderContents(dir.path()), expected) << listing(dir.path()).join(' ').toStdString();
        }
        {
            paths::StagedFiles after;
            EXPECT_TRUE(after.begin(names, {}, &error)) << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), expected) << listing(dir.path()).join(' ').toStdString();
    }
}

// A whole run, then the same names again killed once the earlier IR8A and IR8S were set aside, and
// the killed run's journal removed by hand, or its temporary files too (a tidy-up that keeps the
// set-aside copies). A set-aside file whose name holds no file is the last copy of an earlier file, so
// the next run puts it back: under other names that its pattern or ending matches (the dialog's names
// of another minute), whether it puts its own set in place or stops before, and under the same names,
// stopped before it puts its set in place.
TEST_F(StagedFilesTest, AnEarlierFileSetAsideByARunWhoseJournalIsGoneComesBackUnderItsName)
{
    const std::map<QString, QByteArray> earlier{
        {"App8A_1405.txt", "earlier 8A"}, {"IR8A_1405.txt", "earlier IR8A"}, {"IR8S_1405.txt", "earlier IR8S"}};
    const std::vector<std::pair<QString, QByteArray>> killedSet{{at("IR8A_1405.txt"), "killed IR8A"},
                                                                {at("IR8S_1405.txt"), "killed IR8S"},
                                                                {at("App8A_1405.txt"), "killed 8A"}};
    const QRegularExpression otherMinutes("(IR8A|IR8S|App8A)_[0-9]{4}\\.txt");
    enum class Others { Pattern, Ending };
    const struct {
        const char* minute;
        Others others;
        bool publishes;
        bool temporariesRemoved;
    } runs[] = {{"1406", Others::Pattern, true, false},  {"1406", Others::Pattern, false, false},
                {"1406", Others::Ending, true, false},   {"1405", Others::Pattern, false, false},
                {"1406", Others::Pattern, true, true},   {"1406", Others::Pattern, false, true},
                {"1405", Others::Pattern, false, true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(QStringLiteral("names of %1 by %2, %3%4")
                         .arg(QLatin1String(r.minute), r.others == Others::Pattern ? "pattern" : "ending",
                              r.publishes ? "put in place" : "stopped",
                              r.temporariesRemoved ? ", temporary files removed" : "")
                         .toStdString());
        layDown(dir.path(), earlier);
        // Renames 1 and 2 set IR8A and IR8S aside.
        ASSERT_TRUE(killedPublishing(killedSet, 3));
        QStringList tidied = leftFor(dir.path(), "IR8A_1405.txt", "journal");
        ASSERT_EQ(tidied.size(), 1) << listing(dir.path()).join(' ').toStdString();
        if (r.temporariesRemoved) {
            for (const char* name : {"IR8A_1405.txt", "IR8S_1405.txt", "App8A_1405.txt"})
                tidied << leftFor(dir.path(), name, "part");
            ASSERT_EQ(tidied.size(), 4) << listing(dir.path()).join(' ').toStdString();
        }
        for (const QString& hidden : tidied)
            ASSERT_TRUE(QFile::remove(hidden));
        ASSERT_FALSE(QFile::exists(at("IR8A_1405.txt")));

        std::map<QString, QByteArray> expected = earlier;
        {
            QStringList names;
            for (const QString kind : {"IR8A", "IR8S", "App8A"})
                names << dir.filePath(QStringLiteral("%1_%2.txt").arg(kind, QLatin1String(r.minute)));
            paths::StagedFiles next;
            QString error;
            ASSERT_TRUE(r.others == Others::Pattern ? next.beginAlsoMatching(names, {otherMinutes}, &error)
                                                    : next.begin(names, {".txt"}, &error))
                << error.toStdString();
            if (r.publishes) {
                for (const QString& name : names) {
                    write(next.stage(name), "next");
                    expected[QFileInfo(name).fileName()] = "next";
                }
                ASSERT_TRUE(next.publish(&error)) << error.toStdString();
            }
        }
        EXPECT_EQ(folderContents(dir.path()), expected) << listing(dir.path()).join(' ').toStdString();
    }
}

// Set-aside files of runs whose journals are gone, judged by set. The killed run had put every new
// file in place, as its witness shows: what it set aside goes and IR8S, emptied by hand since, stays
// empty rather than get its earlier file back beside the killed IR8A. Two runs that left no witness
// never finished: of two files set aside under one name by them the one written last comes back,
// whatever its token. A run whose witness stands had finished: its set-aside copy is cleared. The
// killed set is finished whole, also its copy of a name that this run does not write: the set holds
// names of this run, and is decided once, with its witness.
TEST_F(StagedFilesTest, LeftOverSetAsideFilesComeBackOrGoWithTheirWholeSet)
{
    const QString killed = "0123456789kil";
    const QString early = "0123456789abc";
    const QString late = "0123456789xyz";
    const QString finished = "0123456789def";
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        QString name;
        QByteArray content;
        int hoursOld;
    } laid[] = {
        {"IR8A.txt", "killed IR8A", 0},
        {".IR8A.txt." + killed + ".old", "earlier IR8A", 2},
        {".IR8A.txt." + killed + ".placed", "", 0},
        {".IR8S.txt." + killed + ".old", "earlier IR8S", 2},
        {".OTHER.txt." + killed + ".old", "other", 2},
        {".App8A.txt." + early + ".old", "last 8A", 1},
        {".App8A.txt." + early + ".part", "early 8A", 0},
        {".App8A.txt." + late + ".old", "first 8A", 2},
        {".App8B.txt." + early + ".old", "first 8B", 2},
        {".App8B.txt." + late + ".old", "last 8B", 1},
        {".App8B.txt." + late + ".part", "late 8B", 0},
        {"SUPP.txt", "finished SUPP", 0},
        {".SUPP.txt." + finished + ".old", "earlier SUPP", 2},
        {".SUPP.txt." + finished + ".placed", "", 0},
    };
    for (const auto& file : laid) {
        const QString path = dir.filePath(file.name);
        write(path, file.content);
        QFile aged(path);
        ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(aged.setFileTime(now.addSecs(-3600 * file.hoursOld), QFileDevice::FileModificationTime));
    }
    {
        paths::StagedFiles run;
        QString error;
        ASSERT_TRUE(run.begin({at("IR8A.txt"), at("IR8S.txt"), at("App8A.txt"), at("App8B.txt"), at("SUPP.txt")},
                              {}, &error))
            << error.toStdString();
    }
    const std::map<QString, QByteArray> expected{{"App8A.txt", "last 8A"},
                                                 {"App8B.txt", "last 8B"},
                                                 {"IR8A.txt", "killed IR8A"},
                                                 {"SUPP.txt", "finished SUPP"}};
    EXPECT_EQ(folderContents(dir.path()), expected) << listing(dir.path()).join(' ').toStdString();
}

TEST_F(StagedFilesTest, ARunLeavesTheTemporaryFilesOfARunningProcessAndClearsAKilledOnes)
{
    const QStringList names{at("IR8A.txt"), at("IR8S.txt")};
    write(at("IR8A.txt"), "previous");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        paths::StagedFiles files;
        if (!files.begin(names))
            ::_exit(2);
        write(files.stage(at("IR8A.txt")), "half");
        write(files.stage(at("IR8S.txt")), "half");
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    const auto temporaries = [&] {
        QStringList hidden = listing(dir.path()).filter(QRegularExpression("^\\..*\\.part$"));
        return hidden.size();
    };
    ASSERT_EQ(temporaries(), 2);

    {
        paths::StagedFiles files;
        ASSERT_TRUE(files.begin(names));
        write(files.stage(at("IR8A.txt")), "mine");
        ASSERT_TRUE(files.publish());
    }
    EXPECT_EQ(read(at("IR8A.txt")), "mine");
    EXPECT_EQ(temporaries(), 2) << listing(dir.path()).join(' ').toStdString();

    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    {
        paths::StagedFiles files;
        ASSERT_TRUE(files.begin(names));
    }
    EXPECT_EQ(listing(dir.path()), QStringList{"IR8A.txt"});
    EXPECT_EQ(read(at("IR8A.txt")), "mine");
}

TEST_F(StagedFilesTest, TheNextRunRemovesOnlyTheTemporaryFilesOfItsOwnNames)
{
    // A killed archive left its hidden zip under the name of its own day, and the zip library's
    // temporary file beside it; another program's set left a temporary of a name not ours.
    const QString token = "0123456789abc";
    const struct {
        QString name;
        bool removed;
    } files[] = {
        {".ARCHIVE_20230101.zip." + token + ".part", true},
        {".ARCHIVE_20230101.zip." + token + ".part.Xy12Zq", true},
        {".MANIFEST.csv." + token + ".part", true},
        {".OTHER.txt." + token + ".part", false},
        {".ARCHIVE_20230101.zip.notatoken.part", false},
        {"ARCHIVE_20221231.zip", false},
    };
    for (const auto& f : files)
        write(dir.filePath(f.name), "bytes");
    {
        paths::StagedFiles run;
        ASSERT_TRUE(run.begin({at("ARCHIVE_20230102.zip"), at("MANIFEST.csv")}, {".zip"}));
    }
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(dir.filePath(f.name)), !f.removed) << f.name.toStdString();
}

TEST_F(StagedFilesTest, PatternsOfOtherRunsNamesClearOnlyNamesTheyMatchWhole)
{
    const QString token = "0123456789abc";
    const struct {
        QString name;
        bool removed;
    } files[] = {
        {".A_1405.txt." + token + ".part", true},
        {".A_1405.txt." + token + ".part.Xy12Zq", true},
        {".XA_1405.txt." + token + ".part", false},
        {".A_1405.txt.bak." + token + ".part", false},
        {".A_14051.txt." + token + ".part", false},
        {"A_1405.txt", false},
    };
    for (const auto& f : files)
        write(dir.filePath(f.name), "bytes");
    {
        paths::StagedFiles run;
        ASSERT_TRUE(run.beginAlsoMatching({at("A_1406.txt")}, {QRegularExpression("A_[0-9]{4}\\.txt")}));
    }
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(dir.filePath(f.name)), !f.removed) << f.name.toStdString();
}

// A set that mixes a name of another kind of run with names of this kind, killed between two renames.
// A run that may finish only some of its names leaves it, with every file it set aside, as it is; a
// run that may finish them all, or that is about to replace one of its files, carries it out whole.
TEST_F(StagedFilesTest, AKilledSetWithANameOfAnotherKindIsFinishedWholeOrLeftWhole)
{
    const QRegularExpression otherMinutes("[AB]_[0-9]{4}\\.txt");
    const std::map<QString, QByteArray> previous{{"A_1405.txt", "old A"}, {"B_1405.txt", "old B"}, {"X.txt", "old X"}};
    const std::map<QString, QByteArray> next{{"A_1405.txt", "new A"}, {"B_1405.txt", "new B"}, {"X.txt", "new X"}};
    // The publish sets the three previous files aside (renames 1 to 3), then puts the new ones in place.
    const struct {
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } kills[] = {{2, &previous}, {4, &previous}, {5, &next}};
    // The runs that carry the set out: all of its names, or one of them among its own.
    const QStringList finishers[] = {{"X.txt", "A_1407.txt"}, {"B_1405.txt", "A_1407.txt"}};
    for (const auto& c : kills) {
        for (const QStringList& finisher : finishers) {
            SCOPED_TRACE(QStringLiteral("killed before %1, then %2").arg(c.killedBefore).arg(finisher.join(' ')).toStdString());
            layDown(dir.path(), previous);
            const int exit = inChild([&] {
                paths::StagedFiles files;
                for (const auto& [name, content] : next) {
                    QFile file(files.stage(dir.filePath(name)));
                    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                        ::_exit(2);
                }
                paths::StagedFiles::setRenameHookForTests([&](int step) {
                    if (step == c.killedBefore)
                        ::_exit(0);
                });
                (void)files.publish();
                ::_exit(3);
            });
            ASSERT_EQ(exit, 0);
            const std::map<std::string, std::string> killed = setFiles(dir.path());
            {
                paths::StagedFiles otherMinute;
                QString error;
                ASSERT_TRUE(otherMinute.beginAlsoMatching({at("A_1406.txt"), at("B_1406.txt")}, {otherMinutes}, &error))
                    << error.toStdString();
            }
            EXPECT_EQ(setFiles(dir.path()), killed);
            {
                QStringList names;
                for (const QString& name : finisher)
                    names << dir.filePath(name);
                paths::StagedFiles finishing;
                QString error;
                ASSERT_TRUE(finishing.beginAlsoMatching(names, {otherMinutes}, &error)) << error.toStdString();
            }
            EXPECT_EQ(folderContents(dir.path()), *c.whole) << listing(dir.path()).join(' ').toStdString();
        }
    }
}

// A killed set that reaches into a second folder, where another run is under way: a run that is about
// to replace one of its files neither finishes it nor clears what it set aside, and says why.
TEST_F(StagedFilesTest, AKilledSetThatHoldsANameOfThisRunAndReachesIntoABusyFolderStopsTheRun)
{
    QTemporaryDir other;
    const QString x = at("x.txt");
    const QString y = QDir(other.path()).filePath("y.txt");
    write(x, "old x");
    write(y, "old y");
    // Killed after setting x aside and before y.
    const int exit = inChild([&] {
        paths::StagedFiles files;
        write(files.stage(x), "new x");
        write(files.stage(y), "new y");
        paths::StagedFiles::setRenameHookForTests([](int step) {
            if (step == 2)
                ::_exit(0);
        });
        (void)files.publish();
        ::_exit(3);
    });
    ASSERT_EQ(exit, 0);
    ASSERT_FALSE(QFile::exists(x));
    const std::map<QString, QByteArray> killedHere = folderContents(dir.path());
    {
        const ShortBusyTimeout wait(300);
        testing_support::HeldChild working([&](const std::function<void()>& hold) {
            paths::StagedFiles files;
            (void)files.stage(QDir(other.path()).filePath("z.txt"));
            hold();
            return 0;
        });
        ASSERT_TRUE(working.WaitUntilHeld());
        paths::StagedFiles mine;
        QString error;
        EXPECT_FALSE(mine.begin({x}, {}, &error));
        EXPECT_TRUE(error.contains(dir.path()) && error.contains(other.path())) << error.toStdString();
        EXPECT_EQ(folderContents(dir.path()), killedHere) << listing(dir.path()).join(' ').toStdString();
        EXPECT_EQ(working.LetGoAndWait(), 0);
    }
    {
        paths::StagedFiles mine;
        QString error;
        EXPECT_TRUE(mine.begin({x}, {}, &error)) << error.toStdString();
    }
    EXPECT_EQ(listing(dir.path()), QStringList{"x.txt"});
    EXPECT_EQ(read(x), "old x");
    EXPECT_EQ(listing(other.path()), QStringList{"y.txt"});
    EXPECT_EQ(read(y), "old y");
}

// Two runs moving their sets into one folder at once: the second waits for the first, so the folder
// never holds files of both.
TEST_F(StagedFilesTest, ARunThatCannotTakeTheFolderInTimeFailsNamingItAndTheOtherSetStandsWhole)
{
    write(at("IR8A.txt"), "previous IR8A");
    write(at("IR8S.txt"), "previous IR8S");
    const std::map<QString, QByteArray> theirs{{"App8A.txt", "their App8A"}, {"IR8A.txt", "their IR8A"}, {"IR8S.txt", "their IR8S"}};
    testing_support::HeldChild other(testing_support::PublishHeldBefore(dir.path(), theirs, 2));
    ASSERT_TRUE(other.WaitUntilHeld());
    {
        const ShortBusyTimeout wait(50);
        paths::StagedFiles mine;
        stageMine(mine);
        QString error;
        EXPECT_FALSE(mine.publish(&error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(dir.path()))) << error.toStdString();
    }
    EXPECT_EQ(other.LetGoAndWait(), 0);
    EXPECT_EQ(folderContents(dir.path()), theirs) << listing(dir.path()).join(' ').toStdString();
}

TEST_F(StagedFilesTest, ARunWaitsWhileAnotherMovesItsSetAndThenReplacesItWhole)
{
    write(at("IR8A.txt"), "previous IR8A");
    const std::map<QString, QByteArray> theirs{{"App8A.txt", "their App8A"}, {"IR8A.txt", "their IR8A"}, {"IR8S.txt", "their IR8S"}};
    testing_support::HeldChild other(testing_support::PublishHeldBefore(dir.path(), theirs, 2));
    ASSERT_TRUE(other.WaitUntilHeld());
    paths::StagedFiles mine;
    stageMine(mine);
    bool published = false;
    QString error;
    std::thread publishing([&] { published = mine.publish(&error); });
    // Whether the publish is already waiting when the other run goes on or starts after it, it
    // comes second and its set replaces the other one whole.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int otherExit = other.LetGoAndWait();
    publishing.join();
    EXPECT_EQ(otherExit, 0);
    EXPECT_TRUE(published) << error.toStdString();
    const std::map<QString, QByteArray> ours{{"IR8A.txt", "my IR8A"}, {"IR8S.txt", "my IR8S"}};
    EXPECT_EQ(folderContents(dir.path()), ours) << listing(dir.path()).join(' ').toStdString();
}

// A run killed while it put in place a name that a run under way writes too: had the run under way
// put its file there, the killed set would later come back over it. So the run under way either
// finishes the killed set first or stops in words with the folder as it was; its next run puts its
// file in place, and that file stays whatever run comes after.
TEST_F(StagedFilesTest, ARunKilledWhilePuttingInPlaceANameOfARunUnderWayNeverComesBackOverThatRunsFile)
{
    const std::map<QString, QByteArray> previous{{"other.txt", "old other"}, {"typed.txt", "old typed"}};
    const std::map<QString, QByteArray> killedSet{{"other.txt", "killed other"}, {"typed.txt", "killed typed"}};
    // The killed publish sets both previous files aside (renames 1 and 2), then puts its own in place.
    const struct {
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } kills[] = {{2, &previous}, {4, &killedSet}};
    for (const auto& c : kills) {
        SCOPED_TRACE(c.killedBefore);
        layDown(dir.path(), previous);
        auto mine = std::make_unique<paths::StagedFiles>();
        ASSERT_TRUE(mine->begin({at("typed.txt")}));
        const QString myTemporary = mine->stage(at("typed.txt"));
        write(myTemporary, "mine");
        std::vector<std::pair<QString, QByteArray>> killedFiles;
        for (const auto& [name, content] : killedSet)
            killedFiles.emplace_back(dir.filePath(name), content);
        ASSERT_TRUE(killedPublishing(killedFiles, c.killedBefore));
        std::map<std::string, std::string> leftByTheKill = setFiles(dir.path());
        leftByTheKill.erase(QFileInfo(myTemporary).fileName().toStdString());

        QString error;
        const bool published = mine->publish(&error);
        mine.reset();
        if (!published) {
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(dir.path()))) << error.toStdString();
            EXPECT_EQ(setFiles(dir.path()), leftByTheKill) << listing(dir.path()).join(' ').toStdString();
            paths::StagedFiles again;
            ASSERT_TRUE(again.begin({at("typed.txt")}, {}, &error)) << error.toStdString();
            write(again.stage(at("typed.txt")), "mine");
            ASSERT_TRUE(again.publish(&error)) << error.toStdString();
        }
        {
            // A run of the killed set's other name comes after.
            paths::StagedFiles later;
            ASSERT_TRUE(later.begin({at("other.txt")}, {}, &error)) << error.toStdString();
        }
        std::map<QString, QByteArray> expected = *c.whole;
        expected["typed.txt"] = "mine";
        EXPECT_EQ(folderContents(dir.path()), expected) << listing(dir.path()).join(' ').toStdString();
    }
}

// A set whose names reach one folder under two spellings (one through a symbolic link) takes one lock
// for it: its run puts its files in place at once, and a killed set spelled either way is finished
// whole by a run that spells its name the other way.
// A journal as the earlier version of the program wrote it, left by a run killed before the upgrade:
// no version, no marks for the names that held no file, and no witness. It is read as then: before
// the first new file stood in place the earlier set comes back, after it the killed set is completed.
TEST_F(StagedFilesTest, AJournalOfTheEarlierVersionIsStillFinished)
{
    const QString token = "0123456789abc";
    const auto hidden = [&](const char* name, const char* kind) {
        return QStringLiteral(".%1.%2.%3").arg(QLatin1String(name), token, QLatin1String(kind));
    };
    QString journal = QStringLiteral("{\"files\":[");
    QStringList entries;
    for (const char* name : {"A.txt", "B.txt", "N.txt"})
        entries << QStringLiteral("{\"final\":\"%1\",\"new\":\"%2\",\"old\":\"%3\"}")
                       .arg(at(name), dir.filePath(hidden(name, "part")),
                            QByteArray(name) == "N.txt" ? QString() : dir.filePath(hidden(name, "old")));
    journal += entries.join(QLatin1Char(',')) + QStringLiteral("]}");
    const std::map<QString, QByteArray> earlier{{"A.txt", "earlier A"}, {"B.txt", "earlier B"}};
    const std::map<QString, QByteArray> killed{{"A.txt", "new A"}, {"B.txt", "new B"}, {"N.txt", "new N"}};
    // Its publish set A and B aside (renames 1 and 2), then put A, B and N in place (3 to 5).
    const struct {
        int done;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {{0, &earlier}, {1, &earlier}, {2, &earlier}, {3, &killed}, {4, &killed}, {5, &killed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        std::map<QString, QByteArray> left{{hidden("A.txt", "journal"), journal.toUtf8()}};
        const char* const names[] = {"A.txt", "B.txt", "N.txt"};
        for (int i = 0; i < 3; ++i) {
            const QString name = QLatin1String(names[i]);
            const bool setAside = i < 2 && c.done > i;
            const bool placed = c.done > 2 + i;
            if (i < 2 && !setAside)
                left[name] = earlier.at(name);
            if (setAside)
                left[hidden(names[i], "old")] = earlier.at(name);
            left[placed ? name : hidden(names[i], "part")] = killed.at(name);
        }
        layDown(dir.path(), left);
        {
            paths::StagedFiles next;
            QString error;
            ASSERT_TRUE(next.begin({at("A.txt"), at("B.txt"), at("N.txt")}, {}, &error)) << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), *c.whole) << listing(dir.path()).join(' ').toStdString();
    }
}

// A mark or a witness that cannot be made (a folder stands where it goes): the publish fails naming
// it and takes its files out again, and the earlier set stands whole; a run that finishes a killed set
// stops in words having changed nothing. Once the way is clear, the next run ends with one whole set.
TEST_F(StagedFilesTest, AMarkOrAWitnessThatCannotBeMadeFailsTheRunAndLeavesOneWholeSet)
{
    const std::map<QString, QByteArray> earlier{{"A.txt", "earlier A"}};
    const std::map<QString, QByteArray> next{{"A.txt", "new A"}, {"N.txt", "new N"}};
    const QStringList names{at("A.txt"), at("N.txt")};
    const auto stage = [&](paths::StagedFiles& files) {
        ASSERT_TRUE(files.begin(names));
        write(files.stage(at("A.txt")), "new A");
        write(files.stage(at("N.txt")), "new N");
    };
    // A folder made where the run is about to create a hidden file of `kind`.
    QString blocked;
    const auto blockEvery = [&](const char* kind) {
        paths::StagedFiles::setChangeHookForTests([&blocked, kind](const QString& action, const QString& path) {
            if (action == QLatin1String("create") && path.endsWith(QLatin1Char('.') + QLatin1String(kind))) {
                blocked = path;
                QDir().mkdir(path);
            }
        });
    };
    const struct {
        const char* kind;
        bool finishing;
    } cases[] = {{"none", false}, {"placed", false}, {"placed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.finishing ? ", finishing a killed set" : ""));
        layDown(dir.path(), earlier);
        blocked.clear();
        QString error;
        // The files of the killed set, left as they were (the killed run's lock files go).
        std::map<std::string, std::string> killedSet;
        bool ok = true;
        if (!c.finishing) {
            paths::StagedFiles files;
            stage(files);
            blockEvery(c.kind);
            ok = files.publish(&error);
        } else {
            // Killed once every new file stood in place, before its witness.
            ASSERT_TRUE(testing_support::KilledInChild([&] {
                paths::StagedFiles files;
                stage(files);
                paths::StagedFiles::setChangeHookForTests([](const QString& action, const QString& path) {
                    if (action == QLatin1String("create") && path.endsWith(QLatin1String(".placed")))
                        testing_support::KillThisProcess();
                });
                (void)files.publish();
            }));
            killedSet = setFiles(dir.path());
            blockEvery(c.kind);
            paths::StagedFiles finishing;
            ok = finishing.begin(names, {}, &error);
        }
        paths::StagedFiles::setChangeHookForTests({});
        EXPECT_FALSE(ok);
        ASSERT_FALSE(blocked.isEmpty());
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(blocked))) << error.toStdString();
        ASSERT_TRUE(QDir().rmdir(blocked));
        if (c.finishing)
            EXPECT_EQ(setFiles(dir.path()), killedSet) << listing(dir.path()).join(' ').toStdString();
        else
            EXPECT_EQ(folderContents(dir.path()), earlier) << listing(dir.path()).join(' ').toStdString();
        {
            paths::StagedFiles again;
            if (c.finishing) {
                ASSERT_TRUE(again.begin(names, {}, &error)) << error.toStdString();
            } else {
                stage(again);
                ASSERT_TRUE(again.publish(&error)) << error.toStdString();
            }
        }
        EXPECT_EQ(folderContents(dir.path()), next) << listing(dir.path()).join(' ').toStdString();
    }
}

TEST_F(StagedFilesTest, OneFolderUnderTwoSpellingsIsOneFolder)
{
    const ShortBusyTimeout wait(1000);
    QTemporaryDir elsewhere;
    const QString link = QDir(elsewhere.path()).filePath("iras");
    ASSERT_TRUE(QFile::link(dir.path(), link));
    const auto viaLink = [&](const char* name) { return QDir(link).filePath(QString::fromLatin1(name)); };
    {
        paths::StagedFiles files;
        QString error;
        ASSERT_TRUE(files.begin({at("IR8A.txt"), viaLink("IR8S.txt")}, {}, &error)) << error.toStdString();
        write(files.stage(at("IR8A.txt")), "first IR8A");
        write(files.stage(viaLink("IR8S.txt")), "first IR8S");
        ASSERT_TRUE(files.publish(&error)) << error.toStdString();
    }
    const std::map<QString, QByteArray> first{{"IR8A.txt", "first IR8A"}, {"IR8S.txt", "first IR8S"}};
    EXPECT_EQ(folderContents(dir.path()), first) << listing(dir.path()).join(' ').toStdString();

    const std::map<QString, QByteArray> killedSet{{"IR8A.txt", "killed IR8A"}, {"IR8S.txt", "killed IR8S"}};
    // The killed set spells IR8S through the link or IR8A, and the run after it spells its one name
    // the other way. Its publish sets both aside (renames 1 and 2), then puts its own in place.
    const struct {
        bool ir8sViaLink;
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } kills[] = {{true, 2, &first}, {true, 4, &killedSet}, {false, 2, &first}, {false, 4, &killedSet}};
    for (const auto& c : kills) {
        SCOPED_TRACE(QStringLiteral("IR8S via the link %1, killed before %2").arg(c.ir8sViaLink).arg(c.killedBefore).toStdString());
        for (const auto& [name, content] : first)
            write(dir.filePath(name), content);
        const QString ir8a = c.ir8sViaLink ? at("IR8A.txt") : viaLink("IR8A.txt");
        const QString ir8s = c.ir8sViaLink ? viaLink("IR8S.txt") : at("IR8S.txt");
        ASSERT_TRUE(killedPublishing({{ir8a, "killed IR8A"}, {ir8s, "killed IR8S"}}, c.killedBefore));
        {
            paths::StagedFiles next;
            QString error;
            ASSERT_TRUE(next.begin({c.ir8sViaLink ? at("IR8S.txt") : viaLink("IR8S.txt")}, {}, &error))
                << error.toStdString();
        }
        EXPECT_EQ(folderContents(dir.path()), *c.whole) << listing(dir.path()).join(' ').toStdString();
    }
}

// Runs in two folders at once, each in a process of its own that leaves its words in a file.
class StagedFilesInTwoFoldersTest : public StagedFilesTest {
protected:
    QTemporaryDir second;
    QTemporaryDir said;
    const QStringList folders{dir.path(), second.path()};
    QString in(int folder, const char* name) const { return QDir(folders[folder]).filePath(QString::fromLatin1(name)); }
};

// k.txt in each of `folders`, with keep.txt beside it that no set holds, then a run that replaces
// every k.txt, killed before rename `killedBefore` of its publish. True when it was killed there.
bool killedAcross(const QStringList& folders, int killedBefore)
{
    for (int i = 0; i < folders.size(); ++i) {
        const QDir folder(folders[i]);
        for (const QString& name : listing(folders[i]))
            QFile::remove(folder.filePath(name));
        write(folder.filePath("keep.txt"), "kept " + QByteArray::number(i + 1));
        write(folder.filePath("k.txt"), "old k " + QByteArray::number(i + 1));
    }
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < folders.size(); ++i)
        files.emplace_back(QDir(folders[i]).filePath("k.txt"), "new k " + QByteArray::number(i + 1));
    return killedPublishing(files, killedBefore);
}

// A run of its own for a HeldChild: begins the set of `files` (final path and content, in this
// order), which may also finish sets of names ending in k.txt, then writes it and puts it in place. It
// holds where begin first takes a folder alone. Exit code 0 when its set was put in place, 1 when it
// stopped, with its words in the file `words`.
std::function<int(const std::function<void()>&)> runOfItsOwn(const std::vector<std::pair<QString, QByteArray>>& files,
                                                             const QString& words)
{
    return [files, words](const std::function<void()>& hold) {
        bool held = false;
        paths::StagedFiles::setFolderHeldHookForTests([&](const QString&) {
            if (!std::exchange(held, true))
                hold();
        });
        QString error;
        {
            QStringList names;
            for (const auto& file : files)
                names << file.first;
            paths::StagedFiles staged;
            bool ok = staged.begin(names, {"k.txt"}, &error);
            for (auto file = files.begin(); ok && file != files.end(); ++file) {
                QFile written(staged.stage(file->first));
                ok = written.open(QIODevice::WriteOnly) && written.write(file->second) == file->second.size();
            }
            if (ok && staged.publish(&error))
                return 0;
        }
        QFile said(words);
        if (said.open(QIODevice::WriteOnly))
            said.write(error.toUtf8());
        return 1;
    };
}

// Two runs whose sets span the same two folders, named in opposite orders, begin together over a set
// that a killed run left across both. They take turns rather than wait for each other for ever: each
// puts its set in place, or one stops in words, and the killed set stands whole.
TEST_F(StagedFilesInTwoFoldersTest, TwoRunsOverTheSameTwoFoldersInOppositeOrdersTakeTurnsOverAKilledSet)
{
    constexpr int BusyMs = 5000;
    const ShortBusyTimeout wait(BusyMs);
    // The killed publish sets both k.txt aside (renames 1 and 2), then puts the new ones in place.
    const struct {
        int killedBefore;
        QByteArray whole;
    } kills[] = {{2, "old k "}, {4, "new k "}};
    for (const auto& c : kills) {
        SCOPED_TRACE(c.killedBefore);
        ASSERT_TRUE(killedAcross(folders, c.killedBefore));
        QFile::remove(said.filePath("a"));
        QFile::remove(said.filePath("b"));
        testing_support::HeldChild a(runOfItsOwn({{in(0, "a.txt"), "A 1"}, {in(1, "a.txt"), "A 2"}}, said.filePath("a")));
        testing_support::HeldChild b(runOfItsOwn({{in(1, "b.txt"), "B 2"}, {in(0, "b.txt"), "B 1"}}, said.filePath("b")));
        // Each run holds where it first takes a folder alone. Runs that take turns cannot both get there
        // while neither goes on, so the second is waited for only a while; then both go on together.
        const QDeadlineTimer settle(2000);
        bool aHeld = false;
        bool bHeld = false;
        while (!(aHeld && bHeld) && !settle.hasExpired()) {
            aHeld = aHeld || a.WaitUntilHeld(20);
            bHeld = bHeld || b.WaitUntilHeld(20);
        }
        EXPECT_TRUE(aHeld || bHeld);
        a.LetGo();
        b.LetGo();
        const QDeadlineTimer limit(BusyMs + 3000);
        const std::optional<int> aEnd = a.WaitAtMost(int(limit.remainingTime()));
        const std::optional<int> bEnd = b.WaitAtMost(int(limit.remainingTime()));
        ASSERT_TRUE(aEnd && bEnd) << "a run still waited for a folder after the busy timeout";

        const struct {
            int end;
            QString words;
            QByteArray file;
        } runs[] = {{*aEnd, said.filePath("a"), "a.txt"}, {*bEnd, said.filePath("b"), "b.txt"}};
        std::map<QString, QByteArray> expected[2];
        for (int i = 0; i < 2; ++i)
            expected[i] = {{"keep.txt", "kept " + QByteArray::number(i + 1)}, {"k.txt", c.whole + QByteArray::number(i + 1)}};
        int finished = 0;
        for (const auto& run : runs) {
            SCOPED_TRACE(run.file.toStdString());
            if (run.end == 0) {
                ++finished;
                for (int i = 0; i < 2; ++i)
                    expected[i][QString::fromLatin1(run.file)] = run.file.left(1).toUpper() + ' ' + QByteArray::number(i + 1);
                continue;
            }
            EXPECT_EQ(run.end, 1);
            const QByteArray words = read(run.words);
            EXPECT_TRUE(words.contains(folders[0].toUtf8()) || words.contains(folders[1].toUtf8())) << words.toStdString();
        }
        EXPECT_GE(finished, 1);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(folderContents(folders[i]), expected[i]) << listing(folders[i]).join(' ').toStdString();
    }
}

// A killed set that reaches into a folder that another run holds alone, finishing what a killed run
// left there. A run that finds it never waits for ever: about to replace one of the set's files, it
// stops at once, naming that folder; needing that folder for its own set, it waits the busy timeout
// and stops, naming it. Either way it has cleared nothing, and the set is finished whole later.
TEST_F(StagedFilesInTwoFoldersTest, ARunBesideAFolderThatAnotherHoldsAloneStopsInWordsHavingClearedNothing)
{
    constexpr int BusyMs = 2000;
    const ShortBusyTimeout wait(BusyMs);
    const std::vector<std::pair<QString, QByteArray>> runs[] = {{{in(0, "k.txt"), "mine"}},
                                                                {{in(0, "x.txt"), "mine"}, {in(1, "x.txt"), "mine"}}};
    for (const auto& files : runs) {
        SCOPED_TRACE(files.back().first.toStdString());
        ASSERT_TRUE(killedAcross(folders, 2));
        const std::map<std::string, std::string> killed[] = {setFiles(folders[0]), setFiles(folders[1])};
        testing_support::HeldChild holder(runOfItsOwn({{in(1, "h.txt"), "h"}}, said.filePath("holder")));
        ASSERT_TRUE(holder.WaitUntilHeld(5000));
        testing_support::HeldChild run(runOfItsOwn(files, said.filePath("run")));
        run.LetGo();
        const std::optional<int> end = run.WaitAtMost(BusyMs + 3000);
        holder.LetGo();
        ASSERT_TRUE(end) << "the run still waited for the folder after the busy timeout";
        EXPECT_EQ(*end, 1);
        const QByteArray words = read(said.filePath("run"));
        EXPECT_TRUE(words.contains(folders[1].toUtf8())) << words.toStdString();
        EXPECT_EQ(holder.WaitAtMost(5000), 0);

        EXPECT_EQ(setFiles(folders[0]), killed[0]);
        std::map<std::string, std::string> withTheHolders = killed[1];
        withTheHolders["h.txt"] = "h";
        EXPECT_EQ(setFiles(folders[1]), withTheHolders);
        {
            paths::StagedFiles finishing;
            QString error;
            ASSERT_TRUE(finishing.begin({in(0, "k.txt"), in(1, "k.txt")}, {}, &error)) << error.toStdString();
        }
        EXPECT_EQ(folderContents(folders[0]), (std::map<QString, QByteArray>{{"k.txt", "old k 1"}, {"keep.txt", "kept 1"}}));
        EXPECT_EQ(folderContents(folders[1]),
                  (std::map<QString, QByteArray>{{"h.txt", "h"}, {"k.txt", "old k 2"}, {"keep.txt", "kept 2"}}));
    }
}

// Two officers over the same two folders. A killed set holds an income-tax name and a name typed into
// another folder; the first officer's run of another minute is under way in both folders when the
// second officer's run names the typed one. That run finishes the killed set first or stops in words
// having changed nothing, and whatever runs after, the file it put in place stays.
TEST_F(StagedFilesInTwoFoldersTest, ARunNamingAKilledSetsTypedNameBesideARunUnderWayNeverHasItsFileReplacedLater)
{
    constexpr int BusyMs = 1000;
    const ShortBusyTimeout wait(BusyMs);
    const QList<QRegularExpression> otherMinutes{QRegularExpression("ir8a_[0-9]{4}\\.txt")};
    const std::map<QString, QByteArray> previous[2] = {{{"ir8a_1405.txt", "old IR8A"}}, {{"typed.txt", "old typed"}}};
    const std::map<QString, QByteArray> killedSet[2] = {{{"ir8a_1405.txt", "killed IR8A"}}, {{"typed.txt", "killed typed"}}};
    // The killed publish sets both previous files aside (renames 1 and 2), then puts its own in place.
    const struct {
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } kills[] = {{2, previous}, {4, killedSet}};
    for (const auto& c : kills) {
        SCOPED_TRACE(c.killedBefore);
        for (int i = 0; i < 2; ++i)
            layDown(folders[i], previous[i]);
        ASSERT_TRUE(testing_support::KilledInChild([&] {
            paths::StagedFiles killed;
            if (!killed.beginAlsoMatching({in(0, "ir8a_1405.txt"), in(1, "typed.txt")}, otherMinutes))
                ::_exit(2);
            write(killed.stage(in(0, "ir8a_1405.txt")), "killed IR8A");
            write(killed.stage(in(1, "typed.txt")), "killed typed");
            paths::StagedFiles::setRenameHookForTests([&](int step) {
                if (step == c.killedBefore)
                    testing_support::KillThisProcess();
            });
            (void)killed.publish();
        }));
        // The first officer's run, held once its files are written.
        testing_support::HeldChild first([&](const std::function<void()>& hold) {
            paths::StagedFiles files;
            if (!files.beginAlsoMatching({in(0, "ir8a_1406.txt"), in(1, "first.txt")}, otherMinutes))
                return 2;
            write(files.stage(in(0, "ir8a_1406.txt")), "first IR8A");
            write(files.stage(in(1, "first.txt")), "first typed");
            hold();
            return files.publish() ? 0 : 1;
        });
        ASSERT_TRUE(first.WaitUntilHeld(5000));
        const std::map<std::string, std::string> underWay[2] = {setFiles(folders[0]), setFiles(folders[1])};

        const auto secondRun = [&](QString* error) {
            paths::StagedFiles files;
            if (!files.beginAlsoMatching({in(0, "ir8a_1407.txt"), in(1, "typed.txt")}, otherMinutes, error))
                return false;
            write(files.stage(in(0, "ir8a_1407.txt")), "second IR8A");
            write(files.stage(in(1, "typed.txt")), "second typed");
            return files.publish(error);
        };
        QString error;
        if (!secondRun(&error)) {
            EXPECT_TRUE(error.contains(folders[0]) || error.contains(folders[1])) << error.toStdString();
            EXPECT_EQ(setFiles(folders[0]), underWay[0]);
            EXPECT_EQ(setFiles(folders[1]), underWay[1]);
            EXPECT_EQ(first.LetGoAndWait(), 0);
            ASSERT_TRUE(secondRun(&error)) << error.toStdString();
        } else {
            EXPECT_EQ(first.LetGoAndWait(), 0);
        }
        {
            // The first officer again, with the killed run's own income-tax name typed.
            paths::StagedFiles later;
            ASSERT_TRUE(later.beginAlsoMatching({in(0, "ir8a_1405.txt")}, otherMinutes, &error)) << error.toStdString();
        }
        std::map<QString, QByteArray> expected[2] = {c.whole[0], c.whole[1]};
        expected[0]["ir8a_1406.txt"] = "first IR8A";
        expected[0]["ir8a_1407.txt"] = "second IR8A";
        expected[1]["first.txt"] = "first typed";
        expected[1]["typed.txt"] = "second typed";
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(folderContents(folders[i]), expected[i]) << listing(folders[i]).join(' ').toStdString();
    }
}

// A completed set with a name typed into another folder, then the same names again, killed between
// two renames; afterwards the killed run's hidden file in that folder is tidied away, or the folder is
// removed (and made again). With a new file gone the killed set cannot be completed, so the next run
// puts the earlier set back whole, also once new files stood in place; where the folder went with the
// earlier file in it, the rest of the earlier set comes back. While the folder is missing it stops in
// words that say so, having changed nothing.
TEST_F(StagedFilesInTwoFoldersTest, AKilledSetWithANewFileGoneComesBackAsTheEarlierSetWhateverHiddenFileOrFolderIsGone)
{
    const std::map<QString, QByteArray> previous[2] = {
        {{"App8A.txt", "earlier 8A"}, {"App8B.txt", "earlier 8B"}, {"IR8A.txt", "earlier IR8A"}},
        {{"H_IR8S.txt", "earlier IR8S"}}};
    // The publish sets the four earlier files aside in this order (renames 1 to 4), then puts the new
    // ones in place (5 to 8).
    const std::vector<std::pair<QString, QByteArray>> set{{in(0, "IR8A.txt"), "killed IR8A"},
                                                          {in(1, "H_IR8S.txt"), "killed IR8S"},
                                                          {in(0, "App8A.txt"), "killed 8A"},
                                                          {in(0, "App8B.txt"), "killed 8B"}};
    enum class Gone { HiddenFile, Folder };
    const struct {
        int killedBefore;
        Gone gone;
    } cases[] = {{2, Gone::HiddenFile}, {3, Gone::HiddenFile}, {5, Gone::HiddenFile},
                 {6, Gone::HiddenFile}, {5, Gone::Folder},     {6, Gone::Folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("killed before %1, %2 gone")
                         .arg(c.killedBefore)
                         .arg(c.gone == Gone::Folder ? "folder" : "hidden file")
                         .toStdString());
        ASSERT_TRUE(QDir().mkpath(folders[1]));
        for (int i = 0; i < 2; ++i)
            layDown(folders[i], previous[i]);
        ASSERT_TRUE(killedPublishing(set, c.killedBefore));
        std::map<QString, QByteArray> expected[2] = {previous[0], previous[1]};
        QString error;
        if (c.gone == Gone::HiddenFile) {
            const QStringList hidden = listing(folders[1]).filter(QRegularExpression("^\\.H_IR8S\\.txt\\..*\\.part$"));
            ASSERT_EQ(hidden.size(), 1) << listing(folders[1]).join(' ').toStdString();
            ASSERT_TRUE(QFile::remove(QDir(folders[1]).filePath(hidden.front())));
        } else {
            ASSERT_TRUE(QDir(folders[1]).removeRecursively());
            const std::map<std::string, std::string> killedHere = setFiles(folders[0]);
            {
                paths::StagedFiles next;
                EXPECT_FALSE(next.begin({in(0, "IR8A.txt")}, {}, &error));
            }
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folders[1])) && error.contains("missing"))
                << error.toStdString();
            EXPECT_EQ(setFiles(folders[0]), killedHere) << listing(folders[0]).join(' ').toStdString();
            // Made again, the folder is empty: its earlier file went with it.
            ASSERT_TRUE(QDir().mkpath(folders[1]));
            expected[1].clear();
        }
        {
            paths::StagedFiles next;
            ASSERT_TRUE(next.begin({in(0, "IR8A.txt")}, {}, &error)) << error.toStdString();
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(folderContents(folders[i]), expected[i]) << listing(folders[i]).join(' ').toStdString();
    }
}

// A set across two folders killed between two renames, and then its journal removed from one folder.
// A run of both folders finishes it from the journal left in the other, whichever folder it clears
// first: both folders hold the earlier k.txt, or both the new one once one stood in place. Killed before
// it placed a file, with its temporary files tidied away too, it never placed one: the earlier k.txt
// come back.
TEST_F(StagedFilesInTwoFoldersTest, AKilledSetWhoseJournalIsGoneFromOneFolderIsFinishedFromTheOther)
{
    // The publish sets both k.txt aside (renames 1 and 2), then puts the new ones in place.
    const struct {
        int killedBefore;
        bool temporariesRemoved;
        QByteArray whole;
    } kills[] = {{3, false, "old k "}, {4, false, "new k "}, {3, true, "old k "}};
    for (const auto& c : kills) {
        for (int without = 0; without < 2; ++without) {
            SCOPED_TRACE(QStringLiteral("killed before %1, no journal in folder %2%3")
                             .arg(c.killedBefore)
                             .arg(without)
                             .arg(c.temporariesRemoved ? ", no temporary file" : "")
                             .toStdString());
            ASSERT_TRUE(killedAcross(folders, c.killedBefore));
            const QStringList journal = leftFor(folders[without], "k.txt", "journal");
            ASSERT_EQ(journal.size(), 1) << listing(folders[without]).join(' ').toStdString();
            ASSERT_TRUE(QFile::remove(journal.front()));
            for (int i = 0; i < 2 && c.temporariesRemoved; ++i) {
                const QStringList temporary = leftFor(folders[i], "k.txt", "part");
                ASSERT_EQ(temporary.size(), 1) << listing(folders[i]).join(' ').toStdString();
                ASSERT_TRUE(QFile::remove(temporary.front()));
            }
            {
                paths::StagedFiles next;
                QString error;
                ASSERT_TRUE(next.begin({in(0, "k.txt"), in(1, "k.txt")}, {}, &error)) << error.toStdString();
            }
            for (int i = 0; i < 2; ++i) {
                const QByteArray number = QByteArray::number(i + 1);
                EXPECT_EQ(folderContents(folders[i]),
                          (std::map<QString, QByteArray>{{"k.txt", c.whole + number}, {"keep.txt", "kept " + number}}))
                    << listing(folders[i]).join(' ').toStdString();
            }
        }
    }
}

// Such a run killed once its publish has put every file in place, just before it removes the `nth` of
// its hidden files of `kind` ("journal" or "old").
bool killedClosing(const std::vector<std::pair<QString, QByteArray>>& files, const char* kind, int nth)
{
    return killedInPublish(files, [kind, nth] {
        paths::StagedFiles::setRemoveHookForTests([kind, nth, seen = 0](const QString& path) mutable {
            if (path.endsWith(QLatin1Char('.') + QLatin1String(kind)) && ++seen == nth)
                testing_support::KillThisProcess();
        });
    });
}

// Every file of the folder, hidden ones included, as text: what a failure shows can be read.
std::map<std::string, std::string> filesAsText(const QString& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& [name, content] : folderContents(folder))
        files[name.toStdString()] = content.toStdString();
    return files;
}

// A whole set, then the same names again killed once its publish had put every new file in place
// and removed its journal (its only one, or the first of two where its IR8S was typed into the second
// folder), before it removed the earlier files it set aside; then one new file removed by hand. Then
// a run of other names: the dialog's names of the next minute, or the gateway's names with IR8S typed
// into the second folder, stopped before it puts its set in place. The killed set had finished, so no
// earlier file comes back beside its new ones: the name emptied by hand stays empty and the run
// removes the set-aside copies of the names it may finish. A copy of a name it may not finish, or in
// the folder where the killed set's journal still stands, waits for a run of that name, which keeps
// the new file too.
TEST_F(StagedFilesInTwoFoldersTest, ASetKilledOnceItsJournalWentKeepsItsNewFilesWhenOneIsRemovedByHand)
{
    const QList<QRegularExpression> otherMinutes{QRegularExpression("(IR8A|IR8S|App8A)_[0-9]{4}\\.txt")};
    struct Named {
        int folder;
        const char* name;
    };
    const std::vector<Named> dialog{{0, "IR8A_1405.txt"}, {0, "IR8S_1405.txt"}, {0, "App8A_1405.txt"}};
    const std::vector<Named> nextMinute{{0, "IR8A_1406.txt"}, {0, "IR8S_1406.txt"}, {0, "App8A_1406.txt"}};
    const std::vector<Named> gateway{{0, "IR8A.txt"}, {0, "IR8S.txt"}, {0, "App8A.txt"}, {0, "App8B.txt"}};
    const struct {
        const char* what;
        std::vector<Named> set;
        const char* kind;
        int nth;
        Named removed;
        std::vector<Named> next;
        bool nextByMinute;
        std::vector<Named> later;
    } cases[] = {
        {"dialog, every copy left", dialog, "old", 1, {0, "IR8S_1405.txt"}, nextMinute, true, {}},
        {"dialog, one copy gone", dialog, "old", 2, {0, "App8A_1405.txt"}, nextMinute, true, {}},
        {"gateway", gateway, "old", 1, {0, "App8A.txt"},
         {{0, "IR8A.txt"}, {1, "IR8S.txt"}, {0, "App8A.txt"}, {0, "App8B.txt"}}, false, gateway},
        {"dialog with IR8S typed, second journal left",
         {{0, "IR8A_1405.txt"}, {1, "typed IR8S.txt"}, {0, "App8A_1405.txt"}}, "journal", 2, {0, "App8A_1405.txt"},
         nextMinute, true, {{1, "typed IR8S.txt"}}},
    };
    const auto path = [&](const Named& named) { return in(named.folder, named.name); };
    const auto begin = [&](const std::vector<Named>& names, bool byMinute) {
        QStringList paths;
        for (const Named& named : names)
            paths << path(named);
        paths::StagedFiles run;
        QString error;
        EXPECT_TRUE(byMinute ? run.beginAlsoMatching(paths, otherMinutes, &error) : run.begin(paths, {}, &error))
            << error.toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QString, QByteArray> earlier[2];
        std::map<std::string, std::string> expected[2];
        std::vector<std::pair<QString, QByteArray>> killedSet;
        for (const Named& named : c.set) {
            earlier[named.folder][QLatin1String(named.name)] = "earlier " + QByteArray(named.name);
            if (path(named) != path(c.removed))
                expected[named.folder][named.name] = "killed " + std::string(named.name);
            killedSet.emplace_back(path(named), "killed " + QByteArray(named.name));
        }
        for (int i = 0; i < 2; ++i)
            layDown(folders[i], earlier[i]);
        ASSERT_TRUE(killedClosing(killedSet, c.kind, c.nth));
        ASSERT_TRUE(QFile::remove(path(c.removed)));

        begin(c.next, c.nextByMinute);
        for (int i = 0; i < 2; ++i) {
            for (const auto& [name, content] : folderContents(folders[i])) {
                if (!name.startsWith('.')) {
                    EXPECT_EQ(content.toStdString(), "killed " + name.toStdString());
                }
            }
        }
        if (c.later.empty()) {
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(filesAsText(folders[i]), expected[i]);
            continue;
        }
        begin(c.later, false);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(filesAsText(folders[i]), expected[i]);
    }
}

// A run under way writes into two folders; meanwhile a run was killed while it put in place a set
// that reaches both and holds the run's name in the second one. The run's publish stops, naming the
// folder of the file it names, wherever it first found the killed set's journal.
TEST_F(StagedFilesInTwoFoldersTest, APublishStoppedByAKilledSetNamesTheFolderOfTheFileItNames)
{
    layDown(folders[0], {{"other.txt", "earlier other"}});
    layDown(folders[1], {{"typed.txt", "earlier typed"}});
    paths::StagedFiles mine;
    ASSERT_TRUE(mine.begin({in(0, "mine.txt"), in(1, "typed.txt")}));
    write(mine.stage(in(0, "mine.txt")), "mine");
    write(mine.stage(in(1, "typed.txt")), "mine");
    // Killed after setting other.txt aside, before typed.txt.
    ASSERT_TRUE(killedPublishing({{in(0, "other.txt"), "killed other"}, {in(1, "typed.txt"), "killed typed"}}, 2));
    QString error;
    EXPECT_FALSE(mine.publish(&error));
    EXPECT_TRUE(error.contains(in(1, "typed.txt")) && !error.contains(QDir::toNativeSeparators(folders[0])))
        << error.toStdString();
}

} // namespace
