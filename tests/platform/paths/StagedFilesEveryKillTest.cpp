// Every way a publish can be cut short, generated rather than chosen: a set of five files (the
// income-tax dialog's names, in one folder or with IR8S typed into a second one) replacing a whole
// earlier set, retiring one of its names, or written under the names of a new minute (one of them
// held by an earlier run's file); killed before each change its publish and clean-up make in the
// folders; then nothing removed by hand, or one hidden file of it, one of its new files, all of its
// temporary files, or those and its journals (a tidy-up that keeps the set-aside copies), in both
// folders or in one, or its journals alone; then a run of the same names, or of another minute's,
// that finishes it, also killed before each change it makes and run again. Where the set lies in two
// folders, also chains of runs whose names lie in only one of them, the first or the second, and then
// in both. Beside them, the sets that a build without marks and witnesses left in its clean-up, and a
// set whose journal is gone beside an older set-aside copy of another killed run. Every case ends
// with one whole set, or with a stop in words that changed nothing.
#include "platform/paths/StagedFiles.h"
#include "support/ChildRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::map<QString, QByteArray>;

enum class KilledSet { SameNames, RetiresAName, NewMinute, NewMinuteOverAFile };

struct Layout {
    const char* what;
    KilledSet set;
    bool twoFolders;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.what; }

const char* const Kinds[] = {"IR8A", "IR8S", "App8A", "App8B", "SUPP"};
constexpr int ReportedFailures = 20;
// The token of the hidden files that no run of this test makes: a build that left no marks, witnesses
// or lists of folders, and another killed run's older set-aside copy.
const char* const EarlierBuild = "0earlierbuild";
const char* const OlderRun = "000olderrun00";

// Where a finishing run's names lie: as the killed set's (IR8S in the second folder where it was
// typed there), or all in the first folder (the dialog's own names), or all in the second.
enum class Reach { AsLaid, First, Second };

struct Finisher {
    Reach reach;
    bool sameNames;
};

std::string describeRun(const Finisher& run)
{
    const char* const where[] = {"", " in the first folder only", " in the second folder only"};
    return std::string(run.sameNames ? "the same" : "other") + " names" + where[int(run.reach)];
}

// What a run changes in a folder, without the folder and the run's token: "remove .IR8A_1405.txt.*.old".
std::string describe(const QString& action, const QString& path)
{
    static const QRegularExpression token("\\.[0-9a-z]{13}\\.");
    return (action + ' ' + QFileInfo(path).fileName().replace(token, QStringLiteral(".*."))).toStdString();
}

std::string listed(const Files& files)
{
    std::string text;
    for (const auto& [where, bytes] : files)
        text += "\n    " + QFileInfo(where).fileName().toStdString() + " = " + bytes.toStdString();
    return text.empty() ? "\n    (nothing)" : text;
}

class EveryKill : public ::testing::TestWithParam<Layout> {
protected:
    QTemporaryDir first;
    QTemporaryDir second;
    std::vector<QString> folders{first.path(), second.path()};
    const QList<QRegularExpression> otherMinutes{QRegularExpression("(IR8A|IR8S|App8A|App8B|SUPP)_[0-9]{4}\\.txt")};
    int failures = 0;
    int cases = 0;

    QString path(const char* kind, const char* minute, Reach reach = Reach::AsLaid) const
    {
        int folder = GetParam().twoFolders && QByteArray(kind) == "IR8S" ? 1 : 0;
        if (reach != Reach::AsLaid)
            folder = reach == Reach::First ? 0 : 1;
        return QDir(folders[folder]).filePath(QStringLiteral("%1_%2.txt").arg(QLatin1String(kind), QLatin1String(minute)));
    }
    QStringList names(const char* minute, Reach reach = Reach::AsLaid) const
    {
        QStringList paths;
        for (const char* kind : Kinds)
            paths << path(kind, minute, reach);
        return paths;
    }
    bool newMinute() const { return GetParam().set == KilledSet::NewMinute || GetParam().set == KilledSet::NewMinuteOverAFile; }
    const char* killedMinute() const { return newMinute() ? "1406" : "1405"; }
    bool retired(const char* kind) const { return GetParam().set == KilledSet::RetiresAName && QByteArray(kind) == "SUPP"; }

    // Every file of both folders by path, hidden ones included; the folders' lock files go with the
    // next run that finds a folder free, so they are left out.
    Files contents() const
    {
        Files files;
        for (const QString& folder : folders) {
            for (const auto& [name, bytes] : testing_support::FolderContents(folder)) {
                if (!name.startsWith(QLatin1String(".kovra-iras-")))
                    files[QDir(folder).filePath(name)] = bytes;
            }
        }
        return files;
    }
    // The folders hold `files` alone. The other run's copy was written before every other file.
    void lay(const Files& files) const
    {
        for (const QString& folder : folders) {
            const QDir dir(folder);
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
                QFile::remove(dir.filePath(name));
        }
        for (const auto& [where, bytes] : files) {
            QFile file(where);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                ADD_FAILURE() << "cannot write " << where.toStdString();
            if (where.contains(QLatin1String(OlderRun)))
                file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
    }

    static QByteArray earlierContent(const QString& where) { return "earlier " + QFileInfo(where).fileName().toUtf8(); }
    static QByteArray killedContent(const QString& where) { return "killed " + QFileInfo(where).fileName().toUtf8(); }

    Files earlierSet() const
    {
        Files files;
        for (const char* kind : Kinds)
            files[path(kind, "1405")] = earlierContent(path(kind, "1405"));
        // A run at the same time of another day left a file under one of the new minute's names.
        if (GetParam().set == KilledSet::NewMinuteOverAFile)
            files[path("IR8A", "1406")] = earlierContent(path("IR8A", "1406"));
        return files;
    }
    // The folders once the killed run's set is whole, but for the file removed by hand at `emptied`.
    Files killedSet(const QString& emptied) const
    {
        Files files = newMinute() ? earlierSet() : Files{};
        for (const char* kind : Kinds) {
            const QString where = path(kind, killedMinute());
            files.erase(where);
            if (!retired(kind) && where != emptied)
                files[where] = killedContent(where);
        }
        return files;
    }

    // The killed run: its set staged and published over the earlier set.
    void publishKilledSet() const
    {
        paths::StagedFiles run;
        if (!run.beginAlsoMatching(names(killedMinute()), otherMinutes))
            ::_exit(2);
        for (const char* kind : Kinds) {
            const QString final = path(kind, killedMinute());
            if (retired(kind)) {
                run.retire(final);
                continue;
            }
            QFile file(run.stage(final));
            if (!file.open(QIODevice::WriteOnly) || file.write(killedContent(final)) < 0)
                ::_exit(2);
        }
        (void)run.publish();
    }

    // A run that finishes what the killed run left: true when it begins, else its words in *error.
    bool finish(const Finisher& finisher, QString* error) const
    {
        paths::StagedFiles next;
        return next.beginAlsoMatching(names(finisher.sameNames ? killedMinute() : "1407", finisher.reach), otherMinutes, error);
    }

    // What a whole run of `work` changes, in order.
    static std::vector<std::string> changesOf(const std::function<void()>& work)
    {
        std::vector<std::string> changes;
        paths::StagedFiles::setChangeHookForTests(
            [&](const QString& action, const QString& path) { changes.push_back(describe(action, path)); });
        work();
        paths::StagedFiles::setChangeHookForTests({});
        return changes;
    }
    // `work` in a child process killed just before its change number `step` (from 1): false when it
    // made fewer changes and ended.
    static bool killedInChildBefore(int step, const std::function<void()>& work)
    {
        return testing_support::KilledInChild([&] {
            paths::StagedFiles::setChangeHookForTests([step, made = 0](const QString&, const QString&) mutable {
                if (++made == step)
                    testing_support::KillThisProcess();
            });
            work();
        });
    }

    // A finishing run stopped just before its change number `step`: false when it made fewer changes.
    // Nothing a finishing run leaves on its way out is written to the folders (it stages no file, and
    // its locks go as a killed run's do), so it leaves what a kill there leaves, without a process of
    // its own for each of the many cases.
    struct Stopped {};
    static bool stoppedBefore(int step, const std::function<void()>& work)
    {
        paths::StagedFiles::setChangeHookForTests([step, made = 0](const QString&, const QString&) mutable {
            if (++made == step)
                throw Stopped();
        });
        bool stopped = false;
        try {
            work();
        } catch (const Stopped&) {
            stopped = true;
        }
        paths::StagedFiles::setChangeHookForTests({});
        return stopped;
    }

    void fail(const std::string& which, const std::string& what)
    {
        if (++failures <= ReportedFailures)
            ADD_FAILURE() << which << ":\n  " << what;
    }

    // The runs that follow a kill: a run of the same names and one of other names, each over the
    // folders of the set; where the set lies in two folders, also chains of runs whose names lie in
    // one folder, then in the other, and then in both.
    std::vector<std::vector<Finisher>> chains() const
    {
        std::vector<std::vector<Finisher>> all;
        for (const bool sameNames : {true, false}) {
            all.push_back({{Reach::AsLaid, sameNames}});
            if (GetParam().twoFolders) {
                all.push_back({{Reach::First, sameNames}, {Reach::Second, sameNames}, {Reach::AsLaid, sameNames}});
                all.push_back({{Reach::Second, sameNames}, {Reach::First, sameNames}, {Reach::AsLaid, sameNames}});
            }
        }
        return all;
    }

    // Every name that held a completed file keeps one: its earlier file or the killed run's, in place
    // or set aside, but for a name the killed set retires or whose new file was removed by hand.
    std::string lostFile(const Files& files, const QString& emptied) const
    {
        std::set<QByteArray> held;
        for (const auto& [where, bytes] : files)
            held.insert(bytes);
        for (const auto& [where, bytes] : earlierSet()) {
            bool writes = false;
            bool retires = false;
            for (const char* kind : Kinds) {
                if (path(kind, killedMinute()) == where)
                    (retired(kind) ? retires : writes) = true;
            }
            if (retires || where == emptied || held.count(bytes) || (writes && held.count(killedContent(where))))
                continue;
            return QFileInfo(where).fileName().toStdString();
        }
        return {};
    }

    // From `before`, the runs of `chain`, each judged; then the end. `placed`: the killed set had put
    // every new file in place, so a name whose new file was removed by hand (`emptied`) may stay empty.
    // A chain of one run is also stopped before each of its changes and run again.
    void tryChain(const std::string& from, const Files& before, const std::vector<Finisher>& chain, bool placed,
                  const QString& emptied)
    {
        std::string which = from + ", then a run of ";
        for (std::size_t i = 0; i < chain.size(); ++i)
            which += (i ? ", then of " : "") + describeRun(chain[i]);
        const Files ends[] = {earlierSet(), killedSet({})};
        const Files emptiedEnd = killedSet(emptied);
        ++cases;

        lay(before);
        std::vector<std::string> finishSteps;
        bool begun = false;
        Files after = before;
        for (const Finisher& run : chain) {
            const Files was = contents();
            QString error;
            finishSteps = changesOf([&] { begun = finish(run, &error); });
            after = contents();
            if (!begun && (after != was || error.isEmpty())) {
                fail(which, "the run of " + describeRun(run) + " stopped (\"" + error.toStdString()
                                + "\") but changed files:" + listed(after));
                return;
            }
            if (!begun && error.contains(QLatin1String("out of the folder"))) {
                fail(which, "the run of " + describeRun(run) + " asks to move files away: " + error.toStdString());
                return;
            }
            if (const std::string lost = lostFile(after, emptied); !lost.empty()) {
                fail(which, "after the run of " + describeRun(run) + " no file of " + lost + " is left:" + listed(after));
                return;
            }
        }
        if (begun && after != ends[0] && after != ends[1] && !(placed && !emptied.isEmpty() && after == emptiedEnd)) {
            fail(which, "ended neither as the earlier set nor as the killed one whole:" + listed(after) + "\n  from:"
                            + listed(before));
            return;
        }
        // Run again, the last run changes nothing.
        {
            QString again;
            const bool begunAgain = finish(chain.back(), &again);
            if (contents() != after || begunAgain != begun)
                fail(which, "a second run changed the files: " + listed(contents()));
        }
        if (chain.size() > 1)
            return;
        // Killed before each change of its own, the run after it comes to the same end.
        for (std::size_t finishing = 1; finishing <= finishSteps.size(); ++finishing) {
            lay(before);
            const std::string killedToo = which + ", that run killed before " + finishSteps[finishing - 1];
            if (!stoppedBefore(int(finishing), [&] { QString ignored; (void)finish(chain.front(), &ignored); })) {
                fail(killedToo, "was not killed there");
                continue;
            }
            ++cases;
            QString again;
            const bool begunAgain = finish(chain.front(), &again);
            if (contents() != after || begunAgain != begun)
                fail(killedToo, "ended otherwise than the run not killed:" + listed(contents()) + "\n  instead of:" + listed(after));
        }
    }

    void tryEveryChain(const std::string& from, const Files& before, bool placed, const QString& emptied)
    {
        for (const std::vector<Finisher>& chain : chains())
            tryChain(from, before, chain, placed, emptied);
    }

    void report()
    {
        EXPECT_EQ(failures, 0) << failures << " of " << cases << " cases failed (the first " << ReportedFailures
                               << " are shown)";
        RecordProperty("cases", cases);
    }
};

TEST_P(EveryKill, AKilledPublishEndsAsOneWholeSetWhateverSingleFileOfItIsRemovedAndWhereverItsFinishingIsKilled)
{
    const Files earlier = earlierSet();
    // The publish's changes, from a whole run.
    lay(earlier);
    const std::vector<std::string> publishSteps = changesOf([&] { publishKilledSet(); });
    ASSERT_GE(publishSteps.size(), 10u);
    // Its set is in place, once every new file is; a name emptied by hand after that stays empty.
    std::size_t lastPlacing = 0;
    for (std::size_t i = 0; i < publishSteps.size(); ++i) {
        if (publishSteps[i].find(".part") != std::string::npos && publishSteps[i].rfind("rename", 0) == 0)
            lastPlacing = i + 1;
    }
    ASSERT_GT(lastPlacing, 0u);

    const QString firstName = QFileInfo(path("IR8A", killedMinute())).fileName();
    for (std::size_t step = 1; step <= publishSteps.size(); ++step) {
        lay(earlier);
        ASSERT_TRUE(killedInChildBefore(int(step), [&] { publishKilledSet(); })) << publishSteps[step - 1];
        const Files killed = contents();
        const bool placed = step > lastPlacing;

        // One removal by hand: none, each hidden file, each new file in place, every temporary file
        // (in both folders, or in one), those with the journals (in both, or one folder's with its
        // temporary files), and the journals alone.
        std::vector<std::pair<std::string, std::vector<QString>>> removals{{"nothing removed", {}}};
        std::map<std::string, std::vector<QString>> groups;
        for (const auto& [where, bytes] : killed) {
            const QString name = QFileInfo(where).fileName();
            const std::string folder = where.startsWith(folders[1] + '/') ? " in the second folder" : " in the first folder";
            if (name.startsWith(QLatin1Char('.')))
                removals.push_back({describe(QStringLiteral("removed by hand:"), where) + folder, {where}});
            else if (bytes.startsWith("killed"))
                removals.push_back({"removed by hand: new " + name.toStdString() + folder, {where}});
            const bool temporary = name.endsWith(QLatin1String(".part"));
            const bool journal = name.endsWith(QLatin1String(".journal"));
            if (temporary) {
                groups["every temporary file"].push_back(where);
                groups["every temporary file" + folder].push_back(where);
            }
            if (temporary || journal) {
                groups["every temporary file and journal"].push_back(where);
                groups["every temporary file and the journal" + folder].push_back(where);
            }
            if (journal)
                groups["every journal"].push_back(where);
        }
        for (const auto& [what, removed] : groups) {
            // A group that is one file is tried as that file above; one that differs from no other is
            // tried once.
            const bool same = std::any_of(removals.begin(), removals.end(), [&](const auto& r) { return r.second == removed; });
            if (removed.size() > 1 && !same)
                removals.push_back({what + " removed by hand", removed});
        }

        for (const auto& [removal, removed] : removals) {
            Files before = killed;
            for (const QString& where : removed)
                before.erase(where);
            const QString emptied =
                removed.size() == 1 && !QFileInfo(removed.front()).fileName().startsWith('.') ? removed.front() : QString();
            const std::string from = std::string(GetParam().what) + ", killed before " + publishSteps[step - 1] + ", " + removal;
            tryEveryChain(from, before, placed, emptied);

            // Where no journal of it is left and it had set IR8A aside, beside an older copy of
            // IR8A that another killed run set aside: the copy written last comes back, if any.
            const bool journalLeft = std::any_of(before.begin(), before.end(), [](const auto& file) {
                return file.first.endsWith(QLatin1String(".journal"));
            });
            const bool ir8aSetAside = std::any_of(before.begin(), before.end(), [&](const auto& file) {
                return QFileInfo(file.first).fileName().startsWith('.' + firstName) && file.first.endsWith(QLatin1String(".old"));
            });
            if (!journalLeft && ir8aSetAside) {
                Files beside = before;
                beside[QDir(folders[0]).filePath(QStringLiteral(".%1.%2.old").arg(firstName, QLatin1String(OlderRun)))] =
                    "older " + firstName.toUtf8();
                tryEveryChain(from + ", beside an older copy of " + firstName.toStdString() + " of another killed run",
                              beside, placed, emptied);
            }
        }
    }
    report();
}

// A build that left no marks, witnesses or lists of folders removed its journals right after its
// last placing and its set-aside copies after them: killed in that clean-up, it left every new file in
// place and the copies it had not yet removed. Such a set had placed its whole set: it goes forward.
// Where it retired a name, that name's copy stands beside an empty name, and what it did cannot be
// told: such sets are not generated here, nor those that set nothing aside.
class EveryKillOfAnEarlierBuild : public EveryKill {};

TEST_P(EveryKillOfAnEarlierBuild, ASetKilledInItsCleanUpGoesForward)
{
    // The copies in the order that build removed them: the order of the names.
    std::vector<std::pair<QString, QByteArray>> copies;
    for (const char* kind : Kinds) {
        const QString where = path(kind, killedMinute());
        if (earlierSet().count(where)) {
            const QFileInfo info(where);
            copies.emplace_back(info.dir().filePath(QStringLiteral(".%1.%2.old").arg(info.fileName(), QLatin1String(EarlierBuild))),
                                earlierContent(where));
        }
    }
    ASSERT_FALSE(copies.empty());
    for (std::size_t removed = 0; removed < copies.size(); ++removed) {
        Files before = killedSet({});
        for (std::size_t i = removed; i < copies.size(); ++i)
            before[copies[i].first] = copies[i].second;
        tryEveryChain(std::string(GetParam().what) + ", of an earlier build, killed after removing " + std::to_string(removed)
                          + " of its set-aside copies",
                      before, true, {});
    }
    report();
}

std::string layoutName(const ::testing::TestParamInfo<Layout>& info)
{
    const char* const sets[] = {"SameNames", "RetiresAName", "NewMinute", "NewMinuteOverAFile"};
    return std::string(sets[int(info.param.set)]) + (info.param.twoFolders ? "InTwoFolders" : "InOneFolder");
}

INSTANTIATE_TEST_SUITE_P(
    StagedFiles, EveryKill,
    ::testing::Values(Layout{"same names as the earlier set", KilledSet::SameNames, false},
                      Layout{"same names as the earlier set, IR8S in a second folder", KilledSet::SameNames, true},
                      Layout{"same names, SUPP retired", KilledSet::RetiresAName, false},
                      Layout{"same names, SUPP retired, IR8S in a second folder", KilledSet::RetiresAName, true},
                      Layout{"names of a new minute", KilledSet::NewMinute, false},
                      Layout{"names of a new minute, IR8S in a second folder", KilledSet::NewMinute, true},
                      Layout{"names of a new minute, IR8A held by an earlier file", KilledSet::NewMinuteOverAFile, false},
                      Layout{"names of a new minute, IR8A held by an earlier file, IR8S in a second folder",
                             KilledSet::NewMinuteOverAFile, true}),
    layoutName);

INSTANTIATE_TEST_SUITE_P(
    StagedFiles, EveryKillOfAnEarlierBuild,
    ::testing::Values(Layout{"same names as the earlier set", KilledSet::SameNames, false},
                      Layout{"same names as the earlier set, IR8S in a second folder", KilledSet::SameNames, true},
                      Layout{"names of a new minute, IR8A held by an earlier file", KilledSet::NewMinuteOverAFile, false},
                      Layout{"names of a new minute, IR8A held by an earlier file, IR8S in a second folder",
                             KilledSet::NewMinuteOverAFile, true}),
    layoutName);

} // namespace
