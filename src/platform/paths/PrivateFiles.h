#pragma once
// Folders and files that hold the user's statements and secrets: created readable by their owner
// only, so that no other user of the machine can read them even for a moment.
#include <QByteArray>
#include <QString>

namespace paths {

// Creates the folder and any missing parents with mode 0700. Folders that exist already keep their
// mode. False with the reason in *error.
bool makePrivateFolder(const QString& folder, QString* error = nullptr);

// Replaces the file with `content`: written to a new file of mode 0600 beside it, then renamed over
// it, so the file is never readable by others and never half written. The folder must exist. False
// with the reason in *error; the file is then as it was.
bool writePrivateFile(const QString& path, const QByteArray& content, QString* error = nullptr);

// The permission bits of an existing file ("0644"), empty when it does not exist.
QString modeText(const QString& path);

} // namespace paths
