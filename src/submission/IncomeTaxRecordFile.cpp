/*
 * Turns record texts into bytes and collects them in a QSaveFile, so the target name is touched
 * only at commit. A file goes through Open, then WriteRecord calls, then Commit or Discard.
 * Between Open and that end file_ is set, and writing or committing without it fails with a
 * message. An object destroyed before its commit drops what it holds.
 */
#include "IncomeTaxRecordFile.h"

#include "common/TextFunctions.h"
#include "platform/paths/StagedFiles.h"
#include "platform/paths/WholeFile.h"

#include <cerrno>

IncomeTaxRecordFile::IncomeTaxRecordFile() = default;

IncomeTaxRecordFile::~IncomeTaxRecordFile() { Discard(); }

bool IncomeTaxRecordFile::Open(const QString& path, QString* error, paths::StagedFiles* staged)
{
    // A file still open from an earlier use is abandoned here, so if the new open fails the object
    // is closed, not left on the old file.
    Discard();
    path_ = path;
    staged_ = staged != nullptr;
    auto file = std::make_unique<QSaveFile>(staged ? staged->stage(path) : path);
    if (!file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create the file %1: %2").arg(path, file->errorString());
        return false;
    }
    file_ = std::move(file);
    records_ = 0;
    return true;
}

// An empty result can only mean a refused character, because even an empty record yields its two
// bytes CR LF. "ab" becomes 41 42 0D 0A in hex.
QByteArray IncomeTaxRecordFile::EncodeRecord(const QString& record)
{
    QByteArray bytes;
    bytes.reserve(record.size() + 2);
    for (const QChar c : record) {
        const char16_t u = c.unicode();
        if (u > 0xFF || IsControlCharacter(c))
            return {};
        // Only a to z: other letters of Latin-1 keep their byte, as the database holds them.
        bytes.append(static_cast<char>(u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u));
    }
    bytes.append("\r\n", 2);
    return bytes;
}

bool IncomeTaxRecordFile::WriteRecord(const QString& record, QString* error)
{
    if (!file_) {
        if (error)
            *error = QStringLiteral("The file is not open.");
        return false;
    }
    const QByteArray bytes = EncodeRecord(record);
    // Repeats the encoder's test to find the character it refused. The index counts from 0 and the
    // message from 1: in "AB€" the scan stops at index 2 and reports position 3.
    if (bytes.isEmpty()) {
        qsizetype position = 0;
        while (position < record.size() && record.at(position).unicode() <= 0xFF && !IsControlCharacter(record.at(position)))
            ++position;
        const bool control = position < record.size() && IsControlCharacter(record.at(position));
        if (error)
            *error = QStringLiteral("Record %1 of the file %2 holds %3 at position %4.")
                         .arg(records_ + 1)
                         .arg(path_,
                              control ? QStringLiteral("a control character") : QStringLiteral("a character that cannot be written as one byte"))
                         .arg(position + 1);
        return false;
    }
    // Cleared so that the reason given for a failed write cannot come from an older error.
    errno = 0;
    if (file_->write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Cannot write record %1 to the file %2: %3")
                         .arg(records_ + 1)
                         .arg(path_, paths::writeFailureReason(*file_, path_, errno));
        return false;
    }
    // Raised only after a full write, so records_ + 1 in the messages above is the record being
    // tried.
    ++records_;
    return true;
}

bool IncomeTaxRecordFile::Commit(QString* error)
{
    if (!file_) {
        if (error)
            *error = QStringLiteral("The file is not open.");
        return false;
    }
    QString reason;
    const bool ok = paths::commitWhole(*file_, &reason);
    if (!ok && error)
        *error = QStringLiteral("Cannot save the file %1: %2").arg(path_, reason);
    // The file is released after a failed commit too; another attempt needs a new Open and all
    // records again.
    file_.reset();
    return ok;
}

void IncomeTaxRecordFile::Discard()
{
    if (file_)
        file_->cancelWriting();
    file_.reset();
}
