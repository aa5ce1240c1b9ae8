// A reading run on a PostgreSQL server sees the company as it was when it began: another user's
// change, committed while the run is under way, leaves the run's output as it is without the change.
#include "RunFileOptions.h"
#include "ServerAndFileDemo.h"

#include "distribution/ArchiveFiles.h"
#include "engine/GenerationModules.h"
#include "forms/FormIR8A.h"
#include "gateway/GenerateCrimsonLogicFiles.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Another user's change, committed at the first step of the run's progress whose text begins with
// `at` (when the run has read its employees and is writing).
class ChangeMidRun : public RecordingRunFeedback {
public:
    ChangeMidRun(QString at, std::function<void()> change) : at_(std::move(at)), change_(std::move(change)) {}
    void BeginProgress(int maximum, const QString& text) override
    {
        RecordingRunFeedback::BeginProgress(maximum, text);
        armed_ = armed_ || (change_ && text.startsWith(at_));
    }
    [[nodiscard]] bool StepProgress() override
    {
        if (armed_ && change_) {
            std::exchange(change_, nullptr)();
            changed = true;
        }
        return RecordingRunFeedback::StepProgress();
    }
    bool changed = false;

private:
    const QString at_;
    std::function<void()> change_;
    bool armed_ = false;
};

// What a run gave: its message when it did not end well, and its output by name.
struct Output {
    QString error;
    QMap<QString, QByteArray> items;
};

using Run = std::function<Output(db::Connection&, const shell::WorkingContext&, RunFeedback&)>;

template <typename Result>
Output filesOf(const Result& result)
{
    Output out;
    if (!result.IsOk())
        out.error = result.Message.isEmpty() ? QStringLiteral("the run did not end well") : result.Message;
    for (const QString& name : result.FilesWritten) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            out.error += QStringLiteral(" %1 cannot be read").arg(name);
        out.items.insert(QFileInfo(name).fileName(), f.readAll());
    }
    return out;
}

Output gatewayFiles(db::Connection& conn, const shell::WorkingContext& context, RunFeedback& feedback)
{
    QTemporaryDir dir;
    IncomeTaxRunOptions options = servertest::runFilesIn(dir);
    options.Revision = 1;
    options.ExcludeIR21 = true;
    TDataModule4 dm(conn, context, feedback);
    GenerationModules modules(conn, context, feedback);
    IncomeTaxErrorLog log(conn, context.UserId);
    return filesOf(gateway::GenerateCrimsonLogicFiles(dm, &modules, options, QString(), log, feedback));
}

// A PDF's text, the time of its printing left out; an error when it is no readable PDF.
void addPdfText(Output& out, const QString& name, const QByteArray& pdf)
{
    QTemporaryDir scratch;
    static const QRegularExpression time(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"));
    const QString text = archive_test::checkedPdfText(pdf, scratch.path());
    if (text.isEmpty())
        out.error += QStringLiteral(" %1 is no readable PDF").arg(name);
    out.items.insert(name, QString(text).replace(time, QStringLiteral("hh:mm:ss")).toUtf8());
}

Output pdfRun(const PdfRunResult& result)
{
    Output out;
    if (!result.IsOk())
        out.error = QStringLiteral("the run did not end well: ") + result.Message + result.Lines.join(QLatin1Char(' '));
    return out;
}

TFormIR8A& ir8aForm(std::unique_ptr<TFormIR8A>& form, db::Connection& conn, const shell::WorkingContext& context)
{
    static const FormRunOptions options;  // the form keeps a reference
    form = std::make_unique<TFormIR8A>(conn, context, options);
    form->BatchLetter = QStringLiteral("O");
    form->ApplyStatementLayout();
    return *form;
}

// The stored IR8A forms, by employee; the worker threads render them.
Output storedIr8aForms(db::Connection& conn, const shell::WorkingContext& context, RunFeedback& feedback)
{
    testing_support::exec(conn, QStringLiteral("DELETE FROM E_IRAS"));
    std::unique_ptr<TFormIR8A> form;
    Output out = pdfRun(ir8aForm(form, conn, context).StoreIr8aPdfs(feedback, nullptr));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMPNO, REPORT FROM E_IRAS WHERE TYPE = '1' ORDER BY EMPNO"));
    if (!q.open())
        out.error += q.lastError();
    for (; !q.eof(); q.next())
        addPdfText(out, q.asString(QStringLiteral("EMPNO")), q.value(1).toByteArray());
    return out;
}

// The IR8A forms archived in a folder, by file name.
Output archivedIr8aForms(db::Connection& conn, const shell::WorkingContext& context, RunFeedback& feedback)
{
    QTemporaryDir folder;
    std::unique_ptr<TFormIR8A> form;
    Output out = pdfRun(ir8aForm(form, conn, context)
                            .ExportIr8aPdfs(folder.path(), QStringLiteral("<GPID>_IR8A.pdf"), QStringLiteral("IR8A"),
                                            feedback, nullptr));
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files, QDir::Name))
        addPdfText(out, name, archive_test::fileBytes(folder.filePath(name)));
    return out;
}

struct ReadingRun {
    const char* name;
    const char* progress;  // the progress in whose first step the other user's change comes
    Run run;
};

class ServerSnapshot : public servertest::ServerAndFileDemo {};

TEST_F(ServerSnapshot, AChangeCommittedByAnotherUserDuringAReadingRunLeavesItsOutputAsItWas)
{
    auto conn = open(*server);
    // Another logon, whose statements commit one by one.
    auto other = open(*server);
    const shell::WorkingContext context = contextOf(*conn);
    // Data every file and form reads after the employees: names, the Appendix 8B company, amounts.
    const auto change = [&] {
        for (const char* sql : {"UPDATE EMPLOYEE SET EMP_NAME = EMP_NAME || 'Q'",
                                "UPDATE APPD8B SET COMPY_NAME = 'CHANGED MID RUN'",
                                "UPDATE IR8AR SET GROSSWAGE = GROSSWAGE + 1",
                                "UPDATE IRDX8A SET FUND_PAID_EMPLOYER = COALESCE(FUND_PAID_EMPLOYER, 0) + 1"})
            testing_support::exec(*other, QString::fromLatin1(sql));
    };
    // The income-tax files hold the company's write lock while they read, on a server as in a file:
    // no other user's change lands in their middle.
    const ReadingRun runs[] = {
        {"the gateway files", "IR8A Process Employee ", gatewayFiles},
        {"the IR8A forms' PDF store", "", storedIr8aForms},
        {"the IR8A forms' archive", "", archivedIr8aForms},
    };
    for (const ReadingRun& r : runs) {
        SCOPED_TRACE(r.name);
        RecordingRunFeedback quiet;
        const Output before = r.run(*conn, context, quiet);
        ASSERT_TRUE(before.error.isEmpty()) << before.error.toStdString();
        ASSERT_FALSE(before.items.isEmpty());
        ChangeMidRun feedback(QString::fromLatin1(r.progress), change);
        const Output during = r.run(*conn, context, feedback);
        ASSERT_TRUE(feedback.changed);
        ASSERT_TRUE(during.error.isEmpty()) << during.error.toStdString();
        EXPECT_EQ(during.items.keys(), before.items.keys());
        for (auto it = before.items.cbegin(); it != before.items.cend(); ++it)
            EXPECT_TRUE(during.items.value(it.key()) == it.value()) << it.key().toStdString();
    }
}

} // namespace
