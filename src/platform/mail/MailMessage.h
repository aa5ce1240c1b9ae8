#pragma once
// One e-mail as the program sends it: a sender, one recipient, a subject, a plain-text body and
// attachments held in memory, composed into RFC 5322 / MIME bytes ready for an SMTP server or an
// .eml file.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace mail {

struct Attachment {
    QString fileName;  // the name the recipient sees, without a folder
    QByteArray content;
};

struct MailMessage {
    QString from;  // an address, "payroll@example.com"
    QString to;
    QString subject;
    QString body;
    QList<Attachment> attachments;
    QDateTime date;     // the current time when not set
    QString messageId;  // made up from a random identifier and the sender's domain when empty
};

struct [[nodiscard]] ComposedMail {
    QByteArray bytes;
    QString error;  // why the message cannot be composed; the bytes are empty then
    bool ok() const { return error.isEmpty(); }
};

// multipart/mixed with a UTF-8 text part first and one base64 part per attachment. A subject that
// is not plain ASCII, or too long for one line, becomes RFC 2047 encoded words; line breaks in it
// become blanks. Addresses lose the blanks around them (fixed-width columns pad them); one that is
// not then a plain local@domain is refused, so that nothing a user typed can add a header or an
// SMTP command.
ComposedMail composeMail(const MailMessage& message);

// A plain ASCII local@domain without blanks, control characters, quotes, brackets, commas or
// semicolons.
bool isPlainAddress(const QString& address);

}  // namespace mail
