#pragma once
// A set of output files that must appear together or not at all: each is written under a temporary
// name beside its final one, and only when every one is complete are they moved into place. A run
// that is stopped, fails or is killed before that leaves no file of the set under a final name, and
// the previous set stays as it was. The caller reports success only after publish() returned true.
//
// Moving a set into place takes one rename per file, so a journal naming the previous and the new set
// is written beside the set first, and a witness once every new file stands in place: a publish cut
// short by a kill is completed or undone by the next run that begins a set of the same names. Each
// folder of a set holds a lock while a set is staged in it, so that a run never touches what a running
// process has under way, only what a killed one left, and one run at a time moves its set into a
// folder, so that two sets are never mixed there. A run takes the folders of its set in the order of
// their names and never waits for one while it holds another alone, so two runs over the same folders
// take turns and never wait for each other in a circle.
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace paths {

class StagedFiles {
public:
    StagedFiles();
    // Removes the temporary files of a set that was not published and gives the folders' locks back.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Called before the set writes anything: takes the folders of `finalPaths`, and where no running
    // process has a set under way in a folder, finishes what a killed run left there under these names
    // (and, in those folders, under any name ending in one of `alsoEndingIn`, for names that change
    // from run to run), one decision for each killed set whatever single hidden file of it was removed
    // since. A publish marks its point of no return, once every new file of it stands in place, with
    // a witness that stays until its last set-aside copy is gone: a set whose witness stands goes
    // forward, and a name whose new file was removed since stays empty. Before that point, with its
    // journal: it is completed when every new file of it is there (in place or under its temporary
    // name) and one provably stands in place; else the previous set is put back when every previous
    // file of it is there (set aside or still under its name); else the new set is completed when it
    // is whole. Without its journal (nor witness) it goes back: every file it set aside comes back
    // under its name, and a name it marked as empty before its placing is emptied again; but where no
    // temporary file of it is left and every name it set aside or marked holds a file, it had placed
    // its whole set (a set of an earlier build, or one whose journal and witness were tidied away in
    // its clean-up), and it goes forward. A set in several folders leaves the list of its folders in
    // each, and is decided once, from all of them, by a run that holds every one alone; a run that
    // cannot see the rest of it leaves its files as they are, or stops in words. Either way
    // the folder then holds one whole set, and the hidden files are removed. Where files of both sets
    // were removed by hand since, the previous files left come back, and a name whose previous file is
    // lost keeps its new one (in place or complete under its temporary name) rather than stay empty;
    // then this run fails, naming it. Where a file was put under one of its names since, so that the
    // files no longer fit the journal, nothing is changed and this run fails, naming the files under
    // its names, until they are moved away.
    // A publish whose set also holds names that this run may not finish is left whole, with its
    // temporary files, for a run of those names (and with it a set without journal that set a file of
    // one of its names aside); only when it holds one of this run's own names is it finished all the
    // same. A missing folder is no error (writing there fails later with its own
    // message). While another run finishes what a killed run left in a folder of the set, this one
    // waits for it up to the busy timeout (BusyTimeout.h). False with the reason in *error when that
    // run has not finished by then (the message names the folder, and this run has cleared nothing), or
    // when a journal could not be carried out or a set-aside file put back. A killed set that holds a
    // name of this run is finished first, wherever in the folders of this set it was left, by a run
    // that holds every folder of it alone: while another run works in one of them, this one waits up to
    // the busy timeout, then fails naming the folder, having cleared nothing (so that set never comes
    // back later over this run's files); where one of them is missing, it fails at once, saying so.
    // Folders are compared by their real path, so one folder reached under two spellings is one folder.
    bool begin(const QStringList& finalPaths, const QStringList& alsoEndingIn = {}, QString* error = nullptr);
    // The same where the names of other runs are told by a pattern: in the folders of the set, also
    // every name that one of `alsoNamed` matches whole is finished.
    bool beginAlsoMatching(const QStringList& finalPaths, const QList<QRegularExpression>& alsoNamed,
                           QString* error = nullptr);

    // The temporary path to write `finalPath` under: a hidden name in the same folder (so the move is
    // a rename on one device) that no folder listing of "*.pdf", "*.txt" or "*.zip" picks up. Asking
    // again for the same final path gives the same temporary path. Nothing is created.
    QString stage(const QString& finalPath);

    // Whether the temporary file of `finalPath` was written.
    bool written(const QString& finalPath) const;

    // The published set holds no file under `finalPath`: a file there goes with the previous set.
    void retire(const QString& finalPath);

    // The final paths staged so far, in the order they were staged.
    QStringList finalPaths() const;

    // Moves every staged file whose temporary file exists into place (a staged file that was not
    // written is left out, and its final path is not touched unless it was retired). Each file is
    // flushed to disk first; files already under the final names are kept aside until every move
    // succeeded, and put back when one fails. While another run moves its set into one of the
    // folders, this one waits for it up to the busy timeout (BusyTimeout.h), then fails naming the
    // folder. It fails too, naming the folder, when a run killed while it put its files in place
    // after this one began left a set that holds one of these names: the next begin finishes that set.
    // False with the reason in *error; the temporary files are then removed and the final names are as
    // they were.
    bool publish(QString* error = nullptr);

    // Removes every temporary file; the final paths are not touched. Like a publish, it gives the
    // folders' locks back.
    void discard();

    // Tests stop a publish between two renames: `hook` is called before each rename with its number,
    // counting from 1. An empty function clears it.
    static void setRenameHookForTests(std::function<void(int)> hook);
    // Tests stop a run before it removes one of its hidden files: `hook` is called with the file's
    // path. An empty function clears it.
    static void setRemoveHookForTests(std::function<void(const QString& path)> hook);
    // Tests stop a run before any change it makes in a folder: `hook` is called before each rename
    // ("rename", with the file moved), removal ("remove") and hidden file it creates ("create"). An
    // empty function clears it.
    static void setChangeHookForTests(std::function<void(const QString& action, const QString& path)> hook);
    // Tests shorten the wait for a folder that another run is publishing into or finishing a killed
    // run's files in; a negative value restores the busy timeout.
    static void setBusyTimeoutForTests(int milliseconds);
    // Tests hold a run where begin has just taken a folder alone: `hook` is called with the folder. An
    // empty function clears it.
    static void setFolderHeldHookForTests(std::function<void(const QString& folder)> hook);

private:
    struct Entry {
        QString finalPath;
        QString temporaryPath;
        bool retired = false;
    };
    struct FolderLock {
        QString folder;
        int fd = -1;
        bool exclusive = false;
    };
    const FolderLock* heldLock(const QString& folder) const;
    bool takeFolder(const QString& folder, bool tryExclusive, const QDeadlineTimer& deadline, QString* error);
    bool holdsAlone(const QString& folder, bool* unreachable = nullptr);
    QString folderKeepingACrossingSet(const QHash<QString, QSet<QString>>& names, QString* foundIn, bool* unreachable);
    void shareFolder(const QString& folder);
    bool shareTakenFolders(const QDeadlineTimer& deadline, QString* error);
    bool finishKilledSets(const QStringList& cleared, const QHash<QString, QSet<QString>>& names,
                          const QList<QRegularExpression>& alsoNamed, QString* error);
    void unlockFolders();
    bool holdForPublish(const QStringList& folders, QString* error);
    void releasePublish();

    QString token_;
    std::vector<Entry> entries_;
    std::vector<FolderLock> locks_;
    // The folders' publish locks, held alone from the journal to the last rename.
    std::vector<FolderLock> publishing_;
};

} // namespace paths
