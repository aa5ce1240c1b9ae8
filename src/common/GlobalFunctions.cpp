/*
 * Gives stateless helpers that encode and decode an argument text, build dates and answer with
 * fixed defaults.
 */
#include "GlobalFunctions.h"

#include "DateFunctions.h"

QString EscapeSubmitterArg(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ')
            out += QStringLiteral("%sb");
        else if (c == u'\'')
            out += QStringLiteral("%q");
        else
            out += c;
    }
    return out;
}

QString UnescapeSubmitterArg(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Near the end of the text the view is shorter than the mark and does not match, so a
        // final lone percent sign is copied as it is.
        if (text.at(i) == u'%' && QStringView(text).mid(i + 1, 2) == u"sb") {
            out += u' ';
            // Two here and one from the loop step over all three characters of the mark.
            i += 2;
        } else if (text.at(i) == u'%' && QStringView(text).mid(i + 1, 1) == u"q") {
            out += u'\'';
            i += 1;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QDate MakeMonthDate(int month, int year, int day)
{
    // Month 2 of 2024 with day 0 becomes 29 February 2024.
    return QDate(year, month, day == 0 ? MonthLength(year, month) : day);
}

bool UserHasRight(const QString&, const QString&) { return true; }

QString GetDefaultPrinterName() { return QStringLiteral("Default"); }
