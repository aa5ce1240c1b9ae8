// Form IR8S and Appendix 8B for users from whom some employees' wages are hidden, each logged on to the
// demo company through the login dialog: the printed reports, the E-IR8S and E-Appendix 8B stores and
// the annual tax statement archive (zip entries and manifest lines) name no employee whose wages the
// user may not see, and every other employee of the user's that the master account's runs name.
#include "distribution/ArchiveFiles.h"
#include "distribution/ui/FormEIRASZip.h"
#include "distribution/ui/TaxArchiveDemo.h"
#include "forms/ReportedEmployees.h"
#include "support/LoginAnswer.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>
#include <map>

namespace {

using archive_test::fileBytes;
using archive_test::zipEntries;

struct User {
    const char* id;
    const char* password;
    const char* wagesHidden;  // the employees whose wages the user may not see
    const char* noAccess;     // the employees the user's access query leaves out
};

// The master account first: its runs tell what the others' would show without their filters.
const User users[] = {
    {"MASTER", "Master#2022", "1 = 0", "1 = 0"},
    {"HRUSER", "Hr#2022", "COALESCE(EMPLOYEE.HIDE_WAGE, '') = 'T'", "COALESCE(EMPLOYEE.DEPARTMENT_CODE, '') = 'MGT'"},
    {"CLERK", "Clerk#2022", "COALESCE(EMPLOYEE.DEPARTMENT_CODE, '') = 'FIN'", "1 = 0"},
};

class HiddenWageForms : public archive_test::TaxArchiveDemo {
protected:
    void SetUp() override
    {
        TaxArchiveDemo::SetUp();
        if (HasFatalFailure())
            return;
        options.EmpNo1 = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")).value(0);
        options.EmpNo2 = rows(QStringLiteral("SELECT MAX(EMP_NO) FROM EMPLOYEE")).value(0);
        options.ActionCode = QStringLiteral("V");
        options.BatchValue = options.BatchLetter = QStringLiteral("O");
        options.CheckBox1 = {true, true};
    }
    void TearDown() override
    {
        QDir(root).removeRecursively();
        TaxArchiveDemo::TearDown();
    }

    // A run of the form dialog in `mode` (the generation first, as the dialog runs it).
    report::RenderedReport dialogRun(int mode)
    {
        options.ReportMode = mode;
        report::OutputGuard output;
        const FormRunResult result =
            RunFormDialog(*conn, context, options, ReportStepFactory::Default(), feedback, {}, RunDialogGeneration);
        EXPECT_TRUE(result.IsOk()) << mode << ": " << result.Message.toStdString();
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        return preview ? preview->rendered : report::RenderedReport();
    }

public:
    // The places where the two forms name employees, each read as the employee numbers it names (public:
    // the test's table points at them).
    QStringList ir8sReport() { return forms_test::ir8sReportEmployees(*conn, context, options, feedback); }
    QStringList appendix8bReport()
    {
        return forms_test::appendix8bReportEmployees(*conn, context, options.EmpNo1, options.EmpNo2);
    }
    QStringList stored(int mode, const char* type)
    {
        // Rows stored by an earlier user's run would be counted as this user's.
        exec(QStringLiteral("DELETE FROM E_IRAS"));
        dialogRun(mode);
        return rows(QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE TYPE = :T ORDER BY EMPNO"), {{"T", type}});
    }
    QStringList ir8sStore() { return stored(101, "2"); }
    QStringList appendix8bStore() { return stored(103, "5"); }
    // The archive's zip entries and manifest lines, by the employee of each PDF's GPID.
    QStringList archive()
    {
        QDir(root).removeRecursively();
        TFormEIRASZip form(*conn, context);
        form.Feedback = &feedback;
        form.BitBtnGenerate->click();
        EXPECT_TRUE(form.LastRun().IsOk()) << form.LastRun().Message.toStdString();
        const auto employeeOf = [this](const QString& gpid) {
            return rows(QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE LEFT JOIN EMPMISC ON EMPMISC.EMP_NO = "
                                       "EMPLOYEE.EMP_NO WHERE COALESCE(EMPMISC.CHAR10, EMPLOYEE.EMP_NO) = :G"),
                        {{"G", gpid}})
                .value(0, QStringLiteral("<no employee of %1>").arg(gpid));
        };
        const QStringList zips = QDir(root).entryList({QStringLiteral("*.zip")}, QDir::Files);
        const QStringList manifests = QDir(root).entryList({QStringLiteral("*.csv")}, QDir::Files);
        if (zips.size() != 1 || manifests.size() != 1) {
            ADD_FAILURE() << "zips " << zips.join(',').toStdString() << ", manifests " << manifests.join(',').toStdString();
            return {};
        }
        QStringList inZip;
        for (const QString& entry : zipEntries(paths::join(root, zips[0])))
            inZip << employeeOf(entry.section(QLatin1Char('_'), 0, 0));
        QStringList inManifest;
        const QStringList lines =
            QString::fromLatin1(fileBytes(paths::join(root, manifests[0]))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1))
            inManifest << employeeOf(line.section(QLatin1Char(','), 0, 0));
        inZip.sort();
        inManifest.sort();
        EXPECT_EQ(inManifest.join(QLatin1Char(',')).toStdString(), inZip.join(QLatin1Char(',')).toStdString());
        return forms_test::sortedUnique(inZip + inManifest);
    }

protected:

    testing_support::ScriptedUiGuard ui;
    RecordingRunFeedback feedback;
    FormRunOptions options;
};

} // namespace

TEST_F(HiddenWageForms, NoPlaceOfIr8sOrAppendix8bNamesAnEmployeeWhoseWagesAreHiddenFromTheUser)
{
    const struct {
        const char* name;
        QStringList (HiddenWageForms::*read)();
    } places[] = {{"IR8S report", &HiddenWageForms::ir8sReport},
                  {"Appendix 8B report", &HiddenWageForms::appendix8bReport},
                  {"E-IR8S store", &HiddenWageForms::ir8sStore},
                  {"E-Appendix 8B store", &HiddenWageForms::appendix8bStore},
                  {"annual tax statement archive", &HiddenWageForms::archive}};
    // Every restricted user's hidden employees, and what the master account's runs named.
    const QStringList hiddenFromSomeone = rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE %1 OR %2 ORDER BY EMP_NO")
                                                   .arg(QString::fromLatin1(users[1].wagesHidden),
                                                        QString::fromLatin1(users[2].wagesHidden)));
    std::map<std::string, QStringList> named;
    for (const User& user : users) {
        SCOPED_TRACE(user.id);
        ASSERT_TRUE(LogInThroughDialog(*ui, *conn, context, QString::fromLatin1(user.id), QString::fromLatin1(user.password)))
            << ui->texts().join('|').toStdString();
        const QStringList hidden = rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE %1 ORDER BY EMP_NO")
                                            .arg(QString::fromLatin1(user.wagesHidden)));
        const QStringList visible = rows(QStringLiteral("SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO "
                                                        "= EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = :U AND NOT (%1) AND NOT "
                                                        "(%2) ORDER BY EMPLOYEE.EMP_NO")
                                             .arg(QString::fromLatin1(user.wagesHidden), QString::fromLatin1(user.noAccess)),
                                         {{"U", context.UserId}});
        for (const auto& place : places) {
            SCOPED_TRACE(place.name);
            const QStringList shown = (this->*place.read)();
            QStringList& master = named[place.name];
            if (master.isEmpty()) {
                master = shown;
                // The master account's runs name the employees hidden from the others: the check
                // below has something to leave out.
                bool namesHidden = false;
                for (const QString& number : hiddenFromSomeone)
                    namesHidden = namesHidden || shown.contains(number);
                EXPECT_TRUE(namesHidden) << shown.join(',').toStdString();
                continue;
            }
            for (const QString& number : hidden)
                EXPECT_FALSE(shown.contains(number)) << number.toStdString();
            QStringList expected;
            for (const QString& number : master)
                if (visible.contains(number))
                    expected << number;
            EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString());
        }
        ui->clear();
    }
}
