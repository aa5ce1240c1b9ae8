#pragma once
// What the Appendix 8A and 8B writer tests share: the demo company with the parameters the headers
// read, one fixture employee E001 with an IR8AR row of kind "C", and a written file read back.
#include "SubmissionDemo.h"
#include "submission/IncomeTaxRun.h"
#include "support/RecordingRunFeedback.h"

#include <QFile>
#include <QTemporaryDir>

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
        for (const QByteArray& line : bytes.split('\n')) {
            if (!line.isEmpty())
                records << QString::fromLatin1(line.chopped(1));
        }
    }
};

class App8Fixture : public SubmissionDemo {
protected:
    // valueInKind: the IR8AR row's benefits in kind.
    void SetUpFixture(const QString& companyType, const QString& valueInKind)
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        exec(QStringLiteral("UPDATE IR8APARA SET CO_REG = '201912345K', COMPANY_TYPE = :T, PAYER_ID = '7', "
                            "AUTHORISED_PERSON = 'Tan Ah Kow', ERIS_DATE = NULL WHERE YEAR = '2022' AND CO_REG = :R"),
             {{"T", companyType}, {"R", context.CoReg}});
        exec(QStringLiteral("UPDATE PAYPARA1 SET CO_REG = '201912345K' WHERE YEAR = '2022'"));
        context.CoReg = QStringLiteral("201912345K");
        exec(QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO = 'E001'"));
        exec(QStringLiteral("DELETE FROM EMPSERV WHERE EMP_NO = 'E001'"));
        exec(QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, SEX, DOB, HIRED_DATE) VALUES ('E001', "
                            "'Lim Mei Ling', 'S1234567D', 'F', '1985-02-14', '2022-03-15')"));
        exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E001', 'MASTER')"));
        exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = 'MASTER'"));
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, VALUEINKIND) VALUES "
                            "('MASTER', 'E001', 'C', 'O', 60000, :V)"),
             {{"V", valueInKind}});
        o.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
        o.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
        o.RunDate = QDate(2023, 1, 3);
    }

    IncomeTaxRunOptions o;
    RecordingRunFeedback feedback;
    QTemporaryDir dir;
};
