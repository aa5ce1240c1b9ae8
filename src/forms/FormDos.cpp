/*
 * Prints tax forms as fixed-width text, one page per employee, and keeps the same text for an
 * on-screen viewer. The constructor reads the parameters; beginwrite then selects the employees,
 * opens the printer and loops over the rows. For each row WriteForm appends a page to the shared
 * Bytes and ViewerLines buffers, and beginwrite sends just the bytes added by that page. Errors of
 * the parameter reads wait in readError_ until beginwrite reports them. Positions on the paper
 * depend on padded cell widths and on the number and order of the lines written.
 */
#include "FormDos.h"

#include "FormQueries.h"
#include "Ir8aCellRules.h"
#include "Ir8aRecordCells.h"
#include "common/Currency.h"
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "platform/print/RawPrint.h"
#include "platform/report/DisplayFormat.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QHash>

namespace dos {

// Text longer than the width is kept whole and pushes the cells after it to the right. Pad("NA",
// 5, true) gives three blanks and NA.
QString Pad(const QString& text, int width, bool right) {
    return right ? text.rightJustified(width, QLatin1Char(' '), false)
                 : text.leftJustified(width, QLatin1Char(' '), false);
}

// Writes one byte per UTF-16 unit, so the padded widths survive the conversion. A character
// without a place in the code page becomes a question mark.
QByteArray Encode(const QString& text) {
    // The code page's characters 0x80 to 0x9F; the rest of 0xA0 to 0xFF is Latin-1.
    static const QHash<char16_t, char> high = [] {
        const char16_t codes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        QHash<char16_t, char> map;
        // The index gives the byte: entry 0, U+20AC, becomes 0x80. Zero entries are unassigned
        // positions and stay out of the map.
        for (int i = 0; i < 32; ++i)
            if (codes[i])
                map.insert(codes[i], char(0x80 + i));
        return map;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            out.append(char(u));
        else
            out.append(high.value(u, '?'));
    }
    return out;
}

} // namespace dos

namespace {

using dos::Pad;

const QByteArray LF("\n");
const QByteArray LFCR("\n\r");
const QByteArray LFCRCR("\n\r\r");

QString B(int n) {
    return QString(n, QLatin1Char(' '));
}
QString R(const QString& text, int n) {
    return Pad(text, n, true);
}
QString L(const QString& text, int n) {
    return Pad(text, n, false);
}

Currency money(const QVariant& v) {
    return Currency::fromVariant(v);
}
// The raw value carries four decimals: 12345600 stands for 1234.56 and prints as 1,234.56.
QString amount(Currency c) {
    return report::formatScaled(QStringLiteral("##,##0.00"), c.raw(), 4);
}
QString amountOrNa(Currency c) {
    return c.isZero() ? QStringLiteral("NA") : amount(c);
}
// "DD MM" of a date, blanks of the same width when it is unset.
QString dayMonth(const QVariant& v) {
    const QDate d = ir8a::DateValue(v);
    return d.isValid() ? d.toString(QStringLiteral("dd MM")) : B(5);
}
// Takes year and month from the first six characters: "199801" gives "1998/01".
QString period(const QString& p) {
    return p.left(4) + QLatin1Char('/') + p.mid(4, 2);
}

// WriteForm finds its cells by these names, so a column dropped here prints as an empty cell
// without any error. The alias OCCUPATION_CODE is the name it looks up for EMPSERV.OCCUPATION.
const char* const EmployeeColumns =
    "EMPLOYEE.EMP_NO, EMPLOYEE.ADDR1, EMPLOYEE.ADDR3, EMPLOYEE.POSTAL_CODE, EMPLOYEE.ADDR2, "
    "EMPLOYEE.PAY_GROUP, "
    "EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.FUND_AC_NO, "
    "EMPLOYEE.PASSPORT_NO, EMPLOYEE.NEW_IC, EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIRED_DATE, "
    "EMPLOYEE.EMP_NAME, "
    "EMPLOYEE.DOB, EMPLOYEE.MARITAL_STATUS, EMPLOYEE.SEX, EMPLOYEE.category_code, EMPLOYEE.department_code, "
    "EMPSERV.OCCUPATION AS OCCUPATION_CODE, EMPSERV.LEN_OF_SVS_YRS, IR8AR.BONUS, IR8AR.GROSSWAGE, "
    "IR8AR.ENTERAMT, "
    "IR8AR.TRANSAMT, IR8AR.OTHERAMT, IR8AR.FUNDAMT, IR8AR.ISSINDA, IR8AR.ISCDAC, IR8AR.ISMOSQ, IR8AR.ISEUCF, "
    "IR8AR.ISCOMC, IR8AR.MOSQ, IR8AR.NSPAMT, IR8AR.GRATUITYAMT, IR8AR.RETIREAMT, IR8AR.PENSIONAMT, "
    "IR8AR.COMMISSIONAMT, IR8AR.TOTAL, IR8AR.VALUEINKIND, IR8AR.PAIDCPF, IR8AR.DIRECTORFEE, IR8AR.VARIANCE, "
    "IR8AR.GRATUITY1, IR8AR.GRATUITY2, IR8AR.GRATUITY3, IR8AR.GRATUITY4, IR8AR.GRATUITY5, IR8AR.CPFEE, "
    "IR8AR.FOOD, "
    "IR8AR.PAYMENT_IN_LIEU, IR8AR.LEAVEPAY, IR8AR.VOLEMPEE, IR8AR.VOLEMPER, IR8AR.PROFIT, IR8AR.TYPE";

} // namespace

TFormDos::TFormDos(db::Connection& connection, const shell::WorkingContext& context,
                   const FormRunOptions& options)
    : conn_(connection), context_(context), options_(options) {
    // A failed read is only remembered here, since a constructor returns no status. The copy into
    // company_ has to follow the read, or it would be taken from an empty map.
    ReadIr8aFormParameters(conn_, context_, payPara1_, ir8aPara_, Messages, readError_);
    company_ = payPara1_;
}

QVariantMap TFormDos::ReadRow(const QString& sql, const QVariantMap& binds, QString& error) const {
    return ReadFirstRow(conn_, sql, binds, error);
}

// The ending goes to the printer bytes alone. With toViewer false the line is printed but left out
// of the viewer, for lines the viewer skips or shows differently.
void TFormDos::Line(const QString& prefix, const QString& text, const QByteArray& end, bool toViewer) {
    Bytes += dos::Encode(prefix + text) + end;
    if (toViewer)
        ViewerLines << prefix + text;
}

// An empty line on paper, but 80 blanks in the viewer.
void TFormDos::NewLine() {
    Bytes += LFCR;
    ViewerLines << B(80);
}

// Failures before the printer is opened turn the viewer off, as there is nothing to show; later
// ones leave ShowViewer at its default. Both buffers are emptied first, so a second call does not
// repeat earlier forms.
DosRunResult TFormDos::beginwrite(RunFeedback& feedback) {
    DosRunResult result;
    Bytes.clear();
    ViewerLines.clear();
    // Works on company_ alone; payPara1_ keeps the values read by the constructor, and WriteForm
    // still takes the address and telephone from it.
    ApplyChosenCompany(conn_, context_, company_, Messages, readError_);
    if (!readError_.isEmpty()) {
        result.Status = RunStatus::Error;
        result.Message = readError_;
        result.ShowViewer = false;
        return result;
    }

    db::Query q(conn_);
    // Indexes 0 to 4 choose a sort clause; others, such as -1 or 5, fall back to the order of
    // INCOME_TAX_AC_NO.
    const int sort = options_.SortIndex;
    forms::BuildIr8aEmployeeQuery(q, context_, options_,
                                  {QString::fromLatin1(EmployeeColumns), true, false,
                                   sort >= 0 && sort < 5 ? forms::EmployeeSortClause(sort)
                                                         : QStringLiteral("order by employee.INCOME_TAX_AC_NO")});
    if (!q.open()) {
        result.Status = RunStatus::Error;
        result.Message = q.lastError();
        result.ShowViewer = false;
        return result;
    }

    // The empty name is tried first, and the printer named in the options only when that fails.
    const std::unique_ptr<rawprint::Printer> printer = rawprint::createPrinter();
    if (!printer->open(QString()) && !printer->open(options_.PrinterName)) {
        result.Status = RunStatus::Error;
        result.Message = QStringLiteral("error ") + QString::number(printer->error());
        return result;
    }
    if (!printer->startDocument(QStringLiteral("IR8A.txt"))) {
        result.Status = RunStatus::Error;
        result.Message = QStringLiteral("error ") + QString::number(printer->error());
        return result;
    }

    feedback.BeginProgress(q.recordCount(), QStringLiteral("Printing in progress !"));
    // With no employees the loop body is skipped, and the document is ended with Forms at its
    // initial value.
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // Cancelling takes effect between forms: those already written stay in the document, which
        // is still ended below.
        if (!feedback.StepProgress()) {
            result.Status = RunStatus::Cancelled;
            break;
        }
        // Keys are put in upper case because WriteForm looks them up that way, while some columns
        // are selected in lower case.
        QVariantMap row;
        for (const QString& field : q.fieldNames())
            row.insert(field.toUpper(), q.value(field));
        QString error;
        // An employee without a record here gets an empty map; the cells drawn from it then print
        // blank or NA, and the form is still printed.
        const QVariantMap appendix =
            ReadRow(QStringLiteral("SELECT * FROM IRDX8A WHERE \"YEAR\"=:YEAR AND EMPCODE=:EMP_NO LIMIT 1"),
                    {{QStringLiteral("YEAR"), context_.IncomeYear.trimmed()},
                     {QStringLiteral("EMP_NO"), row.value(QStringLiteral("EMP_NO")).toString().trimmed()}},
                    error);
        // Marks where this form starts in Bytes. If earlier forms took 3000 bytes, this one is
        // sent from offset 3000, and a failed one is cut back to 3000.
        const int before = int(Bytes.size());
        if (error.isEmpty())
            WriteForm(row, appendix, error);
        if (!error.isEmpty()) {
            // The form is not sent with cells a failed statement left empty.
            Bytes.truncate(before);
            result.Status = RunStatus::Error;
            result.Message = error;
            break;
        }
        ++result.Forms;
        if (!printer->write(Bytes.mid(before)))
            break;
    }
    feedback.EndProgress();
    // endDocument stands first in the condition so that it runs even after a cancel or an error.
    // An earlier status is kept and not replaced by the printer's error.
    if (!printer->endDocument() && result.IsOk()) {
        result.Status = RunStatus::Error;
        result.Message = QStringLiteral("error ") + QString::number(printer->error());
    }
    return result;
}

// Writes one page from top to bottom. Both outcomes of a choice write the same number of lines, so
// a cell left out must still print as blanks, or everything below it moves up. A failed lookup
// does not stop the method; it sets the error, and the caller discards the page.
void TFormDos::WriteForm(const QVariantMap& row, const QVariantMap& appendix, QString& error) {
    const auto text = [&row](const char* field) { return row.value(QString::fromLatin1(field)).toString(); };
    const auto amt = [&row](const char* field) { return money(row.value(QString::fromLatin1(field))); };
    const auto para = [this](const char* field) { return ir8aPara_.value(QString::fromLatin1(field)); };
    const auto app = [&appendix](const char* field) { return appendix.value(QString::fromLatin1(field)); };
    const auto pay1 = [this](const char* field) {
        return payPara1_.value(QString::fromLatin1(field)).toString();
    };
    // Type L marks a supplementary form, on which many cells below are blanked or set to NA.
    const bool supplement = text("TYPE") == QLatin1String("L");

    // In ESC/P, ESC @ resets the printer, so settings of the previous page do not carry over. The
    // literal is split because "\x1b2" would be read as one hexadecimal escape. Control codes go
    // to Bytes alone and never reach the viewer.
    Bytes += QByteArray("\x1b@\n\x1b"
                        "2\x1b:");
    NewLine();
    if (supplement)
        Line(B(5), R(QStringLiteral("Supplementary"), 88), LFCRCR);
    else
        NewLine();
    NewLine();
    NewLine();

    const QString identity = ir8a::EmployeeTaxReference(text("NEW_IC"), text("INCOME_TAX_AC_NO"),
                                                        text("EMP_PASS_AC_NO"), text("PASSPORT_NO"));
    // Four blanks and a cell of 50 put the identity at column 55.
    Line(B(4), L(company_.value(QStringLiteral("CO_REG")).toString(), 50) + identity, LF);
    NewLine();
    NewLine();

    // All three texts are 8 wide, so the marital status after them keeps its column.
    const QString sex = text("SEX") == QLatin1String("M")   ? QStringLiteral("MALE    ")
                        : text("SEX") == QLatin1String("F") ? QStringLiteral("FEMALE  ")
                                                            : B(8);
    static const QHash<QString, QString> marital{{QStringLiteral("M"), QStringLiteral("MARRIED")},
                                                 {QStringLiteral("S"), QStringLiteral("SINGLE")},
                                                 {QStringLiteral("D"), QStringLiteral("DIVORCED")},
                                                 {QStringLiteral("W"), QStringLiteral("WIDOWED")},
                                                 {QStringLiteral("P"), QStringLiteral("SEPARATED")}};
    // A marital status that is empty or not in the table prints as SINGLE.
    Line(B(3),
         L(text("EMP_NAME"), 50) + L(ir8a::DateText(row.value(QStringLiteral("DOB"))), 15) + sex +
             L(marital.value(text("MARITAL_STATUS"), QStringLiteral("SINGLE")), 10),
         LFCR);
    NewLine();
    Line(B(3), L(text("ADDR1"), 83), LFCR);
    Line(B(3), L(text("ADDR2"), 83), LFCR);
    QString addr3 = text("ADDR3");
    if (!text("POSTAL_CODE").isEmpty())
        addr3 += QStringLiteral(" POSTAL CODE (") + text("POSTAL_CODE") + QLatin1Char(')');
    // Without a matching row the code itself is printed; a row with an empty description prints
    // blank.
    const QVariantMap occupation =
        ReadRow(QStringLiteral("SELECT \"DESC\" FROM CODE WHERE CATEGORY = 'OCU' AND CODE = :CODE"),
                {{QStringLiteral("CODE"), text("OCCUPATION_CODE")}}, error);
    Line(B(3),
         L(addr3, 50) + L(occupation.isEmpty() ? text("OCCUPATION_CODE")
                                               : occupation.value(QStringLiteral("DESC")).toString(),
                          30),
         LF);
    NewLine();
    NewLine();

    // When EMPMERGE has a row with this employee as EMP_NO2, its hire date replaces the employee's
    // own. The test is whether the row exists, so an empty date in it prints blank.
    const QVariantMap merge =
        ReadRow(QStringLiteral("SELECT HIRED_DATE FROM EMPMERGE WHERE EMP_NO2 = :EMP_NO"),
                {{QStringLiteral("EMP_NO"), text("EMP_NO")}}, error);
    // Only dates within the income year are printed. For 1998, a hire date in March 1998 shows and
    // one in 1997 leaves the cell blank.
    const auto inYear = [this](const QVariant& v) {
        const QDate d = ir8a::DateValue(v);
        return d.isValid() && d.year() == context_.IncomeYearNo() ? ir8a::DateText(v) : QString();
    };
    Line(B(5),
         R(inYear(merge.isEmpty() ? row.value(QStringLiteral("HIRED_DATE"))
                                  : merge.value(QStringLiteral("HIRED_DATE"))),
           53) +
             R(inYear(row.value(QStringLiteral("TERMINATION_DATE"))), 22),
         LF);
    NewLine();
    NewLine();

    // The note shows the amount without its sign: -150 prints as (Less NSP 150.00). GROSSWAGE
    // beside it is printed as stored; nothing is subtracted here.
    const Currency nsp = amt("NSPAMT");
    const QString nspText = !supplement && !nsp.isZero()
                                ? QStringLiteral("(Less NSP ") + amount(nsp.abs()) + QLatin1Char(')')
                                : QString();
    Line(B(5), B(30) + L(nspText, 27) + R(amountOrNa(amt("GROSSWAGE")), 28), LF);
    NewLine();

    // The date is printed only beside a bonus that is not zero. A supplement takes it from the
    // 1997 parameter; other forms prefer a valid DIRECTOR_APPROVAL of the appendix record and fall
    // back to the 1998 parameter.
    QString bonusDate = B(4);
    if (!amt("BONUS").isZero()) {
        QVariant date;
        if (supplement)
            date = para("1997_BONUS_DECLARED");
        else if (ir8a::DateValue(app("DIRECTOR_APPROVAL")).isValid())
            date = app("DIRECTOR_APPROVAL");
        else
            date = para("1998_BONUS_DECLARED");
        bonusDate = dayMonth(date);
    }
    Line(B(5), R(bonusDate, 26) + R(amountOrNa(amt("BONUS")), 59), LF);
    NewLine();

    // Unlike the bonus date, this DIRECTOR_APPROVAL comes from the parameters, not from the
    // appendix record.
    const QString directorDate =
        !supplement && !amt("DIRECTORFEE").isZero() ? dayMonth(para("DIRECTOR_APPROVAL")) : B(4);
    Line(B(5),
         supplement ? R(directorDate, 35) + R(amountOrNa(amt("DIRECTORFEE")), 48)
                    : R(directorDate, 37) + R(amountOrNa(amt("DIRECTORFEE")), 48),
         LF);
    NewLine();

    // The dashes strike out one of two preprinted choices: payment O strikes the first, M the
    // second, and other values neither. Each run of dashes is as wide as the blanks it replaces (7
    // and 11), so the amount ends at column 90 either way.
    const bool commission = !amt("COMMISSIONAMT").isZero() && !supplement;
    const QString payment = para("COMM_PAYMENT").toString();
    Line(B(5),
         R(commission ? period(para("COMM_PERIOD1").toString()) : QString(), 28) + B(6) +
             L(commission ? period(para("COMM_PERIOD2").toString()) : QString(), 18) +
             (commission && payment == QLatin1String("O") ? QStringLiteral("  -----") : B(7)) +
             (commission && payment == QLatin1String("M") ? QStringLiteral(" ----------") : B(11)) +
             R(amountOrNa(amt("COMMISSIONAMT")), 15),
         LFCR);
    Line(B(5), R(amountOrNa(amt("PENSIONAMT")), 85), LFCR);
    // On a supplement the three parts print NA, but the last cell still adds up their stored
    // amounts.
    const auto naForSupplement = [&](const char* field) {
        return supplement ? QStringLiteral("NA") : amountOrNa(amt(field));
    };
    Line(B(5),
         R(naForSupplement("TRANSAMT"), 25) + R(naForSupplement("ENTERAMT"), 20) +
             R(naForSupplement("OTHERAMT"), 20) +
             R(amountOrNa(amt("TRANSAMT") + amt("ENTERAMT") + amt("OTHERAMT")), 20),
         LF);
    NewLine();

    // GRATUITYAMT and the five gratuities use amount, not amountOrNa, so zero prints as 0.00.
    Line(B(5),
         B(22) + L(supplement ? QString() : app("LUMPSUM_DESC1").toString(), 40) +
             R(amount(amt("GRATUITYAMT")), 23),
         LFCR);
    // One gratuity above zero is enough to print the years of service; negative amounts do not
    // count, so -100 alone gives NA.
    bool gratuity = false;
    for (const char* g : {"GRATUITY1", "GRATUITY2", "GRATUITY3", "GRATUITY4", "GRATUITY5"})
        gratuity = gratuity || amt(g).sign() > 0;
    Line(B(5),
         B(22) + L(supplement ? QString() : app("LUMPSUM_DESC2").toString(), 40) +
             L(gratuity ? text("LEN_OF_SVS_YRS") + QStringLiteral(" YRS") : QStringLiteral("NA"), 8),
         LFCR);
    Line(B(5), R(amount(amt("GRATUITY1")), 20) + R(amount(amt("GRATUITY2")), 35), LF);
    Line(B(5), R(amount(amt("GRATUITY3")), 20) + R(amount(amt("GRATUITY4")), 35) + B(28), LF);
    Line(B(5), R(amount(amt("GRATUITY5")), 30) + B(43), LF);
    NewLine();

    // The fund's description appears only when at least one of the two accrued amounts is not
    // zero.
    const Currency accrued1 = money(app("ACCRUED_1"));
    const Currency accrued2 = money(app("ACCRUED_2"));
    Line(B(5),
         B(25) + L(!supplement && (!accrued1.isZero() || !accrued2.isZero()) ? app("FUND_DESC").toString()
                                                                             : QString(),
                   40),
         LFCR);
    // On a supplement the right-hand NA of this line and the next ends three columns further
    // right, at 93.
    Line(B(5),
         B(25) + (supplement ? R(QStringLiteral("NA"), 8) + R(QStringLiteral("NA"), 55)
                             : R(amountOrNa(accrued1), 8) + R(amountOrNa(accrued2), 52)),
         LFCR);
    Line(B(5), supplement ? R(QStringLiteral("NA"), 88) : R(amountOrNa(money(app("FUND_PAID_EMPLOYER"))), 85),
         LF);
    Line(B(5), R(amountOrNa(amt("VARIANCE")), 85), LFCR);
    NewLine();
    Line(B(5), R(amountOrNa(amt("PROFIT")), 85), LFCR);
    const QString benefit = para("DESC").toString();
    Line(B(5),
         B(33) +
             L(!supplement && !benefit.isEmpty() ? QLatin1Char('(') + benefit + QLatin1Char(')') : QString(),
               44) +
             R(amountOrNa(amt("VALUEINKIND")), 8),
         LF);
    NewLine();
    NewLine();
    Line(B(5), R(amountOrNa(amt("TOTAL")), 85), LFCR);
    // Read from the parameters, so the answer is the same on every form of the run; the remark
    // below it is the employee's own.
    const bool taxBorne = para("INCOME_TAX").toString() == QLatin1String("T");
    Line(B(5), B(31) + (taxBorne ? QStringLiteral("YES") : QStringLiteral("NO ")), LFCR);
    Line(B(5), R(!supplement && taxBorne ? app("TAX_REMARK").toString() : QString(), 33) + B(1), LF);
    // Printed but kept out of the viewer.
    Line(B(5), R(QStringLiteral("---------------------"), 46), LF, false);
    // With CPFEE at zero the fund's name is left blank and the amount below reads NA.
    Line(B(5), R(amt("CPFEE").isZero() ? QString() : QStringLiteral("CENTRAL PROVIDENT FUND"), 40), LF);
    Line(B(5), R(amountOrNa(amt("CPFEE")), 85), LF);
    NewLine();
    NewLine();
    Line(B(5), R(amountOrNa(amt("FUNDAMT")), 85), LF);

    // An X leaves the preprinted fund name readable; otherwise dashes strike it out, and on a
    // supplement all five are struck. Blanks and dashes have equal widths, which keeps the later
    // names in place.
    const auto flag = [&](const char* field, const QString& kept, const QString& struck) {
        return !supplement && text(field) == QLatin1String("X") ? kept : struck;
    };
    Line(B(3),
         flag("ISMOSQ", B(12), QStringLiteral("------------")) +
             flag("ISCOMC", B(17), QStringLiteral(" --------------- ")) +
             flag("ISSINDA", B(5), QStringLiteral("---- ")) + flag("ISCDAC", B(3), QStringLiteral("---")) +
             flag("ISEUCF", B(3), QStringLiteral("---")) + QStringLiteral(" ------"),
         LF);
    // In ESC/P, ESC 3 sets the line spacing: 36 units for the feed after the MOSQ line, then 24
    // from there to the end of the page. The literals are split so that the digit 3 is not read as
    // part of the hexadecimal escape.
    Bytes += QByteArray("\x1b"
                        "3\x24");
    Line(B(3), R(amountOrNa(amt("MOSQ")), 87), LFCR);
    Bytes += QByteArray("\x1b"
                        "3\x18");
    NewLine();
    NewLine();

    // The name comes from company_, the address lines below from payPara1_.
    Line(B(3), B(13) + company_.value(QStringLiteral("COMPANY")).toString(), LFCR);
    Line(B(3), B(13) + pay1("CADDR1"), LFCR);
    Line(B(3), B(13) + L(pay1("CADDR2"), 65), LFCR);
    QString caddr3 = pay1("CADDR3");
    if (!pay1("CPOSTAL_CODE").isEmpty())
        caddr3 += QStringLiteral(" POSTAL CODE (") + pay1("CPOSTAL_CODE") + QLatin1Char(')');
    Line(B(3), B(13) + caddr3, LFCR);
    const QString signature = L(para("AUTHORISED_PERSON").toString(), 28) + B(2) +
                              L(para("DESIGNATION").toString(), 20) + L(pay1("CTEL_NO"), 28) +
                              ir8a::DeclarationDate(context_.PrintDate);
    // Printed after two blanks but shown in the viewer after three, hence the separate viewer
    // line.
    Line(B(2), signature, LFCR, false);
    ViewerLines << B(3) + signature;
    // The form feed ejects the page, so the next form starts at the top of a new one. The viewer
    // text gets the same character as its page mark.
    Bytes += QByteArray("   \x0c");
    ViewerLines << B(4) + QChar(0x0C);
}
