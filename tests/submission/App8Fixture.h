#pragma once
// What the Appendix 8A and 8B writer tests share: the demo company with the parameters the headers
// read, one fixture employee E001 with an IR8AR row of kind "C", and the options of the run.
#include "WriterFixture.h"

class App8Fixture : public WriterFixture {
protected:
    // valueInKind: the IR8AR row's benefits in kind.
    void SetUpFixture(const QString& companyType, const QString& valueInKind)
    {
        SetUpCompany(QStringLiteral("COMPANY_TYPE = :T, PAYER_ID = '7', AUTHORISED_PERSON = 'Tan Ah Kow', "
                                    "ERIS_DATE = NULL"),
                     {{"T", companyType}});
        if (HasFatalFailure())
            return;
        ReplaceFixtureEmployee(QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, SEX, DOB, HIRED_DATE) "
                                              "VALUES ('E001', 'Lim Mei Ling', 'S1234567D', 'F', '1985-02-14', "
                                              "'2022-03-15')"),
                               QVariant());
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, VALUEINKIND) VALUES "
                            "('MASTER', 'E001', 'C', 'O', 60000, :V)"),
             {{"V", valueInKind}});
        o.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
        o.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
        o.RunDate = QDate(2023, 1, 3);
    }

    IncomeTaxRunOptions o;
};
