// The raw IR8A text job for the dot-matrix printer over a small fixture (user FX, employee E00001 with
// an IR8A record paid commission and a supplementary record): the job's bytes and the viewer's lines
// against reviewed golden files, the form's control sequences, and the job without a printer.
#include "forms/FormDos.h"
#include "PrintDateCases.h"
#include "engine/GenerationFixture.h"
#include "platform/print/RawPrint.h"
#include "support/GoldenFile.h"
#include "support/RecordingRunFeedback.h"

#include <gtest/gtest.h>

namespace {

// The bytes as reviewable text: control bytes as <XX>, a line break after each line feed.
QByteArray visible(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        // The cast is needed because char may be signed: 0xE9 would be negative, and would not
        // give the two digits E9. Bytes from 0x20 to 0x7E stay as they are. ESC becomes <1B>, and
        // a line feed becomes <0A> followed by a real line break, so that the golden file can be
        // compared line by line.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F)
            out += '<' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0') + '>';
        else
            out += c;
        if (c == '\n')
            out += '\n';
    }
    return out;
}

// Fixes every value of E00001 that the tests look for on paper, so the golden files do not depend
// on what the demo data holds for that employee.
class FormDos : public generation_test::GenerationDemo {
protected:
    void SetUp() override {
        GenerationDemo::SetUp();
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, OCCUPATION, LEN_OF_SVS_YRS) "
                            "VALUES ('E00001', 'FX', 'NOSUCH', 3)"));
        // The employee's demo rows in these two tables are removed so that they cannot add
        // anything to the form.
        exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = 'E00001'"));
        exec(QStringLiteral("DELETE FROM EMPMERGE WHERE EMP_NO2 = 'E00001'"));
        exec(QStringLiteral(
            "UPDATE EMPLOYEE SET EMP_NAME = 'TAN AH KOW', NEW_IC = 'S1234567D', DOB = '1980-02-29', SEX = "
            "'M', "
            "MARITAL_STATUS = 'M', ADDR1 = '1 KOVRA ROAD', ADDR2 = '#02-01', ADDR3 = 'SINGAPORE', "
            "POSTAL_CODE = '049315', HIRED_DATE = '2022-03-01', TERMINATION_DATE = NULL WHERE EMP_NO = "
            "'E00001'"));
        exec(QStringLiteral("UPDATE PAYPARA1 SET COMPANY = 'KOVRA DEMO PTE LTD', CO_REG = '199912345K', "
                            "CTEL_NO = '62345678' WHERE YEAR = '2022'"));
        exec(QStringLiteral(
            "UPDATE IR8APARA SET COMM_PERIOD1 = '202201', COMM_PERIOD2 = '202212', COMM_PAYMENT = 'O', "
            "INCOME_TAX = 'F', AUTHORISED_PERSON = 'LIM BEE LIAN', DESIGNATION = 'DIRECTOR', \"DESC\" = "
            "'CAR', "
            "\"1998_BONUS_DECLARED\" = '2022-12-15', \"1997_BONUS_DECLARED\" = NULL WHERE YEAR = '2022'"));
        // Two records make two forms for the one employee. Type C carries the commission of 1000
        // that is checked as 1,000.00, and type L, with a bonus only, gives the supplementary
        // form. The negative NSPAMT brings a minus sign and cents into the job.
        exec(QStringLiteral(
            "INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, BONUS, COMMISSIONAMT, NSPAMT, "
            "CPFEE, "
            "MOSQ, TOTAL, TRANSAMT, ISMOSQ, ISCOMC, ISSINDA, ISCDAC, ISEUCF) VALUES "
            "('FX', 'E00001', 'C', 'O', 45000, 5000, 1000, -150.5, 900, 2, 51000, 1200, 'X', 'X', 'X', 'X', "
            "'X'), "
            "('FX', 'E00001', 'L', 'O', 0, 1500, 0, 0, 0, 0, 1500, 0, 'X', 'X', 'X', 'X', 'X')"));
        // The logon and the IR8APARA row of 2022 are given the same registration number.
        context.CoReg = QStringLiteral("199912345K");
        exec(QStringLiteral("UPDATE IR8APARA SET CO_REG = '199912345K' WHERE YEAR = '2022'"));
        // The range starts and ends at the same number, so just this employee is printed.
        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00001");
        options.PrinterName = QStringLiteral("Office Dot Matrix");
    }

    FormRunOptions options;
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(FormDos, JobAndViewerOfAnIr8aAndASupplementaryRecordMatchTheirGoldenFiles) {
    rawprint::SpoolerGuard spooler;
    spooler->printers = {QStringLiteral("Office Dot Matrix")};
    // The print date is part of the signature line, so it has to be fixed for the golden files to
    // match on any day.
    context.PrintDate = QDate(2023, 2, 15);
    TFormDos form(*conn, context, options);
    const DosRunResult printed = form.beginwrite(feedback);
    ASSERT_TRUE(printed.IsOk()) << printed.Message.toStdString();
    EXPECT_EQ(printed.Forms, 2);
    ASSERT_EQ(spooler->jobs.size(), 1u);
    const rawprint::MemorySpooler::Job& job = spooler->jobs[0];
    EXPECT_EQ(job.printer, QStringLiteral("Office Dot Matrix"));
    EXPECT_EQ(job.documentName, QStringLiteral("IR8A.txt"));
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.bytes, form.Bytes);
    EXPECT_EQ(feedback.progressTexts.value(0), QStringLiteral("Printing in progress !"));

    // Each form: the reset and spacing codes, 61 line feeds, the spacing changes after lines 53 and 54,
    // three blanks and a form feed.
    const QList<QByteArray> forms = job.bytes.split('\x0c');
    ASSERT_EQ(forms.size(), 3);
    EXPECT_TRUE(forms[2].isEmpty());
    for (int f = 0; f < 2; ++f) {
        const QByteArray& form1 = forms[f];
        EXPECT_TRUE(form1.startsWith(QByteArray("\x1b\x40\x0a\x1b\x32\x1b\x3a"))) << f;
        EXPECT_TRUE(form1.endsWith("   ")) << f;
        EXPECT_EQ(form1.count('\n'), 61) << f;
        // Here lines[n] is what follows the nth line feed, so the spacing codes expected at the
        // start of 53 and 54 come right after those line feeds. The count includes the line feed
        // within the opening codes.
        const QList<QByteArray> lines = form1.split('\n');
        EXPECT_TRUE(lines[53].startsWith(QByteArray("\x1b\x33\x24"))) << f;
        EXPECT_TRUE(lines[54].startsWith(QByteArray("\r\x1b\x33\x18"))) << f;
    }
    const QList<QByteArray> current = forms[0].split('\n');
    EXPECT_EQ(current[52], QByteArray(43, ' ') + " ------");
    // The piece begins with a carriage return because the job sends it after the line feed, and
    // the split leaves it on the next line. The period 202201 to 202212 is printed as 2022/01 and
    // 2022/12, and the amount is set right in 15 columns.
    EXPECT_EQ(current[24], "\r" + QByteArray(5, ' ') + QByteArray("2022/01").rightJustified(28, ' ') +
                               QByteArray(6, ' ') + QByteArray("2022/12").leftJustified(18, ' ') + "  -----" +
                               QByteArray(11, ' ') + QByteArray("1,000.00").rightJustified(15, ' '));
    const QList<QByteArray> supplement = forms[1].split('\n');
    EXPECT_EQ(supplement[52], "   ------------ --------------- ---- ------ ------");
    EXPECT_TRUE(supplement[2].trimmed().endsWith("Supplementary"));

    EXPECT_TRUE(
        testing_support::matchesGoldenFile(QStringLiteral("forms/dos-ir8a-job.txt"), visible(job.bytes)));
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("forms/dos-ir8a-viewer.txt"),
                                                   form.ViewerLines.join(QLatin1Char('\n')).toUtf8() + '\n'));
}

TEST_F(FormDos, WithoutAnyPrinterNothingIsSpooledAndTheViewerStaysEmpty) {
    rawprint::SpoolerGuard spooler;
    // The spooler refuses to open with this code, and the message must pass it on as "error 1030".
    // ShowViewer is set even so, although no form was built and there are no lines to show.
    spooler->openError = 1030;
    TFormDos form(*conn, context, options);
    const DosRunResult printed = form.beginwrite(feedback);
    EXPECT_TRUE(printed.IsError());
    EXPECT_EQ(printed.Message, QStringLiteral("error 1030"));
    EXPECT_TRUE(printed.ShowViewer);
    EXPECT_TRUE(spooler->jobs.empty());
    EXPECT_TRUE(form.ViewerLines.isEmpty());
}

TEST_F(FormDos, AnEmptyRangeGivesAnEmptyJobAndTheDefaultPrinterComesFirst) {
    rawprint::SpoolerGuard spooler;
    spooler->printers = {QStringLiteral("Office Dot Matrix"), QStringLiteral("Default Laser")};
    // Both printers exist and the options ask for the dot matrix one, yet the job has to go to the
    // default printer.
    spooler->defaultPrinter = QStringLiteral("Default Laser");
    // No employee lies in the range Z to Z. That is no error: a job is still opened and properly
    // ended, with no bytes in it.
    options.EmpNo1 = QStringLiteral("Z");
    options.EmpNo2 = QStringLiteral("Z");
    TFormDos form(*conn, context, options);
    const DosRunResult printed = form.beginwrite(feedback);
    ASSERT_TRUE(printed.IsOk());
    ASSERT_EQ(spooler->jobs.size(), 1u);
    EXPECT_EQ(spooler->jobs[0].printer, QStringLiteral("Default Laser"));
    EXPECT_TRUE(spooler->jobs[0].bytes.isEmpty());
    EXPECT_TRUE(spooler->jobs[0].ended);
    EXPECT_TRUE(form.ViewerLines.isEmpty());
}

// The last argument true puts the blanks in front, false puts them behind. A text longer than the
// width comes back whole, so ABCDEF in 3 columns pushes the rest of its line to the right instead
// of losing characters. Encode gives one byte per character, such as 0x96 for the dash and 0x80
// for the euro sign, and a question mark for the Chinese character.
TEST(DosText, PaddingNeverCutsAndTheCodePageReplacesWhatItLacks) {
    EXPECT_EQ(dos::Pad(QStringLiteral("AB"), 5, true), QStringLiteral("   AB"));
    EXPECT_EQ(dos::Pad(QStringLiteral("AB"), 5, false), QStringLiteral("AB   "));
    EXPECT_EQ(dos::Pad(QStringLiteral("ABCDEF"), 3, true), QStringLiteral("ABCDEF"));
    EXPECT_EQ(dos::Encode(QStringLiteral("Caf\u00e9 \u2013 \u20ac \u4e2d")),
              QByteArray("Caf\xe9 \x96 \x80 ?"));
}

TEST_F(FormDos, AConfirmedStopEndsTheJobNormallyAfterTheCurrentEmployee) {
    rawprint::SpoolerGuard spooler;
    spooler->printers = {QStringLiteral("Office Dot Matrix")};
    // The employee has two records and the stop comes at the second step, so it falls between the
    // two forms. The first is complete with its form feed, and the job is closed in the spooler
    // instead of being left open.
    feedback.stopAtStep = 2;
    TFormDos form(*conn, context, options);
    const DosRunResult printed = form.beginwrite(feedback);
    EXPECT_TRUE(printed.IsCancelled());
    EXPECT_EQ(printed.Forms, 1);
    ASSERT_EQ(spooler->jobs.size(), 1u);
    EXPECT_TRUE(spooler->jobs[0].ended);
    EXPECT_EQ(spooler->jobs[0].bytes.count('\x0c'), 1);
    EXPECT_EQ(feedback.ended, 1);
}

// The signature line ends with the logon's print date in columns 81 to 90 of the job (82 to 91 of the
// viewer, whose prefix is a blank longer), on every form.
TEST_F(FormDos, EveryFormIsSignedWithThePrintDateOfTheLogon) {
    for (const form_test::PrintDateCase& c : form_test::PrintDateCases) {
        // A new spooler for each date keeps the check for exactly one job valid in every round.
        rawprint::SpoolerGuard spooler;
        spooler->printers = {QStringLiteral("Office Dot Matrix")};
        context.PrintDate = c.printDate;
        TFormDos form(*conn, context, options);
        const DosRunResult printed = form.beginwrite(feedback);
        ASSERT_TRUE(printed.IsOk()) << c.name << ": " << printed.Message.toStdString();
        QStringList dates;
        for (const QString& line : form.ViewerLines)
            if (line.startsWith(QStringLiteral("   LIM BEE LIAN ")))
                dates << line.mid(81);
        // The date is expected twice, joined by a bar, once for each of the two forms.
        EXPECT_EQ(dates.join(QLatin1Char('|')).toStdString(), std::string(c.printed) + '|' + c.printed)
            << c.name;
        ASSERT_EQ(spooler->jobs.size(), 1u) << c.name;
        // In the job the date must follow the telephone number, filled up to 28 columns, and be
        // followed at once by the line end. Two matches mean that both forms carry it.
        EXPECT_EQ(
            spooler->jobs[0].bytes.count(QByteArray("62345678").leftJustified(28, ' ') + c.printed + "\n\r"),
            2)
            << c.name;
    }
}
