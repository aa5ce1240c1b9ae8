#pragma once
// A set of output files that must appear together or not at all: each is written under a temporary
// name beside its final one, and only when every one is complete are they moved into place. A run
// that is stopped, fails or is killed before that leaves no file of the set under a final name, and
// the previous set stays as it was. The caller reports success only after publish() returned true.
#include <QString>
#include <QStringList>

#include <vector>

namespace paths {

class StagedFiles {
public:
    StagedFiles() = default;
    // Removes the temporary files of a set that was not published.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The temporary path to write `finalPath` under: a hidden name in the same folder (so the move is
    // a rename on one device) that no folder listing of "*.pdf", "*.txt" or "*.zip" picks up. Asking
    // again for the same final path gives the same temporary path. Nothing is created.
    QString stage(const QString& finalPath);

    // The final paths staged so far, in the order they were staged.
    QStringList finalPaths() const;

    // Moves every staged file whose temporary file exists into place (a staged file that was not
    // written is left out, and its final path is not touched). Each file is flushed to disk first;
    // files already under the final names are kept aside until every move succeeded, and put back
    // when one fails. False with the reason in *error; the temporary files are then removed.
    bool publish(QString* error = nullptr);

    // Removes every temporary file; the final paths are not touched.
    void discard();

private:
    struct Entry {
        QString finalPath;
        QString temporaryPath;
    };
    std::vector<Entry> entries_;
};

} // namespace paths
