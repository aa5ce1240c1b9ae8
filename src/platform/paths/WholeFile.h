#pragma once
// Committing a QSaveFile only when every byte reached the file. QSaveFile::commit() notices a failed
// write only while its buffer is being filled: the buffer's last flush, made when the file closes,
// can fail (a full disk, a file-size limit) and the cut-short file would still be renamed into place.
#include <QtGlobal>

class QByteArray;
class QFileDevice;
class QSaveFile;
class QString;

namespace paths {

// Why a write into `path` failed, from the errno that the failing call left (`code`): "no space left
// on the device of <folder>" when the device or the user's share of it is full, as the database says
// it of its own file, otherwise `reason`. Qt's own text for a full device is often "Unknown error".
QString writeFailureReason(const QString& path, const QString& reason, int code);
// The same for a file whose write, flush or commit failed: otherwise the file's own error text.
QString writeFailureReason(const QFileDevice& file, const QString& path, int code);

// Flushes `file`, and commits it only when nothing failed; otherwise the temporary file is dropped and
// the final path keeps what it held. False with the file's error text in *error.
bool commitWhole(QSaveFile& file, QString* error = nullptr);

// `bytes` as the whole content of `path` (under an OutputScope), replacing what the path held only
// when every byte was written. False with the message that names the file in *error.
bool writeWholeFile(const QByteArray& bytes, const QString& path, QString* error);
// The same for a scratch file that only this run reads back: written in place, not synced to disk, and
// removed again when not every byte was written.
bool writeScratchFile(const QByteArray& bytes, const QString& path, QString* error);

// A full device cannot be arranged in a test that also writes a database, so tests give the output
// writers a file-size limit of their own: while an OutputScope lives, the process may not write
// beyond `bytes` into any file (SIGXFSZ ignored, writes fail with EFBIG). 0 clears it.
void setOutputSizeLimitForTests(qint64 bytes);

// Held by a writer around its writes and its commit.
class OutputScope {
public:
    OutputScope();
    ~OutputScope();
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

private:
    bool limited_ = false;
    unsigned long long previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

} // namespace paths
