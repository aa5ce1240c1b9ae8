/*
 * Trims, cuts, pads, repeats and checks texts, steps spreadsheet column names and copies files.
 * The trimming, cutting and 8-bit padding functions pass their text through cString first and,
 * where they take a width or count, keep only its low byte. PadLeftChar, ReplicateStr and the
 * character checks look at the whole text instead. The functions share no state.
 */
#include "TextFunctions.h"

#include "TextReplace.h"

#include <QFile>

#include <algorithm>

namespace {

int lowByte(int n) { return n & 0xFF; }

// The text up to its first character code 0.
QString cString(const QString& s)
{
    const qsizetype end = s.indexOf(QChar(u'\0'));
    return end < 0 ? s : s.left(end);
}

}  // namespace

QString TrimLeftStr(const QString& s)
{
    const QString t = cString(s);
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    return t.mid(i);
}

QString TrimRightStr(const QString& s)
{
    QString t = cString(s);
    qsizetype n = t.size();
    while (n > 0 && t[n - 1] == u' ')
        --n;
    t.truncate(n);
    return t;
}

QString TrimStr(const QString& s) { return TrimLeftStr(TrimRightStr(s)); }

QString SubStr(const QString& s, int start, int count)
{
    const QString t = cString(s);
    // Negative arguments wrap as well: a count of -1 acts as 255. The test for 0 comes after the
    // masking, so a start of 256 also begins at the first character.
    start = lowByte(start);
    count = lowByte(count);
    if (start == 0)
        start = 1;
    if (start > t.size() || count == 0)
        return {};
    return t.mid(start - 1, count);
}

QString LeftText(const QString& s, int count) { return cString(s).left(lowByte(count)); }

QString RightText(const QString& s, int count) { return cString(s).right(lowByte(count)); }

QString PadLeftStr(const QString& s, int width, QChar fill)
{
    const QString t = cString(s);
    width = lowByte(width);
    if (t.size() >= width)
        return t;
    // A fill of character code 0 would lead the result, and the cut then leaves an empty text;
    // PadRightStr keeps its text in that case.
    return cString(QString(width - t.size(), fill) + t);
}

QString PadRightStr(const QString& s, int width, QChar fill)
{
    const QString t = cString(s);
    width = lowByte(width);
    if (t.size() >= width)
        return t;
    return cString(t + QString(width - t.size(), fill));
}

QString FillCharStr(int count, QChar c)
{
    if (c.isNull())
        return {};
    return QString(lowByte(count), c);
}

QString PadLeftChar(const QString& s, QChar c, int width)
{
    if (s.size() >= width)
        return s;
    return QString(width - s.size(), c) + s;
}

QString CharRun(QChar c, int count) { return count <= 0 ? QString() : QString(count, c); }

QString SpaceStr(int count) { return CharRun(u' ', count); }

QString RepeatStr(int count, const QString& s) { return count <= 0 ? QString() : s.repeated(count & 0xFFFF); }

QString ReplicateStr(const QString& s, int count) { return count <= 0 ? QString() : s.repeated(count); }

QString ReplaceAllStr(const QString& s, const QString& from, const QString& to)
{
    // The cut to the old length shows when the new text is longer: "a,b" with "," replaced by "--"
    // gives "a--".
    return kovra::detail::replaceAllCut(cString(s), cString(from), cString(to));
}

bool IsLatin1Text(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

bool IsControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u < 32 || (u >= 127 && u <= 159);
}

bool HasControlCharacter(QStringView s) { return std::any_of(s.begin(), s.end(), IsControlCharacter); }

QString WholeDollarText(const QString& s)
{
    const qsizetype dot = s.indexOf(u'.');
    return dot < 0 ? s : s.left(dot) + QStringLiteral(".00");
}

int CountOccurrences(const QString& s, const QString& sub)
{
    // An empty sub would match without moving i on, and the loop would not end.
    if (sub.isEmpty())
        return 0;
    int n = 0;
    for (qsizetype i = s.indexOf(sub); i >= 0; i = s.indexOf(sub, i + sub.size()))
        ++n;
    return n;
}

QString CheckSpecialChars(const QString& employee, const QString& fieldName, const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return QStringLiteral("Employee : ") + employee + QStringLiteral(" Fieldname : ") + fieldName +
                   QStringLiteral(" Value : ") + value + QStringLiteral(" - Invalid special character found!");
    }
    return {};
}

namespace {

// Works like a carry: trailing Z letters are taken off and come back as A, and the letter before
// them moves up one. "AZ" gives "BA"; "ZZ" has no letter left to raise, so it becomes "AAA".
QString stepForward(QString s)
{
    int j = 0;
    while (!s.isEmpty() && s.back() == u'Z') {
        s.chop(1);
        ++j;
    }
    if (s.isEmpty())
        return QString(j + 1, u'A');
    s.back() = QChar(s.back().unicode() + 1);
    return s + QString(j, u'A');
}

// The borrow to stepForward's carry: "BA" gives "AZ". A name of A letters alone gets one letter
// shorter, "AA" to "Z", and "A" becomes empty, which further steps back keep empty.
QString stepBackward(QString s)
{
    int j = 0;
    while (!s.isEmpty() && s.back() == u'A') {
        s.chop(1);
        ++j;
    }
    if (s.isEmpty())
        return QString(std::max(j - 1, 0), u'Z');
    s.back() = QChar(s.back().unicode() - 1);
    return s + QString(j, u'Z');
}

}  // namespace

QString ShiftColumnLetters(const QString& letters, int delta)
{
    if (delta == 0)
        return letters;
    QString s = TrimStr(letters);
    for (int i = 0; i < (delta < 0 ? -delta : delta); ++i)
        s = delta > 0 ? stepForward(s) : stepBackward(s);
    return s;
}

QVariant IIfVariant(bool condition, const QVariant& a, const QVariant& b) { return condition ? a : b; }

bool CopyFileByStream(const QString& sourcePath, const QString& targetPath, QString* error)
{
    auto fail = [&](const QFile& file) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return false;
    };
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source);
    // Opened only after the source, so a source that cannot be opened leaves an existing target as
    // it was.
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(target);
    qint64 copied = 0;
    char chunk[65536];
    qint64 n = 0;
    while ((n = source.read(chunk, sizeof chunk)) > 0) {
        if (target.write(chunk, n) != n)
            return fail(target);
        copied += n;
    }
    // read gives 0 at the end of the file and -1 on an error, and both end the loop.
    if (n < 0)
        return fail(source);
    // QFile buffers writes, so a full disk may show only here.
    if (!target.flush())
        return fail(target);
    // An empty source gives false with *error untouched, though the target now exists.
    return copied > 0;
}

bool IsAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}
