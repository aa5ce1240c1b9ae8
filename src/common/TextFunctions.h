#pragma once
// Text helpers of the record builders and reports. The texts are C-string copies at heart: a text is
// taken only up to its first character code 0. Blank means the space character only. Arguments
// documented as 8-bit count only their low byte (a start of 257 acts as 1, a width of 300 as 44).
#include <QString>
#include <QVariant>

QString TrimLeftStr(const QString& s);
QString TrimRightStr(const QString& s);
QString TrimStr(const QString& s);
// Whether every character is 7-bit ASCII, whose case the database folds as Qt does.
bool IsAscii(const QString& s);
// From 1-based position start (8-bit; 0 acts as 1), at most count (8-bit) characters.
QString SubStr(const QString& s, int start, int count);
QString LeftText(const QString& s, int count);   // count 8-bit
QString RightText(const QString& s, int count);  // count 8-bit
// Fill characters in front of / behind s up to width (8-bit); never cuts s.
QString PadLeftStr(const QString& s, int width, QChar fill);
QString PadRightStr(const QString& s, int width, QChar fill);
QString FillCharStr(int count, QChar c);  // count 8-bit; empty for character code 0
// c in front of s until the length reaches width (not limited to 8 bits); never cuts s.
QString PadLeftChar(const QString& s, QChar c, int width);
QString CharRun(QChar c, int count);
QString SpaceStr(int count);
QString RepeatStr(int count, const QString& s);  // count 16-bit; empty for a negative count
QString ReplicateStr(const QString& s, int count);
// Every occurrence of `from` replaced by `to`, then cut to the length of s.
QString ReplaceAllStr(const QString& s, const QString& from, const QString& to);
// "1234.56" -> "1234.00"; a text without "." is returned unchanged.
QString WholeDollarText(const QString& s);

// Every character within Latin-1, the character set of the tax formats' files.
bool IsLatin1Text(QStringView s);
// Codes below 32, 127 and 128 to 159: line breaks, tabs and the like, which split or corrupt a
// fixed-width record.
bool IsControlCharacter(QChar c);
bool HasControlCharacter(QStringView s);
// Non-overlapping occurrences counted from the left; 0 for an empty sub.
int CountOccurrences(const QString& s, const QString& sub);
// Empty when every character of value has a code from 32 to 126, else the message for the error log.
// The whole value is looked at, a character code 0 included.
QString CheckSpecialChars(const QString& employee, const QString& fieldName, const QString& value);
// The spreadsheet column name delta places on ("A" +1 -> "B", "AZ" +1 -> "BA", "AA" -1 -> "Z").
QString ShiftColumnLetters(const QString& letters, int delta);
QVariant IIfVariant(bool condition, const QVariant& a, const QVariant& b);
// Copies the whole file, creating or overwriting the target; true when at least one byte was copied.
// On a file error, *error (when given) receives the file system's message with the file's name.
bool CopyFileByStream(const QString& sourcePath, const QString& targetPath, QString* error = nullptr);

// Twins kept for the callers that use the other name.
inline QString TrimLeftText(const QString& s) { return TrimLeftStr(s); }
inline QString TrimRightText(const QString& s) { return TrimRightStr(s); }
inline QString TrimText(const QString& s) { return TrimStr(s); }
inline QString SubText(const QString& s, int start, int count) { return SubStr(s, start, count); }
inline QString PadLeftText(const QString& s, int width, QChar fill) { return PadLeftStr(s, width, fill); }
inline QString PadRightText(const QString& s, int width, QChar fill) { return PadRightStr(s, width, fill); }
inline QString ReplaceAllText(const QString& s, const QString& from, const QString& to)
{
    return ReplaceAllStr(s, from, to);
}
