/*
 * Works on one INI file by reading it whole each time: nothing is cached, so a change on disk is
 * seen by the next call. value() and require() share lookup(), which takes the parsed lines and
 * gives either a text or the reason there is none. write() checks its pairs first, then parses the
 * present file into blocks, replaces or adds key lines in them and hands the complete new content
 * to paths::writePrivateFile.
 */
#include "PrivateSettings.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>
#include <vector>

namespace PrivateSettings {

namespace {

// Also the section of lines that stand before the first header.
const QString GeneralSection = QStringLiteral("General");

struct KeyName {
    QString section;
    QString name;
};

// "Section/Key"; a key without a section lies in [General], as other INI tools place it.
KeyName splitKey(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {GeneralSection, key};
    // Only the first slash divides, so "A/B/C" is the name "B/C" in section "A".
    return {key.left(slash), key.mid(slash + 1)};
}

QString describe(const KeyName& k) { return QStringLiteral("the key %1 in section [%2]").arg(k.name, k.section); }

// One line of the file, as read: the section it lies in and, for a "Key=value" line, the key and
// the raw bytes of the value.
struct Line {
    QByteArray raw;
    QString section;
    bool isHeader = false;
    bool isKey = false;
    QString key;
    QByteArray value;
};

// Blank lines, comments and lines that are neither header nor key get an entry too, because
// write() builds the new file from these entries.
std::vector<Line> parse(const QByteArray& content)
{
    std::vector<Line> lines;
    QByteArray text = content;
    // With a byte order mark left on, a first line "[Des]" would not begin with "[" and its keys
    // would fall into [General].
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.isEmpty())
        return lines;
    // "A=1\n" splits into "A=1" and an empty piece. That piece is dropped, or each write(), which
    // ends every line with a line feed, would add a blank line to the file.
    QList<QByteArray> raws = text.split('\n');
    if (raws.size() > 1 && raws.last().isEmpty())
        raws.removeLast();
    QString section = GeneralSection;
    for (QByteArray raw : raws) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line;
        line.raw = raw;
        const QByteArray trimmed = raw.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']') && trimmed.size() >= 2) {
            section = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)).trimmed();
            line.isHeader = true;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            const qsizetype equals = raw.indexOf('=');
            // A line that begins with "=" has no key name and is kept only as raw text. The value
            // is cut from the untrimmed line: "Key = a=b " gives the key "Key" and the value " a=b
            // " with both blanks.
            if (equals > 0) {
                line.isKey = true;
                line.key = QString::fromUtf8(raw.left(equals)).trimmed();
                line.value = raw.mid(equals + 1);
            }
        }
        line.section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The file's bytes; false with the reason ("the file does not exist", "the file cannot be read: ...").
bool readFile(QByteArray* content, QString* problem)
{
    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = QStringLiteral("the file does not exist");
        return false;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("the file cannot be read: ") +
                   (info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return false;
    }
    *content = file.readAll();
    // readAll() returns what it got before a failure, so the error is asked for afterwards;
    // otherwise a part of the file would pass for the whole.
    if (file.error() != QFileDevice::NoError) {
        *problem = QStringLiteral("the file cannot be read: ") + file.errorString();
        return false;
    }
    return true;
}

// The value of the key, or the reason it has none (missing, empty, given twice, not UTF-8).
std::optional<QString> lookup(const char* key, QString* problem)
{
    QByteArray content;
    if (!readFile(&content, problem))
        return std::nullopt;
    const KeyName wanted = splitKey(QString::fromUtf8(key));
    const Line* found = nullptr;
    int count = 0;
    // `found` points into this vector, which therefore has to live until the value is decoded.
    const std::vector<Line> lines = parse(content);
    // The loop runs on after a match to count repeats, also those under a second header of the
    // same section. Names are compared with case.
    for (const Line& line : lines) {
        if (line.isKey && line.section == wanted.section && line.key == wanted.name) {
            found = &line;
            ++count;
        }
    }
    if (!found) {
        *problem = QStringLiteral("it is missing");
        return std::nullopt;
    }
    if (count > 1) {
        *problem = QStringLiteral("it cannot be read: it is given %1 times").arg(count);
        return std::nullopt;
    }
    // Stateless makes a sequence cut off at the end of the value an error instead of keeping it
    // for a next call. The decoding happens as the QString is made, so hasError() has to be asked
    // after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(found->value);
    if (utf8.hasError()) {
        *problem = QStringLiteral("it cannot be read: its value is not UTF-8 text");
        return std::nullopt;
    }
    if (text.isEmpty()) {
        *problem = QStringLiteral("it is empty");
        return std::nullopt;
    }
    return text;
}

// Why a key or value cannot be written so that it reads back the same; empty when it can.
QString unwritable(const QString& key, const QString& value)
{
    const KeyName k = splitKey(key);
    auto hasBreak = [](const QString& s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
    };
    // These are the names parse() would read differently: blanks at the ends are trimmed away, "="
    // would end the name early, and a leading ";" or "#" would turn the line into a comment.
    if (k.section.isEmpty() || k.name.isEmpty() || k.name != k.name.trimmed() || k.section != k.section.trimmed()
        || hasBreak(key) || k.name.contains(QLatin1Char('=')) || k.section.contains(QLatin1Char(']'))
        || k.name.startsWith(QLatin1Char(';')) || k.name.startsWith(QLatin1Char('#'))
        || k.name.startsWith(QLatin1Char('[')))
        return QStringLiteral("The key %1 cannot be written into %2.").arg(key, filePath());
    // The message names the key and not the value, so a secret does not get into an error text.
    if (hasBreak(value))
        return QStringLiteral("The value of %1 cannot be written into %2: it holds a line break or NUL character.")
            .arg(describe(k), filePath());
    return {};
}

// Returns false in every case, so a caller can set the error and leave in one statement; `error`
// may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

QString filePath() { return paths::join(paths::programFolder(), "kovra-private.ini"); }

// The reason is dropped: a caller cannot tell a missing key from an unreadable file here.
std::optional<QString> value(const char* key)
{
    QString problem;
    return lookup(key, &problem);
}

std::optional<QString> require(const char* key, const QString& what, QString* error)
{
    QString problem;
    std::optional<QString> v = lookup(key, &problem);
    if (!v && error) {
        const KeyName k = splitKey(QString::fromUtf8(key));
        const QString subject = what.isEmpty() ? QStringLiteral("The setting %1").arg(QString::fromUtf8(key)) : what;
        *error = QStringLiteral("%1 is not configured: %2 of %3 ").arg(subject, describe(k), filePath());
        // The wording of lookup()'s reasons matters here. Those about the file begin with "the
        // file"; the others begin with "it ", whose three characters are cut off, so "it is empty"
        // ends the sentence as "is empty.".
        if (problem.startsWith(QLatin1String("the file")))
            *error += QStringLiteral("is missing (%1).").arg(problem);
        else
            *error += problem.mid(3) + QLatin1Char('.');
    }
    return v;
}

std::optional<QString> exposureWarning()
{
    const QString path = filePath();
    struct stat st {};
    // 077 covers the rights of group and others: 0640 & 077 is 040 and warns, 0600 & 077 is 0 and
    // does not. stat() follows a symbolic link, so the mode judged is that of the file it leads
    // to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0)
        return std::nullopt;
    return QStringLiteral("The private settings file %1 is open to other users (mode %2). It holds passwords; "
                          "restrict it to its owner (mode 0600).")
        .arg(path, paths::modeText(path));
}

bool write(const QMap<QString, QString>& values, QString* error)
{
    // All pairs are checked before the file is touched, so one bad pair means none is written.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString why = unwritable(it.key(), it.value());
        if (!why.isEmpty())
            return fail(error, why);
    }
    const QString path = filePath();
    QByteArray content;
    QString problem;
    // An absent file counts as empty. One that exists but cannot be read stops the write, since
    // merging into nothing would lose its other keys.
    if (QFileInfo::exists(path) && !readFile(&content, &problem))
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, problem));

    // Blocks of lines per section in file order; a new key goes after the last key line of its section.
    struct Block {
        QString section;
        std::vector<QByteArray> lines;
        // Index in `lines` of the last key line or, before any key, of the header; -1 puts a new
        // key at the top of the block.
        qsizetype lastKey = -1;
    };
    // Keys are brought to the full form, so "X" and "General/X" are one entry. `pending` loses a
    // key once its line is written, while `wanted` keeps them all; a key in `wanted` but no longer
    // in `pending` is thus a repeat.
    QMap<QString, QString> pending;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const KeyName k = splitKey(it.key());
        pending.insert(k.section + u'/' + k.name, it.value());
    }
    const QMap<QString, QString> wanted = pending;
    // The first block takes the lines before any header and has no header line itself, so it has
    // to stay first in the output.
    std::vector<Block> blocks{{GeneralSection, {}, -1}};
    for (const Line& line : parse(content)) {
        if (line.isHeader)
            blocks.push_back({line.section, {}, -1});
        // Taken after the push_back above, which may move the blocks in memory.
        Block& block = blocks.back();
        QByteArray raw = line.raw;
        if (line.isKey) {
            const QString key = line.section + u'/' + line.key;
            if (wanted.contains(key)) {
                // A key given twice would not read back; only its first line stays.
                if (!pending.contains(key))
                    continue;
                raw = line.key.toUtf8() + '=' + pending.take(key).toUtf8();
            }
        }
        block.lines.push_back(raw);
        if (line.isKey || line.isHeader)
            block.lastKey = static_cast<qsizetype>(block.lines.size()) - 1;
    }
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const KeyName k = splitKey(it.key());
        Block* block = nullptr;
        // No break: of several blocks with the same section name the last one gets the new key.
        for (Block& b : blocks)
            if (b.section == k.section)
                block = &b;
        if (!block) {
            blocks.push_back({k.section, {'[' + k.section.toUtf8() + ']'}, 0});
            block = &blocks.back();
        }
        // With "[Api]", "Url=x" and a blank line, lastKey is 1 and the new key goes in at index 2,
        // before the blank line. lastKey then becomes 2, so the next new key follows it.
        block->lines.insert(block->lines.begin() + block->lastKey + 1, k.name.toUtf8() + '=' + it.value().toUtf8());
        ++block->lastKey;
    }
    QByteArray out;
    for (const Block& b : blocks)
        for (const QByteArray& raw : b.lines)
            out += raw + '\n';
    return paths::writePrivateFile(path, out, error);
}

}  // namespace PrivateSettings
