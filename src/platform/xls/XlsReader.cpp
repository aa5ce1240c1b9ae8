/*
 * Reads an Excel 97 workbook with freexl in a forked child, so that a crash or an endless loop in
 * the parser ends that process and not the program. The parent first checks the file's signature,
 * then collects the child's report from a pipe under a time and a size limit, and turns it into
 * cells once the child has exited with status 0. readInChild() and decode() are the two ends of
 * one format, so a change to either needs the same change in the other.
 */
#include "platform/xls/XlsReader.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTime>

#include <freexl.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xls {
namespace {

// The child's report: a status, then for a readable file the date mode, the sheet's name and one
// record per cell, closed by a zero byte. Anything short of that closing byte means the child died.
enum ChildStatus : qint32 { Ok = 0, Encrypted = 1, NoSheet = 2, TooManyCells = 3 };
// A cell's record is its kind, row (4 bytes), column (2) and value: 4 bytes for Int, 8 for Double,
// otherwise a 4-byte length and the text's bytes. An Int cell thus takes 1 + 4 + 2 + 4 = 11 bytes.
enum RecordKind : quint8 { End = 0, Int = 1, Double = 2, Text = 3, Date = 4, DateTime = 5, Time = 6 };

// Native byte order and no padding between fields; both ends run the same program on the same
// machine.
template <typename T>
void put(std::string* out, T value)
{
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Builds the whole report in memory, so nothing is sent until the parse is over. Failures return a
// status alone; freexl's own error codes are negative, so they share the status field with
// ChildStatus without a clash.
std::string readInChild(const char* path, qint64 maxCells)
{
    std::string out;
    const void* handle = nullptr;
    int rc = freexl_open(path, &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        put<qint32>(&out, rc);
        return out;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        put<qint32>(&out, Encrypted);
        return out;
    }
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &dateMode);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        put<qint32>(&out, NoSheet);
        return out;
    }
    put<qint32>(&out, Ok);
    put<quint32>(&out, dateMode);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK || !name)
        name = "";
    put<quint32>(&out, quint32(std::strlen(name)));
    out.append(name, std::strlen(name));
    qint64 kept = 0;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned int column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, row, static_cast<unsigned short>(column), &value) != FREEXL_OK || value.type == FREEXL_CELL_NULL)
                continue;
            // Past the limit the cells gathered so far are dropped and the report is the status
            // alone. Empty cells are not counted.
            if (++kept > maxCells) {
                freexl_close(handle);
                out.clear();
                put<qint32>(&out, TooManyCells);
                return out;
            }
            quint8 kind = End;
            switch (value.type) {
            case FREEXL_CELL_INT: kind = Int; break;
            case FREEXL_CELL_DOUBLE: kind = Double; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: kind = Text; break;
            case FREEXL_CELL_DATE: kind = Date; break;
            case FREEXL_CELL_DATETIME: kind = DateTime; break;
            case FREEXL_CELL_TIME: kind = Time; break;
            // Goes on to the next column before anything of this cell is written.
            default: continue;
            }
            put<quint8>(&out, kind);
            put<quint32>(&out, row + 1);
            put<quint16>(&out, static_cast<quint16>(column + 1));
            if (kind == Int) {
                put<qint32>(&out, value.value.int_value);
            } else if (kind == Double) {
                put<double>(&out, value.value.double_value);
            } else {
                const char* text = value.value.text_value ? value.value.text_value : "";
                const quint32 length = quint32(std::strlen(text));
                put<quint32>(&out, length);
                out.append(text, length);
            }
        }
    }
    freexl_close(handle);
    put<quint8>(&out, End);
    return out;
}

void writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop goes on from where it stopped. On an
        // error the rest is left out, and the parent notices the missing closing byte.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Reads the report from front to back; a get that finds too few bytes left returns false. It keeps
// a reference, so the data must outlive it.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_data(data) {}
    template <typename T>
    bool get(T* value)
    {
        if (m_data.size() - m_pos < qsizetype(sizeof(T)))
            return false;
        std::memcpy(value, m_data.constData() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return true;
    }
    bool getText(QString* text)
    {
        quint32 length = 0;
        if (!get(&length) || m_data.size() - m_pos < qsizetype(length))
            return false;
        *text = QString::fromUtf8(m_data.constData() + m_pos, qsizetype(length));
        m_pos += length;
        return true;
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// The time as a part of a day: 06:00:00 gives 21600000 / 86400000 = 0.25. Text that is no time
// gives 0.
double timeFraction(const QString& text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

const QString kUnreadable = QStringLiteral("the Excel 97 reader could not read it");

// Stores cells as it reads them, so a false result can leave some in *cells; Workbook::open()
// clears them. True comes only from the closing byte.
bool decode(const QByteArray& data, CellMap* cells, QString* sheetName, QString* reason)
{
    Cursor cursor(data);
    qint32 status = 0;
    if (!cursor.get(&status)) {
        *reason = kUnreadable;
        return false;
    }
    switch (status) {
    case Ok:
        break;
    case Encrypted:
        *reason = QStringLiteral("it is encrypted");
        return false;
    case NoSheet:
        *reason = QStringLiteral("it has no readable worksheet");
        return false;
    case TooManyCells:
        *reason = QStringLiteral("the first worksheet holds too many cells");
        return false;
    case FREEXL_INVALID_CFBF_HEADER:
        *reason = QStringLiteral("it is not an Excel 97 workbook");
        return false;
    default:
        *reason = QStringLiteral("it is corrupt (freexl error %1)").arg(status);
        return false;
    }
    quint32 dateMode = 0;
    QString name;
    if (!cursor.get(&dateMode) || !cursor.getText(&name)) {
        *reason = kUnreadable;
        return false;
    }
    if (sheetName)
        *sheetName = name;
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    for (;;) {
        quint8 kind = End;
        if (!cursor.get(&kind)) {
            *reason = kUnreadable;
            return false;
        }
        if (kind == End)
            return true;
        quint32 row = 0;
        quint16 column = 0;
        // Checked before cellKey(), which packs row and column into one number and would mix up
        // values out of range.
        if (!cursor.get(&row) || !cursor.get(&column) || row < 1 || row > quint32(kMaxRow) || column < 1 || column > kMaxColumn) {
            *reason = kUnreadable;
            return false;
        }
        Cell cell;
        bool ok = true;
        if (kind == Int) {
            qint32 value = 0;
            ok = cursor.get(&value);
            cell.text = QString::number(value);
        } else if (kind == Double) {
            double value = 0;
            ok = cursor.get(&value);
            // Infinity and NaN become an empty text, and a cell without text or date is not
            // stored.
            cell.text = std::isfinite(value) ? numberText(value) : QString();
        } else {
            QString text;
            ok = cursor.getText(&text);
            if (kind == Text) {
                cell.text = text;
            } else if (kind == Time) {
                cell.text = numberText(timeFraction(text));
            } else {
                // Dates come as text; they are kept as Excel's serial number, as the Excel 2007 reader does.
                cell.date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
                // "2024-03-01 06:00:00" has its date in the first 10 characters and its time from
                // position 11; in the 1900 system it becomes 45352 + 0.25, the text "45352.25".
                if (cell.date.isValid()) {
                    const double day = dateToSerial(cell.date, date1904);
                    cell.text = numberText(kind == DateTime ? day + timeFraction(text.mid(11)) : day);
                }
            }
        }
        if (!ok) {
            *reason = kUnreadable;
            return false;
        }
        if (!cell.text.isEmpty() || cell.date.isValid())
            cells->insert(cellKey(int(row), int(column)), cell);
    }
}

} // namespace

bool readXls(const QString& fileName, const Limits& limits, CellMap* cells, QString* reason, QString* sheetName)
{
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = file.errorString();
            return false;
        }
        // Eight bytes are enough to tell a zip file (PK) from an OLE one and to refuse the rest
        // without starting a child.
        const QByteArray magic = file.read(8);
        if (magic.startsWith("PK")) {
            *reason = QStringLiteral("it is an Excel 2007 workbook, not an Excel 97 workbook");
            return false;
        }
        if (magic != oleSignature()) {
            *reason = QStringLiteral("it is not an Excel 97 workbook");
            return false;
        }
    }
    const QByteArray path = QFile::encodeName(fileName);
    int fds[2];
    // Close-on-exec keeps another program started meanwhile from inheriting the write end, which
    // would hold back the end of file the loop below waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *reason = QStringLiteral("the Excel 97 reader cannot start: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *reason = QStringLiteral("the Excel 97 reader cannot start: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The child then leaves by _exit, so exit handlers and buffers copied from the parent do
        // not run a second time.
        writeAll(fds[1], readInChild(path.constData(), limits.maxCells));
        ::_exit(0);
    }
    ::close(fds[1]);

    // The parent's write end is closed by now, so read returns 0 as soon as the child's is gone.
    QByteArray data;
    QString failure;
    QDeadlineTimer deadline(limits.xlsTimeoutMs);
    char buffer[65536];
    for (;;) {
        // Tested on each round, so a child that keeps sending a little cannot stretch the time.
        if (deadline.hasExpired()) {
            failure = QStringLiteral("the Excel 97 reader did not finish within %1 seconds").arg(limits.xlsTimeoutMs / 1000.0);
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (data.size() + n > limits.maxPartBytes) {
            failure = QStringLiteral("the first worksheet holds more than %1 bytes").arg(limits.maxPartBytes);
            break;
        }
        data.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    // Without the kill, waitpid could block for as long as the child goes on parsing.
    if (!failure.isEmpty())
        ::kill(pid, SIGKILL);
    int status = 0;
    // Collects the exit status, which also keeps a zombie process from staying behind; an
    // interrupting signal only restarts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!failure.isEmpty()) {
        *reason = failure;
        return false;
    }
    // A child ended by a signal is refused before its report is looked at.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *reason = kUnreadable;
        return false;
    }
    return decode(data, cells, sheetName, reason);
}

} // namespace xls
