#pragma once
// An income-tax format file: records written whole, upper-cased (a to z only), one byte per
// character (Latin-1) and each followed by CR LF. The file replaces any file of its name only when it
// is committed, so a run that fails leaves no half-written file behind.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>

namespace paths {
class StagedFiles;
}

class IncomeTaxRecordFile {
public:
    IncomeTaxRecordFile();
    ~IncomeTaxRecordFile();
    IncomeTaxRecordFile(const IncomeTaxRecordFile&) = delete;
    IncomeTaxRecordFile& operator=(const IncomeTaxRecordFile&) = delete;

    // With `staged`, the file is written under the set's temporary name for `path`; committing it
    // then leaves it there for the set to put in place. Messages name `path`.
    bool Open(const QString& path, QString* error, paths::StagedFiles* staged = nullptr);
    bool IsOpen() const { return file_ != nullptr; }
    bool IsStaged() const { return staged_; }
    // False, with nothing written, for a record holding a character without a Latin-1 byte or a
    // control character (the writers pass text fields through Latin1Text) or when the file cannot be
    // written; the message names the file, the record and, for a character, its position.
    bool WriteRecord(const QString& record, QString* error);
    int RecordCount() const { return records_; }
    // Puts the file in place of any older one of its name.
    bool Commit(QString* error);
    // Drops what was written; an older file of the name is left as it was.
    void Discard();

    // The record as its bytes, CR LF included; empty when a character has no Latin-1 byte or is a
    // control character.
    static QByteArray EncodeRecord(const QString& record);

private:
    std::unique_ptr<QSaveFile> file_;
    QString path_;
    bool staged_ = false;
    int records_ = 0;
};
