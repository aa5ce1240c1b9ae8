// The windows of the API review: the submitted-employee report as a dialog and driven by the
// console, the document list, the employees of a document with the name search and "Cancel Record",
// and the confirmation.
#include "../ApiReviewFixture.h"
#include "platform/report/RecordingOutput.h"
#include "shell/ui/LookupDialog.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ApiCancellation.h"
#include "submission/ui/FormAPIDTL.h"
#include "submission/ui/FormConfirm.h"
#include "submission/ui/FormIR8API.h"
#include "submission/ui/FormIRASAPI.h"
#include "submission/ui/FormIrasApiReport.h"
#include "support/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

class ApiReviewWindows : public ApiReviewDemo {
protected:
    QStringList Column(QTableWidget& table, int column)
    {
        QStringList out;
        for (int r = 0; r < table.rowCount(); ++r)
            out << table.item(r, column)->text();
        return out;
    }

    testing_support::ScriptedUiGuard ui;
    report::OutputGuard output;
};

// Answers the confirmation: ticks the box when asked, then presses "Proceed" or closes.
std::function<int(QDialog&)> Confirm(bool tick, QString* text = nullptr, bool* enabledBeforeTick = nullptr)
{
    return [=](QDialog& d) {
        auto& confirm = dynamic_cast<TFormConfirm&>(d);
        if (text)
            *text = confirm.CheckBox1->text();
        if (enabledBeforeTick)
            *enabledBeforeTick = confirm.BitBtn1->isEnabled();
        EXPECT_EQ(confirm.BitBtn1->text(), "Proceed");
        if (!tick) {
            confirm.BitBtn1Click();
            return confirm.result();
        }
        confirm.CheckBox1->setChecked(true);
        EXPECT_TRUE(confirm.BitBtn1->isEnabled());
        confirm.BitBtn1->click();
        return confirm.result();
    };
}

} // namespace

TEST_F(ApiReviewWindows, TheReportPreviewsOneLinePerEmployeeAndBatchWithItsTicks)
{
    exec("UPDATE EMPLOYEE SET TERMINATION_DATE = '2022-06-30' WHERE EMP_NO = :E", {{"E", e2}});
    AddDocument("230201102030", "IR8A", "0001", {e1, e2});
    AddDocument("230201102030", "IR8S", "0001", {e1});
    AddDocument("230201102030", "A8A", "0001", {e1});
    AddDocument("230201102030", "IR8A", "0002", {e1});
    // The second employee's submission was cancelled: each of the documents' rows withdrawn.
    exec("UPDATE IRASAPI_DTL SET ACTIVE = 'N' WHERE EMPCODE = :E", {{"E", e2}});
    context.QueryName = QStringLiteral("ALLSTAFF");
    TFormIrasApiReport form(*conn, context);
    EXPECT_EQ(form.windowTitle(), "IRAS API Report");
    EXPECT_EQ(form.size(), QSize(489, 244));
    form.FormShow();
    // A line per IR8A document (batch) of the submission, the last one chosen.
    ASSERT_EQ(form.wwDBLookupComboSubDate1->count(), 2);
    EXPECT_EQ(form.wwDBLookupComboSubDate1->currentIndex(), 1);
    EXPECT_EQ(form.wwDBLookupComboSubDate1->currentText(), "01/02/2023 10:20:30");
    ASSERT_TRUE(form.BtnReportClick()) << ui->texts().join('\n').toStdString();
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const report::RenderedReport& pages = output->last(report::RecordingOutput::Kind::Preview)->rendered;
    const QStringList header = pages.pages.at(0).texts();
    for (const char* text : {"SUBMITTED EMPLOYEE(S) LIST FROM API", "Query :", "ALLSTAFF", "Userid : ", "MASTER", "EMP NO",
                             "EMP NAME", "DEPT", "HIRED DATE", "RESIGNED DATE", "IR8A", "IR8S", "A8A", "A8B"})
        EXPECT_TRUE(header.contains(QString::fromLatin1(text))) << text;
    EXPECT_EQ(pages.textsOf("ppDBTextEMPCODE"), QStringList({e1, e2, e1}));
    EXPECT_EQ(pages.textsOf("ppDBTextCANCELLED"), QStringList({"", "Cancelled", ""}));
    EXPECT_EQ(pages.textsOf("ppDBTextTERMINATION_DATE"), QStringList({"", "30/06/2022", ""}));
    EXPECT_EQ(pages.textsOf("ppDBTextHIRED_DATE").value(0).size(), 10);
    QStringList ticks;
    const auto boxes = [&](const char* name) { return pages.findAll(QStringLiteral("ppDBCheckBox") + name); };
    for (size_t line = 0; line < 3; ++line) {
        QString t;
        for (const char* id : {"IR8A", "IR8S", "A8A", "A8B"})
            t += boxes(id).at(line)->checked ? '1' : '0';
        ticks << t;
    }
    EXPECT_EQ(ticks, QStringList({"1110", "1000", "1000"}));
    EXPECT_TRUE(pages.layoutFaults().isEmpty()) << pages.layoutFaults().join('\n').toStdString();
}

TEST_F(ApiReviewWindows, WithoutASubmittedSubmissionReportShowsTheErrorAndWritesNothing)
{
    AddDocument("230201102030", "IR8A", "0001", {e1}, "U");
    exec("INSERT INTO IRASAPI_REPORT (REPORT_NAME, USERID, EMPCODE) VALUES ('RPT_IRASAPI', 'MASTER', 'OLD')");
    TFormIrasApiReport form(*conn, context);
    form.FormShow();
    EXPECT_EQ(form.wwDBLookupComboSubDate1->currentText(), "");
    EXPECT_FALSE(form.BtnReportClick());
    EXPECT_EQ(ui->messages(), QStringList{"Please select submission date\nIf date range is blank, it means there are no "
                                          "records submitted."});
    EXPECT_EQ(rows("SELECT EMPCODE FROM IRASAPI_REPORT"), QStringList{"OLD"});
    EXPECT_EQ(output->requests.size(), 0u);
}

TEST_F(ApiReviewWindows, ViewRecordsGeneratedListsTheLastGeneratesDocumentsOfAnyStatus)
{
    exec("INSERT INTO IRASAPI_SETUP (CODE, PARAMETER) VALUES ('API_URL', :U)", {{"U", ApiProductionUrl}});
    TFormIRASAPI console(*conn, context, [] { return QDate(2023, 1, 3); });
    console.GenerationTime = QDateTime(QDate(2023, 2, 1), QTime(10, 20, 30));
    AddDocument("230201102030", "IR8A", "0001", {e1, e2}, "U");
    AddDocument("230201102030", "IR8S", "0001", {e2}, "U");
    AddDocument("230101000000", "IR8A", "0001", {e3}, "U");
    console.LabelGenerateClick();
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1) << ui->texts().join('\n').toStdString();
    const report::RenderedReport& pages = output->last(report::RecordingOutput::Kind::Preview)->rendered;
    EXPECT_EQ(pages.textsOf("ppLabelTitle"), QStringList{"GENERATED EMPLOYEE(S) LIST FROM API"});
    EXPECT_EQ(pages.textsOf("ppDBTextEMPCODE"), QStringList({e1, e2}));
    EXPECT_EQ(ui->texts(), QStringList());
}

TEST_F(ApiReviewWindows, TheDocumentListShowsTheUsersSubmittedIr8aDocuments)
{
    const qint64 shown = AddDocument("230201102030", "IR8A", "0001", {e1});
    AddDocument("230201102030", "IR8S", "0001", {e1});
    AddDocument("230301000000", "IR8A", "0001", {e1}, "U");
    AddDocument("230301000001", "IR8A", "0001", {e1}, "Y", "OTHER");
    TFormIR8API list(*conn, context);
    EXPECT_EQ(list.windowTitle(), "IRAS Submission Dialog");
    ASSERT_EQ(list.wwDBGrid1->rowCount(), 1);
    EXPECT_EQ(list.Documents[0].value("RECORDID").toLongLong(), shown);
    QStringList titles;
    for (int c = 0; c < list.wwDBGrid1->columnCount(); ++c)
        titles << list.wwDBGrid1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, QStringList({"SubmissionId", "document\nType", "Revision", "CompanyCD", "Batch", "Document\nIndicator",
                                   "DocumentId", "Submission\nDate", "Headcount"}));
    EXPECT_EQ(Column(*list.wwDBGrid1, 0), QStringList{"230201102030"});

    // "Record Details" opens the document's employees.
    int detailRows = -1;
    QString submission;
    ui->onDialog([&](QDialog& d) {
        auto& details = dynamic_cast<TFormAPIDTL&>(d);
        detailRows = details.DBGrid1->rowCount();
        submission = details.DetailSubmissionId;
        return int(QDialog::Rejected);
    });
    list.BitBtn2Click();
    EXPECT_EQ(detailRows, 1);
    EXPECT_EQ(submission, "230201102030");
}

TEST_F(ApiReviewWindows, CancelRecordWithdrawsTheEmployeeAfterTheConfirmation)
{
    const qint64 ir8a = AddDocument("230201102030", "IR8A", "0001", {e1, e2, "GONE01"});
    AddDocument("230201102030", "IR8S", "0001", {e2});
    AddDocument("230201102030", "A8A", "0001", {e2});
    exec("DELETE FROM AUDITDET");
    TFormAPIDTL details(*conn, context);
    ASSERT_TRUE(details.OpenDocument(ir8a, "230201102030"));
    EXPECT_EQ(Column(*details.DBGrid1, 0), QStringList({e1, e2, "GONE01"}));
    EXPECT_EQ(details.DBGrid1->horizontalHeaderItem(0)->text(), "EMPCODE");
    EXPECT_EQ(details.DBGrid1->columnCount(), 22);

    // The name search lists the employees still in EMPLOYEE and moves the grid to the chosen one.
    int listed = -1;
    ui->onDialog([&](QDialog& d) {
        auto& lookup = dynamic_cast<shell::LookupDialog&>(d);
        listed = lookup.rowCount();
        EXPECT_TRUE(lookup.selectWhere("EMP_NO", e2));
        return int(QDialog::Accepted);
    });
    details.wwDBLookupComboDlg1CustomDlg();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(details.CurrentRow(), 1);
    EXPECT_FALSE(details.wwDBLookupComboDlg1->text().isEmpty());
    details.ClearSearch();
    EXPECT_EQ(details.wwDBLookupComboDlg1->text(), "");
    EXPECT_EQ(details.CurrentRow(), 1);

    // Closed without "Proceed": nothing changes.
    bool enabledBeforeTick = true;
    QString text;
    ui->onDialog(Confirm(false, &text, &enabledBeforeTick));
    details.BitBtn2Click();
    EXPECT_FALSE(enabledBeforeTick);
    EXPECT_EQ(text, "Confirm to cancel the susbmission of employee# " + e2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRASAPI_DTL WHERE ACTIVE = 'N'"), QStringList{"0"});
    EXPECT_EQ(ui->messages(), QStringList());

    ui->onDialog(Confirm(true));
    details.BitBtn2Click();
    EXPECT_EQ(ui->messages(), QStringList{"Cancellation is successful"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRASAPI_DTL WHERE ACTIVE = 'N' AND EMPCODE = :E", {{"E", e2}}), QStringList{"3"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM AUDITDET WHERE empcode = :E", {{"E", e2}}), QStringList{"1"});
    EXPECT_EQ(details.DBGrid1->item(1, 1)->text(), "N");

    // A cancelled row asks nothing.
    ui->clear();
    details.BitBtn2Click();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(ui->dialogTitles.size(), 3u);

    // An employee no longer in EMPLOYEE can still be cancelled.
    details.DBGrid1->selectRow(2);
    ui->onDialog(Confirm(true));
    details.BitBtn2Click();
    EXPECT_EQ(rows("SELECT ACTIVE FROM IRASAPI_DTL WHERE EMPCODE = 'GONE01'"), QStringList{"N"});
}

TEST_F(ApiReviewWindows, TheConfirmationEnablesProceedExactlyWhileTicked)
{
    TFormConfirm confirm;
    EXPECT_EQ(confirm.windowTitle(), "Confirmation Dialog");
    EXPECT_EQ(confirm.size(), QSize(809, 217));
    EXPECT_TRUE(confirm.BitBtn1->isDefault());
    EXPECT_FALSE(confirm.BitBtn1->isEnabled());
    confirm.CheckBox1->setChecked(true);
    EXPECT_TRUE(confirm.BitBtn1->isEnabled());
    confirm.CheckBox1->setChecked(false);
    EXPECT_FALSE(confirm.BitBtn1->isEnabled());
}
