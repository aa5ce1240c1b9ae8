/*
 * Sets up the rows the e-mail window tests work on and provides the PDF bytes stored in them.
 * SetUp runs the base demo's set-up first, then adds five employees with their EMPSERV rows,
 * builds one small PDF and stores it in six E_IRAS rows. The same bytes stay in a member, so a
 * test can compare what was mailed or previewed with what was stored.
 */
#pragma once
// The e-mail window's employees over the upgraded demo company: a test user with employees that have
// stored PDFs (written by the report layer), one without an address, one with last year's only, and
// another user's employee.
#include "distribution/MailDemoFixture.h"
#include "platform/report/Report.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QFile>
#include <QTemporaryDir>

namespace mail_demo {

// A one-page PDF with the given line, made by the report layer.
inline QByteArray smallPdf(const QString& text)
{
    QTemporaryDir dir;
    report::Layout layout;
    layout.page().setPaper(report::Paper::A4, report::Orientation::Portrait).setMargins(report::mm(10));
    layout.pageHeader().setHeight(10000).addLabel("lblText", text).setGeometry(0, 0, 100000);
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    // A failed write or read gives an empty array, so callers check for the leading %PDF before
    // they store the bytes.
    if (!report::writePdf(layout, path).ok)
        return {};
    QFile f(path);
    // The bytes are read here because the temporary folder and its file go when the function
    // returns.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class Options = testing_support::DefaultDemo>
class MailWindowDemo : public MailDemo<Options> {
protected:
    void SetUp() override
    {
        MailDemo<Options>::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would run on a demo that is not ready.
        if (::testing::Test::HasFatalFailure())
            return;
        using testing_support::exec;
        db::Connection& c = *this->conn;
        const struct {
            const char* no;
            const char* name;
            const char* email;
            const char* user;
        } staff[] = {{"M1", "ANG", "m1@mail.test", "MAILT"},
                     {"M2", "BEE", "m2@mail.test", "MAILT"},
                     {"M3", "CHUA", "", "MAILT"},
                     {"M4", "DEV", "m4@mail.test", "MAILT"},
                     {"M5", "EE", "m5@mail.test", "OTHER"}};
        for (const auto& s : staff) {
            exec(c, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, EMAIL_AC_NO, DEPARTMENT_CODE, E_PASS) "
                                   "VALUES (:N, :NAME, :E, 'FIN', 'old')"),
                 {{"N", s.no}, {"NAME", s.name}, {"E", s.email}});
            // M2 gets HR here while its EMPLOYEE row says FIN, so the two department columns can
            // be told apart.
            exec(c, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES (:N, :U, :D)"),
                 {{"N", s.no}, {"U", s.user}, {"D", QString::fromLatin1(s.no) == QLatin1String("M2") ? "HR" : "FIN"}});
        }
        pdf = smallPdf(QStringLiteral("Form IR8A"));
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        // M2 has two documents of 2022, of which only type 1 carries a send date.
        const struct {
            const char* no;
            const char* year;
            const char* type;
            QVariant company;
            QVariant sent;
        } stored[] = {{"M1", "2022", "1", QVariant(), QVariant()},
                      {"M2", "2022", "1", QStringLiteral("KVB"), QStringLiteral("2023-01-05")},
                      {"M2", "2022", "2", QStringLiteral("KVB"), QVariant()},
                      {"M3", "2022", "1", QString(), QVariant()},
                      {"M4", "2021", "1", QString(), QVariant()},
                      {"M5", "2022", "1", QString(), QVariant()}};
        for (const auto& s : stored)
            exec(c, QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, COMPANY_CODE, SEND_DATE, REPORT) "
                                   "VALUES (:N, :Y, :T, 'MAILT', :C, :S, :R)"),
                 {{"N", s.no}, {"Y", s.year}, {"T", s.type}, {"C", s.company}, {"S", s.sent}, {"R", pdf}});
    }

    testing_support::ScriptedUiGuard ui;
    QByteArray pdf;
};

} // namespace mail_demo
