/*
 * Runs the two CPF modules and lays their result out as a landscape A4 report.
 * RunCpfVarianceReport opens TDataModule2 first and hands its result to TDataModuleCPFMAX;
 * TFormVariance then copies the latter's rows into DataSource1, amounts as text, and builds the
 * layout. Every module row goes into the source with its position in ROW, and who is listed is
 * decided while printing: the detail band's callback finds the module row through ROW and shows or
 * hides the band. The module must therefore outlive the form, with its rows unchanged.
 */
#include "FormVariance.h"

#include "engine/CpfVarianceRow.h"
#include "engine/DataModule2.h"
#include "engine/DataModuleCPFMAX.h"
#include "platform/ui/Ui.h"
#include "shell/Connections.h"
#include "shell/ui/ShellRunFeedback.h"
#include "shell/WorkingContext.h"

TFormVariance* FormVariance = nullptr;

namespace {

using report::mm;

QString money(Currency value) { return value.toString(2); }

// One report column; `field` names both the data source field and the report elements, `left` and
// `width` are in millimetres. Columns stand 1 mm apart: Name starts at 19 and is 50 wide, so the
// next starts at 70. The last ends at 265 + 17 = 282, within the 284 of the header line.
struct Column {
    const char* field;
    const char* heading1;
    const char* heading2;
    double left;
    double width;
    bool right;
};

// Columns 4 to 13 hold amounts, right-aligned. Widths hold their 8-point headings whole ("CPF CAPPING"
// needs some 19.2 mm, "CPF Account No" 21 mm).
const Column columns[] = {
    {"EMP_NO", "Employee#", "", 0, 18, false},
    {"EMP_NAME", "Name", "", 19, 50, false},
    {"FUND_AC_NO", "CPF Account No", "", 70, 22, false},
    {"OWAW", "CPF CAPPING", "", 93, 21, true},
    {"CPFWAGES", "CPF wages", "", 115, 18, true},
    {"CPFOWWAGE", "Ordinary", "Wages", 134, 17, true},
    {"CPFAWWAGE", "Additional", "Wages", 152, 17, true},
    {"PAID", "Actual Additional", "Wages", 170, 22, true},
    {"CONTRIBUTED", "Contributed", "CPF Fund ", 193, 17, true},
    {"APPROVED", "Approved", " CPF  Fund", 211, 17, true},
    {"TOTALVARIANCE", "Total", "Variance", 229, 17, true},
    {"empeeVariance", "Employee", "Variance", 247, 17, true},
    {"EmperVariance", "Employer", "Variance", 265, 17, true},
};

} // namespace

TFormVariance::TFormVariance(const TDataModuleCPFMAX& module, const QString& companyName, QWidget* parent)
    : QWidget(parent), module_(module), companyName_(companyName)
{
    FormVariance = this;
    QStringList fields{QStringLiteral("ROW")};
    for (const Column& c : columns)
        fields << QString::fromLatin1(c.field);
    DataSource1.setFields(fields);
    // Counts the rows without figures too, so that ROW stays the position in wwQuery1().
    int index = 0;
    for (const CpfMaxRow& row : module_.wwQuery1()) {
        QVariantMap values{{QStringLiteral("ROW"), index++},
                           {QStringLiteral("EMP_NO"), row.employee.EMP_NO},
                           {QStringLiteral("EMP_NAME"), row.employee.EMP_NAME},
                           {QStringLiteral("FUND_AC_NO"), row.employee.FUND_AC_NO}};
        // The keys must be spelled as in `columns`, case included (empeeVariance, EmperVariance).
        // Without figures the amount fields stay unset, and ppRegion1Print hides the row.
        if (row.figures) {
            const CpfYearFigures& f = *row.figures;
            const CpfVarianceRow v = MakeCpfVarianceRow(f);
            values.insert({{QStringLiteral("OWAW"), money(f.OWAW)},
                           {QStringLiteral("CPFWAGES"), money(v.cpfWages)},
                           {QStringLiteral("CPFOWWAGE"), money(f.CPFOWWAGE)},
                           {QStringLiteral("CPFAWWAGE"), money(f.CPFAWWAGE)},
                           {QStringLiteral("PAID"), money(f.PAID)},
                           {QStringLiteral("CONTRIBUTED"), money(v.contributed)},
                           {QStringLiteral("APPROVED"), money(v.approved)},
                           {QStringLiteral("TOTALVARIANCE"), money(v.totalVariance)},
                           {QStringLiteral("empeeVariance"), money(f.empeeVariance)},
                           {QStringLiteral("EmperVariance"), money(f.EmperVariance)}});
        }
        DataSource1.addRow(values);
    }
    buildLayout();
}

TFormVariance::~TFormVariance()
{
    // Leaves the global alone when a later form has replaced it.
    if (FormVariance == this)
        FormVariance = nullptr;
}

// The module's row behind the record the report is on. To be called only while DataSource1 stands
// on a record, since at() needs an index within the list.
const CpfMaxRow& TFormVariance::currentRow() const
{
    return module_.wwQuery1().at(DataSource1.value(QStringLiteral("ROW")).toInt());
}

void TFormVariance::ppRegion1Print(report::Band& band)
{
    // An employee whose figures could not be computed is named in the message list instead.
    const CpfMaxRow& row = currentRow();
    // The test on `figures` comes first because the listing rule reads the figures themselves.
    // Visibility is set both ways for each row, so a hidden row does not hide the one after it.
    band.setVisible(row.figures && IsListedOnVarianceReport(*row.figures));
}

void TFormVariance::buildLayout()
{
    ppReport1.page().setPaper(report::Paper::A4, report::Orientation::Landscape).setMargins(6350);
    ppReport1.setDocumentName(QStringLiteral("CPF Variance"))
        .setPreviewCaption(QStringLiteral("CPF Variance Report"))
        .setPreviewZoom(100);
    ppReport1.setMainSource(&DataSource1);

    // The 26 mm hold the company name and title, two heading lines at 15 and 19 mm, and the rule
    // from 23 mm on.
    auto& header = ppReport1.pageHeader().setHeight(mm(26));
    header.addLabel(QStringLiteral("ppLabel7"), companyName_).setGeometry(0, 0, mm(150), mm(6)).setFontSize(12).setBold();
    header.addLabel(QStringLiteral("lblTitle"), QStringLiteral("CPF Adjustment Listing"))
        .setGeometry(0, mm(6), mm(150), mm(5))
        .setFontSize(10)
        .setBold();
    header.addSystemVariable(QStringLiteral("sysDateTime"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(220), 0, mm(62), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
    header.addSystemVariable(QStringLiteral("sysPage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(220), mm(4), mm(62), mm(4))
        .setFontSize(8)
        .setAlignment(report::Align::Right);
    auto& detail = ppReport1.detail().setHeight(mm(4));
    // One pass builds the headings and the detail cell of a column with the same left edge, width
    // and alignment, so a heading stays over its figures.
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        const report::Align align = c.right ? report::Align::Right : report::Align::Left;
        header.addLabel(QStringLiteral("hd1") + field, QString::fromLatin1(c.heading1))
            .setGeometry(mm(c.left), mm(15), mm(c.width), mm(4))
            .setFontSize(8)
            .setAlignment(align);
        header.addLabel(QStringLiteral("hd2") + field, QString::fromLatin1(c.heading2))
            .setGeometry(mm(c.left), mm(19), mm(c.width), mm(4))
            .setFontSize(8)
            .setAlignment(align);
        // The element name is "txt" plus the field. The word wrap below looks up "txtEMP_NAME", so
        // renaming that field in `columns` means changing it there too.
        detail.addDataText(QStringLiteral("txt") + field, field)
            .setGeometry(mm(c.left), 0, mm(c.width), mm(4))
            .setFontSize(8)
            .setAlignment(align);
    }
    // A long name takes a second line; the row grows with it.
    ppReport1.element(QStringLiteral("txtEMP_NAME")).setWordWrap().setStretch();
    header.addLine(QStringLiteral("lineHeader"), report::LinePosition::Bottom).setGeometry(0, mm(23), mm(284), mm(1));
    detail.onBeforePrint([this](report::Band& band) { ppRegion1Print(band); });

    auto& footer = ppReport1.pageFooter().setHeight(mm(9));
    footer.addLabel(QStringLiteral("lblNote1"),
                    QStringLiteral("Note : * Variance is positive means excess CPF contribution ( Claim back from CPF Board)"))
        .setGeometry(0, 0, mm(200), mm(4))
        .setFontSize(8);
    footer.addLabel(QStringLiteral("lblNote2"),
                    QStringLiteral("Negative variance means short CPF contribution ( need to pay back to CPF Board)"))
        .setGeometry(mm(11), mm(4), mm(200), mm(4))
        .setFontSize(8);
}

void RunCpfVarianceReport(const shell::WorkingContext& context)
{
    db::Connection& connection = AdsConnection1();
    ShellRunFeedback feedback;
    feedback.ClearMessages();
    // Every way out goes through here: an error is shown first, then the message list, so notes
    // collected before a failure still reach the user.
    auto finish = [&](const RunResult& result) {
        if (result.IsError())
            ui::showError(result.Message);
        feedback.ShowMessages(QString());
    };
    // A failing older module would leave the merged-account work rows empty, so the report stops here.
    TDataModule2 older(connection, context);
    const CpfMergeListResult listed = older.DataModule2Create(feedback);
    if (!listed.IsOk())
        return finish(listed);
    TDataModuleCPFMAX current(connection, context);
    const CpfMaxResult opened = current.DataModule2Create(feedback, &listed);
    if (!opened.IsOk())
        return finish(opened);
    {
        // The inner block ends the form, and with it its reference to `current`, before the
        // message list is shown.
        TFormVariance form(current, context.CompanyName);
        report::preview(form.ppReport1);
    }
    finish(opened);
}
