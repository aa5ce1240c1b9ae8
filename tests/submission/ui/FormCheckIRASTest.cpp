// "IRAS Checker Dialog" on files written here: the stretch of a line and the last line's length.
#include "submission/ui/FormCheckIRAS.h"

#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QByteArray record(const QByteArray& start, int width)
{
    QByteArray r = start;
    r.append(QByteArray(width - r.size(), ' '));
    return r;
}

class FormCheckIRASTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Header, one detail and the trailer of an IR8A file, each 1200 characters and CR LF.
        ir8a = write("IR8A.TXT", record("0120220871234567890", 1200).replace(260, 4, "IR8A") + "\r\n" +
                                         record("11S1234567D   TAN AH KOW", 1200) + "\r\n" +
                                         record("21     000000066234", 1200) + "\r\n");
    }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = env.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Runs "Check" on the form with the file, line and positions given.
    void check(const QString& file, const QString& line, const QString& start, const QString& end)
    {
        form.EditFILENAME->setText(file);
        form.edLine->setText(line);
        form.EditStPos->setText(start);
        form.EditEndPos->setText(end);
        form.Button1Click();
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    TFormCheckIRAS form;
    QString ir8a;
};

TEST_F(FormCheckIRASTest, StartsWithItsCaptionsAndZeroPositions)
{
    EXPECT_EQ(form.windowTitle(), "IRAS Checker Dialog");
    EXPECT_EQ(form.EditStPos->text(), "0");
    EXPECT_EQ(form.EditEndPos->text(), "0");
    EXPECT_EQ(form.lblLEN->text(), "Record length               ");
    EXPECT_EQ(form.Button3->toolTip(), "Change Path");
}

TEST_F(FormCheckIRASTest, ShowsTheStretchOfTheLineAndTheLengthOfTheLastLineRead)
{
    struct Case {
        const char* line;
        const char* start;
        const char* end;
        const char* result;
        const char* length;
    };
    const Case cases[] = {
        {"1", "1", "1", "0", "Record Length : 1200"},
        {"1", "2", "1", "", "Record Length : 1200"},
        {"1", "0", "0", "", "Record Length : 1200"},
        {"1", "261", "264", "IR8A", "Record Length : 1200"},
        {"2", "3", "11", "S1234567D", "Record Length : 1200"},
        {"3", "1", "2", "21", "Record Length : 1200"},
        {"3", "-5", "1", "2", "Record Length : 1200"},       // positions before the line start at 1
        {"2", "1197", "1300", "    ", "Record Length : 1200"},  // and end with the line
        {"9", "1", "1", "", "Record Length : 1200"},       // past the end: the last line's length
    };
    for (const Case& c : cases) {
        form.EditResult->setText("old");
        check(ir8a, c.line, c.start, c.end);
        EXPECT_EQ(form.EditResult->text(), QString::fromLatin1(c.result))
            << "line " << c.line << " from " << c.start << " to " << c.end;
        EXPECT_EQ(form.lblLEN->text(), QString::fromLatin1(c.length)) << "line " << c.line;
    }
    EXPECT_TRUE(ui->messages().isEmpty());
}

TEST_F(FormCheckIRASTest, ReadsTheLastLineOfAShortFileAndOfAnEmptyOne)
{
    const QString shortFile = write("SHORT.TXT", "ABC\r\nDEFGH\nXY");
    check(shortFile, "2", "1", "9");
    EXPECT_EQ(form.EditResult->text(), "DEFGH");
    EXPECT_EQ(form.lblLEN->text(), "Record Length : 5");
    check(shortFile, "7", "1", "9");
    EXPECT_EQ(form.EditResult->text(), "");
    EXPECT_EQ(form.lblLEN->text(), "Record Length : 2");
    check(write("EMPTY.TXT", ""), "1", "1", "1");
    EXPECT_EQ(form.lblLEN->text(), "Record Length : 0");
}

TEST_F(FormCheckIRASTest, AMissingFileOrAValueThatIsNoWholeNumberIsShownAndChangesNothing)
{
    struct Case {
        QString file;
        const char* line;
        const char* start;
        const char* end;
        QString message;
    };
    const Case cases[] = {
        {env.path() + "/NONE.TXT", "1", "1", "1", "The file \"" + env.path() + "/NONE.TXT\" cannot be read: "},
        {"", "1", "1", "1", "The file \"\" cannot be read: "},
        {ir8a, "x", "1", "1", "The line \"x\" is not a whole number."},
        {ir8a, "", "1", "1", "The line \"\" is not a whole number."},
        {ir8a, "1", "1.5", "1", "The start position \"1.5\" is not a whole number."},
        {ir8a, "1", "1", "9z", "The end position \"9z\" is not a whole number."},
    };
    for (const Case& c : cases) {
        ui->clear();
        form.lblLEN->setText("before");
        check(c.file, c.line, c.start, c.end);
        ASSERT_EQ(ui->messages().size(), 1) << c.message.toStdString();
        EXPECT_TRUE(ui->messages().front().startsWith(c.message)) << ui->messages().front().toStdString();
        EXPECT_EQ(ui->shown().front().icon, ui::Icon::Error);
        EXPECT_EQ(form.EditResult->text(), "");
        EXPECT_EQ(form.lblLEN->text(), "before");
    }
}

TEST_F(FormCheckIRASTest, TheButtonBesideTheNameChoosesTheFile)
{
    form.EditFILENAME->setText(ir8a);
    ui->onOpenFile(env.path() + "/OTHER.TXT");
    form.Button3Click();
    EXPECT_EQ(form.EditFILENAME->text(), env.path() + "/OTHER.TXT");
    ui->onOpenFile(QString());  // cancelled
    form.Button3Click();
    EXPECT_EQ(form.EditFILENAME->text(), env.path() + "/OTHER.TXT");
}

TEST_F(FormCheckIRASTest, TheMainWindowsCommandShowsTheDialogAndFreesIt)
{
    bool shown = false;
    ui->onDialog([&](QDialog& d) {
        shown = true;
        EXPECT_EQ(&d, FormCheckIRAS);
        EXPECT_NE(dynamic_cast<TFormCheckIRAS*>(&d), nullptr);
        return int(QDialog::Rejected);
    });
    RunIrasFileChecker();
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormCheckIRAS, nullptr);
}

} // namespace
