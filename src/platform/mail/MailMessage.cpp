/*
 * Builds the bytes of a MIME mail from a message held in memory. composeMail checks both
 * addresses, settles date and identifier, then appends headers, text part and attachments in order
 * to one buffer. The helpers before it each make one header value or one encoded block and share
 * no state. Text from the caller is checked, cleaned or encoded before it enters a header, so the
 * line breaks among the headers are those written here.
 */
#include "platform/mail/MailMessage.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QUuid>

namespace mail {
namespace {

const char* const crlf = "\r\n";

// Day and month names of RFC 5322, never the locale's.
QByteArray rfc5322Date(const QDateTime& when)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday and month() from 1 to 12, hence the minus
    // 1 at both lookups. An invalid date would give 0 and index before the table; composeMail
    // replaces such a date first.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = when.date();
    const QTime time = when.time();
    // The offset in minutes. Its sign is split off because / and % would carry it into both
    // numbers: -210 gives 210, then 3 and 30, printed as "-0330".
    const int offset = when.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    return QByteArray(days[date.dayOfWeek() - 1]) + ", " + QByteArray::number(date.day()).rightJustified(2, '0') + ' '
           + months[date.month() - 1] + ' ' + QByteArray::number(date.year()) + ' '
           + QString::asprintf("%02d:%02d:%02d %c%02d%02d", time.hour(), time.minute(), time.second(),
                               offset < 0 ? '-' : '+', absolute / 60, absolute % 60)
                 .toLatin1();
}

// True for blank to tilde only, so a tab or line break fails as an accented letter does. An empty
// text passes.
bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// MIME allows at most 76 characters on an encoded line. 100 bytes become 136 characters, so lines
// of 76 and 60. The last line ends with a line break too, so a boundary can follow directly; empty
// data gives no line at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + crlf;
    return out;
}

// Encoded words of at most 75 characters, each holding whole UTF-8 characters, folded onto lines
// of their own.
QByteArray encodedWords(const QString& text)
{
    // 52 base64 characters + "=?UTF-8?B?" + "?=" = 64, which leaves room for "Subject: ".
    constexpr qsizetype maxBytes = 39;
    QList<QByteArray> words;
    QByteArray chunk;
    // Whole code points, not QChars: a character outside the basic plane is two QChars, and
    // cutting between them would leave two invalid halves.
    const QList<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        const char32_t one[] = {char32_t(codePoint)};
        const QByteArray bytes = QString::fromUcs4(one, 1).toUtf8();
        // 39 bytes encode to exactly 52 characters without padding. With two-byte letters 19 fit
        // (38 bytes) and the 20th would make 40, so it opens the next word. A code point has at
        // most 4 bytes, so the chunk stored here is never empty.
        if (chunk.size() + bytes.size() > maxBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& word : words) {
        // A line break and a blank fold the header. Readers drop the white space between
        // neighbouring encoded words, so the pieces join up without gaps.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

QByteArray subjectHeader(QString subject)
{
    // Done before the ASCII test, so a tab or line break alone does not force the encoded form.
    for (QChar& c : subject)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    // 900 characters plus "Subject: " stay below the 998 that a mail line may hold.
    if (isPlainAscii(subject) && subject.size() <= 900)
        return subject.toLatin1();
    return encodedWords(subject);
}

QByteArray contentType(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(".pdf"))
        return "application/pdf";
    if (lower.endsWith(".txt"))
        return "text/plain; charset=UTF-8";
    if (lower.endsWith(".zip"))
        return "application/zip";
    return "application/octet-stream";
}

// A file-name parameter: quoted when it is plain ASCII, else RFC 2231 percent-encoded UTF-8.
QByteArray nameParameter(const char* parameter, const QString& fileName)
{
    // A quote or backslash would need escaping inside the quoted form, so such names are
    // percent-encoded as well. "Löhne.pdf" becomes filename*=UTF-8''L%C3%B6hne.pdf.
    if (isPlainAscii(fileName) && !fileName.contains(u'"') && !fileName.contains(u'\\'))
        return QByteArray(parameter) + "=\"" + fileName.toLatin1() + '"';
    return QByteArray(parameter) + "*=UTF-8''" + fileName.toUtf8().toPercentEncoding();
}

QByteArray normalisedLines(const QString& text)
{
    // The order matters: pairs shrink to a single LF first, then lone CRs follow, and only then
    // does each LF grow to CR LF. Started the other way round, an existing pair would end up as
    // two breaks.
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return body.toUtf8();
}

QString domainOf(const QString& address)
{
    const QString domain = address.section(u'@', -1);
    return domain.isEmpty() ? QStringLiteral("kovra-iras.invalid") : domain;
}

QString bareFileName(const QString& name)
{
    // Cuts at both kinds of separator, so "C:\TEMP\a.pdf" and "/tmp/a.pdf" both leave "a.pdf".
    QString bare = name.section(u'/', -1).section(u'\\', -1);
    for (QChar& c : bare)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    return bare;
}

}  // namespace

bool isPlainAddress(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    // At 0 or below, the @ is missing or nothing stands before it; a different last position means
    // a second @; at the end, the domain is empty. 254 is the longest address that SMTP can carry.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1 || address.size() > 254)
        return false;
    static const QString forbidden = QStringLiteral(" <>,;:\"()[]\\");
    for (QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || forbidden.contains(c))
            return false;
    return true;
}

ComposedMail composeMail(const MailMessage& message)
{
    const QString from = message.from.trimmed();
    const QString to = message.to.trimmed();
    if (!isPlainAddress(from))
        return {{}, QStringLiteral("The sender address \"%1\" is not valid.").arg(message.from)};
    if (!isPlainAddress(to))
        return {{}, QStringLiteral("The recipient address \"%1\" is not valid.").arg(message.to)};

    // From here on the date is valid, as rfc5322Date needs.
    const QDateTime date = message.date.isValid() ? message.date : QDateTime::currentDateTime();
    QString messageId = message.messageId;
    // Id128 writes the random identifier as 32 hex digits without braces or dashes. A caller's own
    // identifier is taken as it stands, angle brackets included, if it is printable ASCII.
    if (messageId.isEmpty())
        messageId = QStringLiteral("<%1@%2>").arg(QUuid::createUuid().toString(QUuid::Id128), domainOf(from));
    else if (!isPlainAscii(messageId))
        return {{}, QStringLiteral("The message identifier \"%1\" is not valid.").arg(messageId)};
    // The boundary must not occur inside a part. The parts are base64, which has no underscore, so
    // "=_" cannot appear in their content.
    const QByteArray boundary =
        "=_kovra_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '_'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);

    QByteArray out;
    out += "Date: " + rfc5322Date(date) + crlf;
    out += "From: " + from.toLatin1() + crlf;
    out += "To: " + to.toLatin1() + crlf;
    out += "Subject: " + subjectHeader(message.subject) + crlf;
    out += "Message-ID: " + messageId.toLatin1() + crlf;
    out += QByteArray("MIME-Version: 1.0") + crlf;
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + '"' + crlf;
    out += crlf;

    out += "--" + boundary + crlf;
    out += QByteArray("Content-Type: text/plain; charset=UTF-8") + crlf;
    out += QByteArray("Content-Transfer-Encoding: base64") + crlf;
    out += crlf;
    out += base64Lines(normalisedLines(message.body));

    for (const Attachment& attachment : message.attachments) {
        const QString name = bareFileName(attachment.fileName);
        out += "--" + boundary + crlf;
        // The name is given here and again in Content-Disposition, since mail readers differ in
        // which of the two they use.
        out += "Content-Type: " + contentType(name) + ";\r\n " + nameParameter("name", name) + crlf;
        out += QByteArray("Content-Transfer-Encoding: base64") + crlf;
        out += "Content-Disposition: attachment;\r\n " + nameParameter("filename", name) + crlf;
        out += crlf;
        out += base64Lines(attachment.content);
    }
    // The two dashes after the boundary mark the end of the whole message; without them a reader
    // would expect another part.
    out += "--" + boundary + "--" + crlf;
    return {out, {}};
}

}  // namespace mail
