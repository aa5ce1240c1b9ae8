// Every way a publish can be cut short, generated rather than chosen: a set of five files (the
// income-tax dialog's names, in one folder or with IR8S typed into a second one) replacing a whole
// earlier set, retiring one of its names, or written under the names of a new minute; killed before
// each change its publish and clean-up make in the folders; then nothing removed by hand, or one hidden
// file of it, one of its new files, all of its temporary files, or those and its journals (a tidy-up
// that keeps the set-aside copies); then a run of the same names, or of another minute's, that finishes
// it, also killed before each change it makes and run again. Every case ends with one whole set, or
// with a stop in words that changed nothing.
#include "platform/paths/StagedFiles.h"
#include "support/ChildRun.h"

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

enum class KilledSet { SameNames, RetiresAName, NewMinute };

struct Layout {
    const char* what;
    KilledSet set;
    bool twoFolders;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.what; }

const char* const Kinds[] = {"IR8A", "IR8S", "App8A", "App8B", "SUPP"};
constexpr int ReportedFailures = 20;

// What a run changes in a folder, without the folder and the run's token: "remove .IR8A_1405.txt.*.old".
std::string describe(const QString& action, const QString& path)
{
    static const QRegularExpression token("\\.[0-9a-z]{13}\\.");
    return (action + ' ' + QFileInfo(path).fileName().replace(token, QStringLiteral(".*."))).toStdString();
}

class EveryKill : public ::testing::TestWithParam<Layout> {
protected:
    QTemporaryDir first;
    QTemporaryDir second;
    std::vector<QString> folders{first.path(), second.path()};
    const QList<QRegularExpression> otherMinutes{QRegularExpression("(IR8A|IR8S|App8A|App8B|SUPP)_[0-9]{4}\\.txt")};
    int failures = 0;

    QString path(const char* kind, const char* minute) const
    {
        const int folder = GetParam().twoFolders && QByteArray(kind) == "IR8S" ? 1 : 0;
        return QDir(folders[folder]).filePath(QStringLiteral("%1_%2.txt").arg(QLatin1String(kind), QLatin1String(minute)));
    }
    QStringList names(const char* minute) const
    {
        QStringList paths;
        for (const char* kind : Kinds)
            paths << path(kind, minute);
        return paths;
    }
    const char* killedMinute() const { return GetParam().set == KilledSet::NewMinute ? "1406" : "1405"; }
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
        }
    }

    Files earlierSet() const
    {
        Files files;
        for (const char* kind : Kinds)
            files[path(kind, "1405")] = "earlier " + QByteArray(kind);
        return files;
    }
    // The folder once the killed run's set is whole, but for the file removed by hand at `emptied`.
    Files killedSet(const QString& emptied) const
    {
        Files files = GetParam().set == KilledSet::NewMinute ? earlierSet() : Files{};
        for (const char* kind : Kinds) {
            if (!retired(kind) && path(kind, killedMinute()) != emptied)
                files[path(kind, killedMinute())] = "killed " + QByteArray(kind);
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
            if (!file.open(QIODevice::WriteOnly) || file.write("killed " + QByteArray(kind)) < 0)
                ::_exit(2);
        }
        (void)run.publish();
    }

    // A run that finishes what the killed run left: true when it begins, else its words in *error.
    bool finish(bool sameNames, QString* error) const
    {
        paths::StagedFiles next;
        return next.beginAlsoMatching(names(sameNames ? killedMinute() : "1407"), otherMinutes, error);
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
};

std::string listed(const Files& files)
{
    std::string text;
    for (const auto& [where, bytes] : files)
        text += "\n    " + QFileInfo(where).fileName().toStdString() + " = " + bytes.toStdString();
    return text.empty() ? "\n    (nothing)" : text;
}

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

    int cases = 0;
    for (std::size_t step = 1; step <= publishSteps.size(); ++step) {
        lay(earlier);
        ASSERT_TRUE(killedInChildBefore(int(step), [&] { publishKilledSet(); })) << publishSteps[step - 1];
        const Files killed = contents();
        const bool placed = step > lastPlacing;

        // One removal by hand: none, each hidden file, each new file in place, every temporary file,
        // and every temporary file with the journals.
        std::vector<std::pair<std::string, std::vector<QString>>> removals{{"nothing removed", {}}};
        std::vector<QString> temporaries;
        std::vector<QString> tidied;
        for (const auto& [where, bytes] : killed) {
            const QString name = QFileInfo(where).fileName();
            if (name.startsWith(QLatin1Char('.')))
                removals.push_back({describe(QStringLiteral("removed by hand:"), where), {where}});
            else if (bytes.startsWith("killed"))
                removals.push_back({"removed by hand: new " + name.toStdString(), {where}});
            if (name.endsWith(QLatin1String(".part")))
                temporaries.push_back(where);
            if (name.endsWith(QLatin1String(".part")) || name.endsWith(QLatin1String(".journal")))
                tidied.push_back(where);
        }
        if (temporaries.size() > 1)
            removals.push_back({"every temporary file removed by hand", temporaries});
        if (!temporaries.empty() && tidied.size() > temporaries.size())
            removals.push_back({"every temporary file and journal removed by hand", tidied});

        for (const auto& [removal, removed] : removals) {
            for (const bool sameNames : {true, false}) {
                const std::string which = std::string(GetParam().what) + ", killed before " + publishSteps[step - 1]
                                          + ", " + removal + ", then a run of " + (sameNames ? "the same" : "other")
                                          + " names";
                Files before = killed;
                for (const QString& where : removed)
                    before.erase(where);
                const QString emptied = removed.size() == 1 && !QFileInfo(removed.front()).fileName().startsWith('.')
                                            ? removed.front()
                                            : QString();
                const Files ends[] = {earlier, killedSet({})};
                const Files emptiedEnd = killedSet(emptied);

                // The finishing run, whole: its changes and where it ends.
                lay(before);
                QString error;
                bool begun = false;
                const std::vector<std::string> finishSteps = changesOf([&] { begun = finish(sameNames, &error); });
                const Files after = contents();
                ++cases;
                if (!begun) {
                    if (after != before || error.isEmpty())
                        fail(which, "stopped (\"" + error.toStdString() + "\") but changed files:" + listed(after));
                } else if (after != ends[0] && after != ends[1] && !(placed && !emptied.isEmpty() && after == emptiedEnd)) {
                    fail(which, "ended neither as the earlier set nor as the killed one whole:" + listed(after)
                                    + "\n  from:" + listed(before));
                    continue;
                }
                // Run again, it changes nothing.
                {
                    QString again;
                    const bool begunAgain = finish(sameNames, &again);
                    if (contents() != after || begunAgain != begun)
                        fail(which, "a second run changed the files: " + listed(contents()));
                }
                // Killed before each change of its own, the run after it comes to the same end.
                for (std::size_t finishing = 1; finishing <= finishSteps.size(); ++finishing) {
                    lay(before);
                    const std::string killedToo = which + ", that run killed before " + finishSteps[finishing - 1];
                    if (!stoppedBefore(int(finishing), [&] { QString ignored; (void)finish(sameNames, &ignored); })) {
                        fail(killedToo, "was not killed there");
                        continue;
                    }
                    ++cases;
                    QString again;
                    const bool begunAgain = finish(sameNames, &again);
                    if (contents() != after || begunAgain != begun)
                        fail(killedToo, "ended otherwise than the run not killed:" + listed(contents()) + "\n  instead of:"
                                            + listed(after));
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << failures << " of " << cases << " cases failed (the first " << ReportedFailures
                           << " are shown)";
    RecordProperty("cases", cases);
}

std::string layoutName(const ::testing::TestParamInfo<Layout>& info)
{
    const char* const sets[] = {"SameNames", "RetiresAName", "NewMinute"};
    return std::string(sets[int(info.param.set)]) + (info.param.twoFolders ? "InTwoFolders" : "InOneFolder");
}

INSTANTIATE_TEST_SUITE_P(
    StagedFiles, EveryKill,
    ::testing::Values(Layout{"same names as the earlier set", KilledSet::SameNames, false},
                      Layout{"same names as the earlier set, IR8S in a second folder", KilledSet::SameNames, true},
                      Layout{"same names, SUPP retired", KilledSet::RetiresAName, false},
                      Layout{"same names, SUPP retired, IR8S in a second folder", KilledSet::RetiresAName, true},
                      Layout{"names of a new minute", KilledSet::NewMinute, false},
                      Layout{"names of a new minute, IR8S in a second folder", KilledSet::NewMinute, true}),
    layoutName);

} // namespace
