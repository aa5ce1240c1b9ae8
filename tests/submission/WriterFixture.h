#pragma once
// What the income-tax file writer tests share: the demo company under the registration number of
// the reviewed files, the fixture employee E001, one writer run over the employees the options
// select, and the written file read back.
#include "SubmissionDemo.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/IncomeTaxRun.h"
#include "submission/SubmissionEmployee.h"
#include "support/RecordingRunFeedback.h"

#include <QFile>
#include <QTemporaryDir>
#include <vector>

// The records of a written file, without their line ends.
inline QStringList RecordsOf(const QByteArray& bytes)
{
    QStringList records;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            records << QString::fromLatin1(line.chopped(1));
    }
    return records;
}

struct WrittenFile {
    IncomeTaxFileResult result;
    bool exists = false;
    QByteArray bytes;
    QStringList records;
    QStringList logged;

    QString at(int record, int position, int width) const { return records.value(record).mid(position - 1, width); }

    void read(const QString& path)
    {
        QFile f(path);
        exists = f.exists();
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        records = RecordsOf(bytes);
    }
};

class WriterFixture : public SubmissionDemo {
protected:
    // The demo's parameters of the year under the registration number 201912345K; `parameters`
    // assigns the other IR8APARA columns the file reads, with their `binds`.
    void SetUpCompany(const QString& parameters, QVariantMap binds = {})
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        binds.insert(QStringLiteral("R"), context.CoReg);
        exec(QStringLiteral("UPDATE IR8APARA SET CO_REG = '201912345K', %1 WHERE YEAR = '2022' AND CO_REG = :R")
                 .arg(parameters),
             binds);
        exec(QStringLiteral("UPDATE PAYPARA1 SET CO_REG = '201912345K' WHERE YEAR = '2022'"));
        context.CoReg = QStringLiteral("201912345K");
    }

    // E001 of the statement `employee`, MASTER's employee of `occupation` (none where null), with
    // MASTER's IR8A records gone: the test inserts the ones it writes.
    void ReplaceFixtureEmployee(const QString& employee, const QVariant& occupation)
    {
        exec(QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO = 'E001'"));
        exec(QStringLiteral("DELETE FROM EMPSERV WHERE EMP_NO = 'E001'"));
        exec(employee);
        exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, OCCUPATION) VALUES ('E001', 'MASTER', :O)"),
             {{"O", occupation}});
        exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
    }

    // One writer over the employees the options select, as the run hands them over; `write` is given
    // the writer's inputs and returns its result; `path` is the file read back.
    template <class Write>
    WrittenFile RunWriter(const IncomeTaxRunOptions& o, const QString& path, Write write)
    {
        WrittenFile w;
        TDataModule4 dm(*conn, context, feedback);
        EXPECT_TRUE(dm.Created().IsOk()) << dm.Created().Message.toStdString();
        IncomeTaxErrorLog log(*conn, QStringLiteral("MASTER"));
        std::vector<SubmissionEmployee> employees;
        QString error;
        EXPECT_TRUE(LoadIncomeTaxEmployees(dm, o, employees, &error)) << error.toStdString();
        w.result = write(IncomeTaxWriter{dm, employees, o, log, feedback});
        w.read(path);
        w.logged = log.Messages();
        return w;
    }

    // The whole run over the options without the generation before it, as an API batch runs; the rows
    // it logged go to `logged` where given.
    IncomeTaxRunResult RunWithoutGeneration(const IncomeTaxRunOptions& o, QStringList* logged = nullptr)
    {
        TDataModule4 dm(*conn, context, feedback);
        IncomeTaxErrorLog log(*conn, context.UserId);
        const IncomeTaxRunResult result = GenerateIncomeTaxFiles(dm, nullptr, o, log, feedback);
        if (logged)
            *logged = log.Messages();
        return result;
    }

    RecordingRunFeedback feedback;
    QTemporaryDir dir;
};
