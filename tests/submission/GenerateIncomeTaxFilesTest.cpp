// The income-tax run over the demo company: generation, then the IR8A file of every selected
// employee; the run's refusals before anything is written; the Appendix 8B names it clears.
#include "SubmissionDemo.h"
#include "engine/GenerationModules.h"
#include "payroll/DemoStaff.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxPreparation.h"
#include "submission/SubmissionEmployee.h"
#include "platform/paths/StagedFiles.h"
#include "support/ChildRun.h"
#include "support/IncomeTaxLayoutChecker.h"
#include "support/RecordingRunFeedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

namespace {

class IncomeTaxRun : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        options.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
        options.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
        options.App8aFile = dir.filePath(QStringLiteral("APP8A.TXT"));
        options.App8bFile = dir.filePath(QStringLiteral("APP8B.txt"));
        options.RunDate = QDate(2023, 1, 3);
    }

    // The run as the window starts it, telling `with` (the fixture's recording feedback unless a
    // test needs one of its own).
    IncomeTaxRunResult run(RunFeedback& with)
    {
        TDataModule4 dm(*conn, context, with);
        GenerationModules modules(*conn, context, with);
        IncomeTaxErrorLog log(*conn, context.UserId);
        IncomeTaxRunResult result = GenerateIncomeTaxFiles(dm, &modules, options, log, with);
        logged = log.Messages();
        return result;
    }
    IncomeTaxRunResult run() { return run(feedback); }

    // A previous year's bonus paid in the income year for the user's first employee, so the run also
    // writes the supplementary file.
    void PlantSupplement()
    {
        exec(QStringLiteral("UPDATE IR8APARA SET PAID_1997_1998 = 'T', BONUS_PERIOD = '202201' WHERE YEAR = '2022'"));
        const QString someone = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
        exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP) VALUES (:E, '202201', '9', 1000)"),
             {{"E", someone}});
        options.SupplementFile = dir.filePath(QStringLiteral("SUPP.TXT"));
        options.WriteSupplement = true;
    }

    // The dialog's default names made at the given minute of 14:00 on 3 January 2023.
    void nameAsTheDialogAt(int minute)
    {
        const OutputNames names = IncomeTaxFileNames(dir.path(), QStringLiteral("DEMO"),
                                                     [&] { return QDateTime(QDate(2023, 1, 3), QTime(14, minute)); });
        options.Ir8aFile = names.Ir8a;
        options.Ir8sFile = names.Ir8s;
        options.App8aFile = names.App8a;
        options.App8bFile = names.App8b;
        options.SupplementFile = names.Supplement;
    }

    std::map<QString, QByteArray> folder() const { return testing_support::FolderContents(dir.path()); }

    QTemporaryDir dir;
    IncomeTaxRunOptions options;
    RecordingRunFeedback feedback;
    QStringList logged;
};

// Keeps each file as the run wrote it under its temporary name, read whenever a next file begins
// (so every file but the last is whole): a run that logs a row puts no file out.
struct KeepingStaged : RecordingRunFeedback {
    void SetProgressText(const QString& text) override
    {
        RecordingRunFeedback::SetProgressText(text);
        if (!text.startsWith(QStringLiteral("Ready for writing")))
            return;
        const QDir folder(path);
        for (const QString& name : folder.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                kept[name.mid(1).section(QLatin1Char('.'), 0, -3)] = file.readAll();
        }
    }
    QString path;
    std::map<QString, QByteArray> kept;  // by the file's final name
};

} // namespace

TEST_F(IncomeTaxRun, TheDemoCompanyGivesCheckedFilesOfEverySelectedEmployeeAndLogsNothing)
{
    using payroll::CastRole;
    using payroll::DemoStaff;
    // The writers meet employees without NRIC or FIN where no check grid ran before them (an API
    // batch): the work permit and the passport then identify the cast's two foreigners.
    exec(QStringLiteral("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = '' WHERE EMP_NO IN (:W, :P)"),
         {{"W", DemoStaff::castMember(CastRole::WorkPermitHolder)}, {"P", DemoStaff::castMember(CastRole::PassportDirector)}});
    const IncomeTaxRunResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.Generated);
    EXPECT_TRUE(result.Generation.IsOk());
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_FALSE(result.ErrorsLogged);
    EXPECT_EQ(result.FinalLabel, SucceededLabel);
    // The refund member's IR8S, the demo cast's benefits in kind and share acquisitions in groups 1 to 10.
    const QStringList chunks = App8bChunkNames(options.App8bFile, false);
    EXPECT_EQ(result.FilesWritten,
              (QStringList{options.Ir8aFile, options.Ir8sFile, options.App8aFile, chunks[0], chunks[1]}));
    for (const QString& name : result.FilesWritten.mid(1)) {
        const auto kind = name == options.Ir8sFile    ? testing_support::IncomeTaxFile::Ir8s
                          : name == options.App8aFile ? testing_support::IncomeTaxFile::App8a
                                                      : testing_support::IncomeTaxFile::App8b;
        const auto problems = testing_support::CheckIncomeTaxFileAt(kind, name);
        EXPECT_TRUE(problems.empty()) << name.toStdString() << "\n"
                                      << testing_support::DescribeLayoutProblems(problems).toStdString();
    }

    const QStringList selected = rows(QStringLiteral(
        "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN IR8AR R ON R.EMPCODE = S.EMP_NO AND R.USERID = 'MASTER' AND "
        "R.TYPE = 'C' WHERE S.USERID = 'MASTER' ORDER BY S.EMP_NO"));
    ASSERT_GE(selected.size(), 10);
    EXPECT_EQ(result.LabelIR8A, QStringLiteral("Total IR8A Employee Count : %1").arg(selected.size()));

    QFile f(options.Ir8aFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::Ir8a, bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_EQ(bytes.count("\r\n"), selected.size() + 2);

    // The cast's identity forms and the leaver under the cessation provisions.
    QHash<QString, QString> details;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith('1'))
            details.insert(selected.value(details.size()), QString::fromLatin1(line));
    }
    EXPECT_EQ(details.value(DemoStaff::castMember(CastRole::WorkPermitHolder)).mid(1, 13), "40 8123456   ");
    EXPECT_EQ(details.value(DemoStaff::castMember(CastRole::PassportDirector)).mid(1, 13), "6567812345   ");
    const QString old = details.value(DemoStaff::castMember(CastRole::HiredBefore1969));
    EXPECT_EQ(old.mid(271, 16), "2022010120220630");
    EXPECT_EQ(old.mid(395, 1), "Y");
    EXPECT_EQ(old.mid(596, 16), "1966070120220630");
}

// A line break stored in a name and a tab in an address: each logged with its employee, field and
// file, written as a blank, so that every record keeps its width and the files pass their checks.
TEST_F(IncomeTaxRun, AControlCharacterInANameOrAnAddressIsLoggedAndWrittenAsABlank)
{
    using payroll::CastRole;
    using payroll::DemoStaff;
    const QString refund = DemoStaff::castMember(CastRole::FullRefund);
    const QString name = rows(QStringLiteral("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", refund}}).value(0).trimmed();
    ASSERT_TRUE(name.contains(QLatin1Char(' '))) << name.toStdString();
    QString broken = name;
    broken[broken.indexOf(QLatin1Char(' '))] = QLatin1Char('\n');
    exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :N, ADDR1 = :A WHERE EMP_NO = :E"),
         {{"N", broken}, {"A", QStringLiteral("12\tKampong Lane")}, {"E", refund}});

    KeepingStaged keeping;
    keeping.path = dir.path();
    const IncomeTaxRunResult result = run(keeping);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.ErrorsLogged);
    // The logged rows keep the new files from being put out; they are checked as the run wrote them.
    EXPECT_TRUE(result.FilesWritten.isEmpty());
    EXPECT_EQ(folder(), (std::map<QString, QByteArray>{}));
    QString shownName = broken;
    shownName.replace(QLatin1Char('\n'), QStringLiteral("<0A>"));
    const QString start = QStringLiteral("Employee : ") + refund + QStringLiteral(" Fieldname : ");
    for (const QString& file : {QStringLiteral("IR8A.TXT"), QStringLiteral("IR8S.TXT")}) {
        EXPECT_TRUE(logged.contains(start + QStringLiteral("EMP_NAME Value : ") + shownName +
                                    QStringLiteral(" - Invalid special character found! (file ") + file + QLatin1Char(')')))
            << file.toStdString() << "\n" << logged.join('\n').toStdString();
    }
    const bool addressLogged = std::any_of(logged.cbegin(), logged.cend(), [&](const QString& row) {
        return row.startsWith(start + QStringLiteral("ADDRESS Value : 12<09>Kampong Lane")) && row.endsWith(QStringLiteral("(file IR8A.TXT)"));
    });
    EXPECT_TRUE(addressLogged) << logged.join('\n').toStdString();

    const std::pair<QString, testing_support::IncomeTaxFile> files[] = {
        {QStringLiteral("IR8A.TXT"), testing_support::IncomeTaxFile::Ir8a},
        {QStringLiteral("IR8S.TXT"), testing_support::IncomeTaxFile::Ir8s},
    };
    for (const auto& [file, kind] : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(keeping.kept.count(file), 1u);
        const QByteArray& bytes = keeping.kept[file];
        const auto problems = testing_support::CheckIncomeTaxFile(kind, bytes);
        EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
        EXPECT_TRUE(bytes.contains(name.toUpper().toLatin1()));
        EXPECT_FALSE(bytes.contains('\t'));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        if (kind == testing_support::IncomeTaxFile::Ir8a) {
            EXPECT_TRUE(bytes.contains("12 KAMPONG LANE"));
        }
    }
}

TEST_F(IncomeTaxRun, TheDemoCompanyGivesCheckedIr8sAndSupplementFiles)
{
    PlantSupplement();
    const IncomeTaxRunResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.FilesWritten.contains(options.Ir8sFile));
    EXPECT_TRUE(result.FilesWritten.contains(options.SupplementFile));
    EXPECT_NE(result.LabelCountIR8S, "Total IR8S Employee Count : 0");
    EXPECT_EQ(result.LabelIR8ASUP, "Total IR8A Supplement Employee Count : 1");
    const auto ir8s = testing_support::CheckIncomeTaxFileAt(testing_support::IncomeTaxFile::Ir8s, options.Ir8sFile);
    EXPECT_TRUE(ir8s.empty()) << testing_support::DescribeLayoutProblems(ir8s).toStdString();
    // The demo's IR8S form rows from January give the refund employee's first quarter.
    QFile ir8sFile(options.Ir8sFile);
    ASSERT_TRUE(ir8sFile.open(QIODevice::ReadOnly));
    const QByteArray month = QByteArray("000600000000102000000120000") + QByteArray(27, '0');
    int fromForm = 0;
    for (const QByteArray& line : ir8sFile.readAll().split('\n')) {
        if (line.startsWith('1') && line.mid(94, 3 * 54) == month.repeated(3))
            ++fromForm;
    }
    EXPECT_EQ(fromForm, 1);
    const auto supplement =
        testing_support::CheckIncomeTaxFileAt(testing_support::IncomeTaxFile::Ir8aSupplement, options.SupplementFile);
    EXPECT_TRUE(supplement.empty()) << testing_support::DescribeLayoutProblems(supplement).toStdString();

    options.WriteSupplement = false;
    QFile::remove(options.SupplementFile);
    const IncomeTaxRunResult unticked = run();
    ASSERT_TRUE(unticked.IsOk());
    EXPECT_FALSE(QFile::exists(options.SupplementFile));
    EXPECT_TRUE(unticked.LabelIR8ASUP.isEmpty());
}

// The IR8S figures' rows are those of the run, not of the window's opening: the module reads them
// when the IR8S file needs them, and a failed read stops the run without a new file.
TEST_F(IncomeTaxRun, TheIr8sFiguresAreReadByTheRunAndAFailedReadLeavesThePreviousSet)
{
    TDataModule4 dm(*conn, context, feedback);
    GenerationModules modules(*conn, context, feedback);
    IncomeTaxErrorLog log(*conn, context.UserId);
    ASSERT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
    // Without the form's January rows, the refund employee's figures come from the payroll's sums.
    exec(QStringLiteral("DELETE FROM IR8S WHERE PERIOD = '202201'"));
    const IncomeTaxRunResult result = GenerateIncomeTaxFiles(dm, &modules, options, log, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    QFile ir8sFile(options.Ir8sFile);
    ASSERT_TRUE(ir8sFile.open(QIODevice::ReadOnly));
    const QByteArray formQuarter = (QByteArray("000600000000102000000120000") + QByteArray(27, '0')).repeated(3);
    for (const QByteArray& line : ir8sFile.readAll().split('\n'))
        EXPECT_FALSE(line.startsWith('1') && line.mid(94, formQuarter.size()) == formQuarter) << line.left(40).data();
    ir8sFile.close();

    const std::map<QString, QByteArray> previous = folder();
    exec(QStringLiteral("DROP TABLE IR8S"));
    const IncomeTaxRunResult failed = GenerateIncomeTaxFiles(dm, &modules, options, log, feedback);
    EXPECT_TRUE(failed.IsError());
    EXPECT_TRUE(failed.Message.contains(QStringLiteral("IR8S"), Qt::CaseInsensitive)) << failed.Message.toStdString();
    EXPECT_TRUE(failed.FilesWritten.isEmpty());
    // The failed run puts no file out and leaves the set of the run before as it was.
    EXPECT_EQ(folder(), previous);
}

TEST_F(IncomeTaxRun, WithoutTheYearsParameterRowNothingIsWritten)
{
    QFile old(options.Ir8aFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous\r\n");
    old.close();
    const std::map<QString, QByteArray> previous = folder();
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022'"));
    const IncomeTaxRunResult result = run();
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, "Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter.");
    EXPECT_EQ(folder(), previous);
    EXPECT_FALSE(result.Generated);
}

TEST_F(IncomeTaxRun, AStopInsideTheGenerationEndsTheRunWithoutFiles)
{
    feedback.stopAtStep = 2;
    const IncomeTaxRunResult result = run();
    EXPECT_TRUE(result.IsCancelled());
    EXPECT_EQ(result.FinalLabel, CancelledLabel);
    EXPECT_FALSE(QFile::exists(options.Ir8aFile));
}

TEST_F(IncomeTaxRun, ASecondRunWritesTheSameFilesAndTheLinkedRecordsKeepTheWholeYear)
{
    PlantSupplement();
    // Each file as written, its header's creation date masked.
    const auto files = [this](const IncomeTaxRunResult& r) {
        QMap<QString, QByteArray> written;
        for (const QString& name : r.FilesWritten) {
            QFile f(name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            QByteArray header = f.readLine();
            const QByteArray date = options.RunDate.toString(QStringLiteral("yyyyMMdd")).toLatin1();
            EXPECT_TRUE(header.contains(date)) << name.toStdString();
            written.insert(name, header.replace(date, "YYYYMMDD") + f.readAll());
        }
        return written;
    };
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    EXPECT_FALSE(first.ErrorsLogged) << logged.join('\n').toStdString();
    // All five files: IR8A, IR8S, Appendix 8A, the first Appendix 8B chunk and the supplement.
    for (const QString& name : {options.Ir8aFile, options.Ir8sFile, options.App8aFile,
                                App8bChunkNames(options.App8bFile, false)[0], options.SupplementFile})
        EXPECT_TRUE(first.FilesWritten.contains(name)) << name.toStdString();
    const QMap<QString, QByteArray> before = files(first);
    options.RunDate = options.RunDate.addDays(1);
    const IncomeTaxRunResult second = run();
    ASSERT_TRUE(second.IsOk()) << second.Message.toStdString();
    EXPECT_EQ(second.FilesWritten, first.FilesWritten);
    const QMap<QString, QByteArray> after = files(second);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();

    // The rehired leaver and the part-timer whose later contract ceased are each one person employed
    // all year: the period is the whole year and no commencement falls in it.
    using payroll::CastRole;
    using payroll::DemoStaff;
    const QStringList selected = rows(QStringLiteral(
        "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN IR8AR R ON R.EMPCODE = S.EMP_NO AND R.USERID = 'MASTER' AND "
        "R.TYPE = 'C' WHERE S.USERID = 'MASTER' ORDER BY S.EMP_NO"));
    QHash<QString, QString> details;
    for (const QByteArray& line : after.value(options.Ir8aFile).split('\n')) {
        if (line.startsWith('1'))
            details.insert(selected.value(details.size()), QString::fromLatin1(line));
    }
    for (const CastRole role : {CastRole::RehiredRecord, CastRole::SharedTaxNumberActive}) {
        const QString detail = details.value(DemoStaff::castMember(role));
        SCOPED_TRACE(DemoStaff::castMember(role).toStdString());
        ASSERT_EQ(detail.size(), 1201);
        EXPECT_EQ(detail.mid(271, 16), "2022010120221231");
        EXPECT_EQ(detail.mid(596, 8), QString(8, QLatin1Char(' ')));
    }
}

TEST_F(IncomeTaxRun, ARunStoppedAfterItsFirstFileLeavesNoFileUnderAFinalName)
{
    // At the first employee of the IR8S file the IR8A file is complete; a kill at that moment must
    // find it under no final name. The user then stops the run there.
    struct StopInIr8s : RecordingRunFeedback {
        void SetProgressText(const QString& text) override
        {
            RecordingRunFeedback::SetProgressText(text);
            if (text.startsWith(QLatin1String("IR8S Process Employee ")) && visible.isEmpty())
                visible << folder->entryList(QDir::Files | QDir::NoDotAndDotDot) << QStringLiteral("checked");
        }
        bool StepProgress() override { return RecordingRunFeedback::StepProgress() && visible.isEmpty(); }
        const QDir* folder = nullptr;
        QStringList visible;
    };
    const QDir folder(dir.path());
    StopInIr8s stop;
    stop.folder = &folder;
    const IncomeTaxRunResult result = run(stop);
    EXPECT_TRUE(result.IsCancelled()) << result.Message.toStdString();
    EXPECT_EQ(stop.visible, QStringList{"checked"});
    // Nothing is left, temporary files included.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(IncomeTaxRun, CharactersWithoutALatin1ByteInAnyTextFieldAreLoggedAndDropped)
{
    // The company's telephone, the authorised person's designation, an occupation and the employer's
    // registration number, each with a character no file can hold.
    exec(QStringLiteral("UPDATE PAYPARA1 SET CTEL_NO = '6123 4567 \u260e' WHERE YEAR = '2022'"));
    exec(QStringLiteral("UPDATE IR8APARA SET DESIGNATION = 'Director \u2605' WHERE YEAR = '2022'"));
    exec(QStringLiteral("UPDATE CODE SET \"DESC\" = \"DESC\" || ' \u2013 senior' WHERE CATEGORY = 'OCU'"));
    KeepingStaged keeping;
    keeping.path = dir.path();
    const IncomeTaxRunResult result = run(keeping);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.ErrorsLogged);
    EXPECT_TRUE(result.FilesWritten.isEmpty());
    EXPECT_EQ(folder(), (std::map<QString, QByteArray>{}));
    QStringList fields;
    for (const QString& line : logged) {
        const qsizetype at = line.indexOf(QLatin1String("Fieldname : "));
        if (at >= 0)
            fields << line.mid(at + 12).section(QLatin1Char(' '), 0, 0);
    }
    fields.removeDuplicates();
    fields.sort();
    EXPECT_EQ(fields, (QStringList{"CTEL_NO", "DESIGNATION", "OCCUPATION"})) << logged.join('\n').toStdString();
    const QByteArray ir8a = keeping.kept[QStringLiteral("IR8A.TXT")];
    const QByteArray header = ir8a.left(ir8a.indexOf('\n'));
    EXPECT_TRUE(header.contains("DIRECTOR ")) << header.constData();
    EXPECT_TRUE(header.contains("6123 4567 ")) << header.constData();
}

TEST(App8bChunkNames, DerivedFromTheDialogsName)
{
    const QStringList plain = App8bChunkNames(QStringLiteral("C:\\OUT\\X.txt"), false);
    ASSERT_EQ(plain.size(), 15);
    EXPECT_EQ(plain[0], "C:\\OUT\\X_1.TXT");
    EXPECT_EQ(plain[8], "C:\\OUT\\X_9.TXT");
    EXPECT_EQ(plain[9], "C:\\OUT\\appd8_10.txt");
    EXPECT_EQ(plain[14], "C:\\OUT\\appd8_15.txt");
    // The folder keeps its case.
    EXPECT_EQ(App8bChunkNames(QStringLiteral("/out/abcIRAS_APP8B_202301031405.txt"), false)[2],
              "/out/ABCIRAS_APP8B_202301031405_3.TXT");
    const QStringList api = App8bChunkNames(QStringLiteral("/out/x.txt"), true, 7);
    ASSERT_EQ(api.size(), 20);
    EXPECT_EQ(api[0], "/out/APIAPPD8_7_1_5.TXT");
    EXPECT_EQ(api[19], "/out/APIAPPD8_7_96_100.TXT");
}

TEST_F(IncomeTaxRun, ACharacterWithoutALatin1ByteInAnyStoredTextIsLoggedAndNeverStopsTheRun)
{
    // A star after every stored text the writers read; keys and links keep their values, so every
    // employee still reaches the writers. A text written as stored would stop the run at its record.
    const QStringList keys{"EMP_NO", "EMPCODE", "YEAR", "USERID", "COMPANY_CODE", "CATEGORY", "CODE", "REC_ID",
                           "DOCUMENT", "TYPE", "BATCH_IND", "OCCUPATION", "NATIONAL_CODE", "IS_EA_OLD", "CO_REG"};
    for (const char* table : {"EMPLOYEE", "IR8APARA", "PAYPARA1", "IRDX8A", "APPD8B", "CODE"}) {
        const QStringList columns = rows(QStringLiteral("SELECT name FROM pragma_table_info('%1') "
                                                        "WHERE type LIKE 'CHAR%' OR type LIKE 'MEMO%'")
                                             .arg(QLatin1String(table)));
        for (const QString& column : columns) {
            if (!keys.contains(column))
                exec(QStringLiteral("UPDATE %1 SET \"%2\" = COALESCE(\"%2\", '') || '\u2605'")
                         .arg(QLatin1String(table), column));
        }
    }
    PlantSupplement();
    const IncomeTaxRunResult result = run();
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(result.ErrorsLogged);
    // Every writer went through its employees; the set with its logged rows is not put out.
    for (const QString& label : {result.LabelIR8A, result.LabelCountIR8S, result.LabelAP8A, result.LabelIR8AB,
                                 result.LabelIR8ASUP})
        EXPECT_TRUE(!label.isEmpty() && !label.endsWith(QLatin1String(": 0"))) << label.toStdString();
    EXPECT_TRUE(result.FilesWritten.isEmpty());
    EXPECT_GT(logged.filter(QStringLiteral(" - Invalid special character found! (file ")).size(), 20);
}

TEST_F(IncomeTaxRun, ARunThatLogsARowLeavesThePreviousSetByteForByte)
{
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk() && !first.ErrorsLogged) << first.Message.toStdString() << logged.join('\n').toStdString();
    const std::map<QString, QByteArray> previous = folder();
    ASSERT_GE(previous.size(), 3u);

    exec(QStringLiteral("UPDATE PAYPARA1 SET CTEL_NO = '6123 4567 \u260e' WHERE YEAR = '2022'"));
    options.RunDate = options.RunDate.addDays(1);
    const IncomeTaxRunResult second = run();
    EXPECT_TRUE(second.ErrorsLogged);
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_TRUE(second.FilesWritten.isEmpty());
    EXPECT_EQ(folder(), previous);
}

TEST_F(IncomeTaxRun, AKillBetweenTwoRenamesOfThePublishLeavesOneWholeSetForTheNextRun)
{
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    const std::map<QString, QByteArray> previous = folder();
    const int files = static_cast<int>(previous.size());
    ASSERT_GE(files, 3);
    // The new set differs from the previous one only in its creation date.
    std::map<QString, QByteArray> renewed;
    for (const auto& [name, bytes] : previous) {
        ASSERT_EQ(bytes.count("20230103"), 1) << name.toStdString();
        renewed[name] = QByteArray(bytes).replace("20230103", "20230104");
    }
    // The previous files are set aside by the first `files` renames, the new ones put in place by the next.
    const struct {
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {{2, &previous}, {files + 1, &previous}, {files + 2, &renewed}, {2 * files, &renewed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedBefore);
        bool killed = false;
        const auto after = testing_support::AfterKilledPublish(
            dir.path(), previous, c.killedBefore,
            [&] {
                feedback = RecordingRunFeedback();
                options.RunDate = QDate(2023, 1, 4);
                (void)run();
            },
            [&] {
                // The next run, stopped before it writes.
                feedback = RecordingRunFeedback();
                feedback.stopAtStep = 2;
                EXPECT_TRUE(run().IsCancelled());
            },
            &killed);
        EXPECT_TRUE(killed);
        EXPECT_EQ(after, *c.whole);
    }
}

TEST_F(IncomeTaxRun, AKilledPublishUnderTheDialogsNamesIsFinishedByARunOfAnotherMinute)
{
    // The dialog's default names, made at 14:05, 14:06 and 14:07.
    nameAsTheDialogAt(5);
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    const std::map<QString, QByteArray> firstSet = folder();
    const int files = static_cast<int>(firstSet.size());
    ASSERT_GE(files, 3);
    // The set of 14:06 beside it: other names, and a creation date a day later.
    std::map<QString, QByteArray> bothSets = firstSet;
    for (const auto& [name, bytes] : firstSet) {
        ASSERT_EQ(bytes.count("20230103"), 1) << name.toStdString();
        ASSERT_TRUE(name.contains(QStringLiteral("202301031405"))) << name.toStdString();
        bothSets[QString(name).replace(QStringLiteral("202301031405"), QStringLiteral("202301031406"))] =
            QByteArray(bytes).replace("20230103", "20230104");
    }
    // No file stands under the names of 14:06, so the publish marks each name and then moves each file
    // into place: until the first move the set of 14:06 is undone, after it the set is completed. Where
    // its hidden journal was tidied away since, it never reached its point of no return (it leaves a
    // witness there), so its marks bring every name of 14:06 back to holding nothing.
    const struct {
        int killedBefore;
        bool journalRemoved;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {{1, false, &firstSet}, {2, false, &bothSets}, {files, false, &bothSets},
                 {1, true, &firstSet},  {2, true, &firstSet},  {files, true, &firstSet}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("killed before %1%2").arg(c.killedBefore).arg(c.journalRemoved ? ", journal removed" : "").toStdString());
        bool killed = false;
        const auto after = testing_support::AfterKilledPublish(
            dir.path(), firstSet, c.killedBefore,
            [&] {
                feedback = RecordingRunFeedback();
                options.RunDate = QDate(2023, 1, 4);
                nameAsTheDialogAt(6);
                (void)run();
            },
            [&] {
                if (c.journalRemoved) {
                    const QStringList journals =
                        QDir(dir.path()).entryList({QStringLiteral(".*.journal")}, QDir::Files | QDir::Hidden);
                    EXPECT_EQ(journals.size(), 1);
                    for (const QString& journal : journals)
                        EXPECT_TRUE(QFile::remove(dir.filePath(journal)));
                }
                // The next run, at 14:07 and stopped before it writes.
                feedback = RecordingRunFeedback();
                feedback.stopAtStep = 2;
                nameAsTheDialogAt(7);
                EXPECT_TRUE(run().IsCancelled());
            },
            &killed);
        EXPECT_TRUE(killed);
        QStringList names;
        for (const auto& file : after)
            names << file.first;
        EXPECT_TRUE(after == *c.whole) << names.join(QLatin1Char(' ')).toStdString();
    }
}

// A whole run of one minute's names with its supplementary file, then the same names again within the
// minute without it, so that the run retires the supplement's name: killed once it had set its
// written files aside, before it set the earlier supplement aside, and its hidden journal removed or
// not. The run of the next minute finds a set that never put a file in place, and brings the earlier
// set back whole, supplement and all.
TEST_F(IncomeTaxRun, ASameMinuteRunRetiringTheSupplementKilledBeforeItsPlacingComesBackAsTheEarlierSet)
{
    PlantSupplement();
    nameAsTheDialogAt(5);
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    const std::map<QString, QByteArray> firstSet = folder();
    ASSERT_EQ(firstSet.count(QFileInfo(options.SupplementFile).fileName()), 1u);
    for (const bool journalRemoved : {false, true}) {
        SCOPED_TRACE(journalRemoved ? "journal removed" : "journal kept");
        const QDir folder(dir.path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        for (const auto& [name, bytes] : firstSet) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QString supplement = options.SupplementFile;
        ASSERT_TRUE(testing_support::KilledInChild([&] {
            paths::StagedFiles::setChangeHookForTests([&](const QString& action, const QString& path) {
                if (action == QLatin1String("rename") && path == supplement)
                    testing_support::KillThisProcess();
            });
            feedback = RecordingRunFeedback();
            options.RunDate = QDate(2023, 1, 4);
            options.WriteSupplement = false;
            (void)run();
        }));
        if (journalRemoved) {
            const QStringList journals = folder.entryList({QStringLiteral(".*.journal")}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(journals.size(), 1);
            ASSERT_TRUE(QFile::remove(folder.filePath(journals.front())));
        }
        // The next run, at 14:07 and stopped before it writes.
        feedback = RecordingRunFeedback();
        feedback.stopAtStep = 2;
        nameAsTheDialogAt(7);
        EXPECT_TRUE(run().IsCancelled());
        nameAsTheDialogAt(5);
        EXPECT_EQ(this->folder(), firstSet);
    }
}

// A whole run with IR8S typed into a second folder, then the same names again killed once its
// files stood in place (before its witness), or once its IR8A did (before it placed IR8S), and the
// journal of the first folder removed by hand. A run of the dialog's own names, all five in the first
// folder, decides the set once for both folders from the journal of the second: every new file is
// there and one stands in place, so the killed set is completed in both. A run that types the second
// folder again changes nothing, and no hidden file is left in either folder.
TEST_F(IncomeTaxRun, ASetWithIR8STypedIntoASecondFolderIsDecidedOnceForBothFolders)
{
    QTemporaryDir second;
    const QString typedIr8s = QDir(second.path()).filePath(QStringLiteral("OFFICER_IR8S.txt"));
    const auto both = [&] {
        std::map<QString, QByteArray> files;
        for (const QString& folder : {dir.path(), second.path()}) {
            for (const auto& [name, bytes] : testing_support::FolderContents(folder)) {
                if (!name.startsWith(QLatin1String(".kovra-iras-")))
                    files[QDir(folder).filePath(name)] = bytes;
            }
        }
        return files;
    };
    const auto typedAt = [&](int minute, bool typed) {
        nameAsTheDialogAt(minute);
        if (typed)
            options.Ir8sFile = typedIr8s;
    };
    typedAt(5, true);
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk() && !first.ErrorsLogged) << first.Message.toStdString();
    const std::map<QString, QByteArray> firstSet = both();
    ASSERT_EQ(firstSet.count(typedIr8s), 1u);
    ASSERT_GE(firstSet.size(), 3u);
    std::map<QString, QByteArray> renewed;
    for (const auto& [name, bytes] : firstSet)
        renewed[name] = QByteArray(bytes).replace("20230103", "20230104");

    const struct {
        const char* what;
        std::function<bool(const QString& action, const QString& path)> killHere;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {
        {"killed before its first witness",
         [](const QString& action, const QString& path) {
             return action == QLatin1String("create") && path.endsWith(QLatin1String(".placed"));
         },
         &renewed},
        {"killed before it placed IR8S",
         [&](const QString& action, const QString& path) {
             return action == QLatin1String("rename") && path.startsWith(second.path() + "/.")
                    && path.endsWith(QLatin1String(".part"));
         },
         &renewed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& folder : {dir.path(), second.path()}) {
            const QDir d(folder);
            for (const QString& name : d.entryList(QDir::Files | QDir::Hidden))
                ASSERT_TRUE(QFile::remove(d.filePath(name)));
        }
        for (const auto& [path, bytes] : firstSet) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        ASSERT_TRUE(testing_support::KilledInChild([&] {
            paths::StagedFiles::setChangeHookForTests([&](const QString& action, const QString& path) {
                if (c.killHere(action, path))
                    testing_support::KillThisProcess();
            });
            feedback = RecordingRunFeedback();
            options.RunDate = QDate(2023, 1, 4);
            typedAt(5, true);
            (void)run();
        }));
        const QStringList journals = QDir(dir.path()).entryList({QStringLiteral(".*.journal")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(journals.size(), 1);
        ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(journals.front())));

        // The dialog's own names, then the typed folder again, each stopped before it writes.
        for (const bool typed : {false, true}) {
            feedback = RecordingRunFeedback();
            feedback.stopAtStep = 2;
            typedAt(5, typed);
            const IncomeTaxRunResult next = run();
            EXPECT_TRUE(next.IsCancelled()) << next.Message.toStdString();
            const std::map<QString, QByteArray> now = both();
            QStringList listed;
            for (const auto& file : now)
                listed << file.first;
            EXPECT_TRUE(now == *c.whole) << (typed ? "typed again: " : "the dialog's names: ")
                                         << listed.join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST_F(IncomeTaxRun, AKilledPublishWithATypedNameStaysWholeThroughARunOfTheDialogsNamesInAnotherMinute)
{
    // The dialog's names made at the given minute of 14:00, the IR8A name typed over when `typed`.
    const QString typed = dir.filePath(QStringLiteral("OFFICER_IR8A.txt"));
    const auto namedAt = [&](int minute, bool typedIr8a) {
        nameAsTheDialogAt(minute);
        if (typedIr8a)
            options.Ir8aFile = typed;
    };
    namedAt(5, true);
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    const std::map<QString, QByteArray> firstSet = folder();
    const int files = static_cast<int>(firstSet.size());
    ASSERT_GE(files, 3);
    ASSERT_EQ(firstSet.count(QStringLiteral("OFFICER_IR8A.txt")), 1u);
    std::map<QString, QByteArray> renewed;
    for (const auto& [name, bytes] : firstSet) {
        ASSERT_EQ(bytes.count("20230103"), 1) << name.toStdString();
        renewed[name] = QByteArray(bytes).replace("20230103", "20230104");
    }
    const auto names = [](const std::map<QString, QByteArray>& set) {
        QStringList list;
        for (const auto& file : set)
            list << file.first;
        return list.join(QLatin1Char(' ')).toStdString();
    };
    // The same names generated again, killed while the previous files are set aside (the third
    // rename), once they all are, and once a new file is in place.
    const struct {
        int killedBefore;
        const std::map<QString, QByteArray>* whole;
    } cases[] = {{3, &firstSet}, {files + 1, &firstSet}, {files + 2, &renewed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedBefore);
        std::map<QString, QByteArray> otherMinute;
        bool killed = false;
        const auto after = testing_support::AfterKilledPublish(
            dir.path(), firstSet, c.killedBefore,
            [&] {
                feedback = RecordingRunFeedback();
                options.RunDate = QDate(2023, 1, 4);
                namedAt(5, true);
                (void)run();
            },
            [&] {
                const std::map<QString, QByteArray> left = folder();
                // A whole run of the dialog's names at 14:07: each file the killed run left stays.
                feedback = RecordingRunFeedback();
                options.RunDate = QDate(2023, 1, 5);
                namedAt(7, false);
                const IncomeTaxRunResult second = run();
                EXPECT_TRUE(second.IsOk() && !second.ErrorsLogged) << second.Message.toStdString();
                const std::map<QString, QByteArray> now = folder();
                for (const auto& [name, bytes] : left) {
                    // The killed run's lock files go with the first run that finds the folder free.
                    if (name.startsWith(QStringLiteral(".kovra-iras-")))
                        continue;
                    const auto kept = now.find(name);
                    EXPECT_TRUE(kept != now.end() && kept->second == bytes) << name.toStdString() << " of " << names(now);
                }
                for (const auto& [name, bytes] : now) {
                    if (name.contains(QStringLiteral("202301031407")))
                        otherMinute[name] = bytes;
                }
                // The typed name again at 14:08, stopped before it writes.
                feedback = RecordingRunFeedback();
                feedback.stopAtStep = 2;
                namedAt(8, true);
                EXPECT_TRUE(run().IsCancelled());
            },
            &killed);
        EXPECT_TRUE(killed);
        EXPECT_EQ(static_cast<int>(otherMinute.size()), files);
        std::map<QString, QByteArray> expected = *c.whole;
        expected.insert(otherMinute.begin(), otherMinute.end());
        EXPECT_TRUE(after == expected) << names(after);
    }
}

TEST_F(IncomeTaxRun, ARunPublishingWhileAnotherMovesItsSetIntoTheFolderFailsAndTheOtherSetStandsWhole)
{
    const IncomeTaxRunResult first = run();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    const std::map<QString, QByteArray> previous = folder();
    ASSERT_GE(previous.size(), 3u);
    // Another run (an instance of the program elsewhere) puts a set of the same names in place and
    // is held between its second and third renames.
    std::map<QString, QByteArray> theirs;
    for (const auto& [name, bytes] : previous)
        theirs[name] = QByteArray(bytes).replace("20230103", "20230104");
    testing_support::HeldChild other(testing_support::PublishHeldBefore(dir.path(), theirs, 3));
    ASSERT_TRUE(other.WaitUntilHeld());

    paths::StagedFiles::setBusyTimeoutForTests(50);
    options.RunDate = QDate(2023, 1, 5);
    const IncomeTaxRunResult second = run();
    paths::StagedFiles::setBusyTimeoutForTests(-1);
    EXPECT_TRUE(second.IsError());
    EXPECT_TRUE(second.Message.contains(QStringLiteral("Another run is putting its files into the folder ") + dir.path()))
        << second.Message.toStdString();
    EXPECT_TRUE(second.FilesWritten.isEmpty());
    EXPECT_EQ(second.FinalLabel, second.Message);

    EXPECT_EQ(other.LetGoAndWait(), 0);
    EXPECT_EQ(folder(), theirs);
}

TEST_F(IncomeTaxRun, AFullDeviceIsNamedInTheRunsMessage)
{
    // Room for a few IR8A records only.
    const std::optional<QString> message = testing_support::RunOnSmallDevice(dir.path(), 8 * 1024, [&] {
        const IncomeTaxRunResult result = run();
        const std::map<QString, QByteArray> left = folder();
        return result.IsError() && left.empty() ? result.Message : QStringLiteral("not an error or files left");
    });
    if (!message)
        GTEST_SKIP() << "no small device can be mounted here";
    EXPECT_TRUE(message->contains(QStringLiteral("no space left on the device of ") + dir.path())) << message->toStdString();
    EXPECT_TRUE(message->contains(options.Ir8aFile)) << message->toStdString();
}
