/*
 * Lays out a one-table employee list on a Letter page and feeds it from rows held in memory. The
 * constructor ties the page layout to the row source once and creates a heading and a detail
 * element for each field, pairing the field names with a table of column positions by index.
 * SetRows then replaces only the data. The title, query and user labels are kept as pointers, so
 * the owner can set their text on the finished layout.
 */
#include "ApiReportLayout.h"

#include "submission/ApiReport.h"

using report::mm;

namespace {

// The order matters: columns[] in the constructor is matched by index, and entries from index 6
// (IR8A) on become check boxes. A new text field must go in before IR8A, with its column added at
// the same place and the 6 raised.
const QStringList Fields = {"EMPCODE",          "EMP_NAME", "CANCELLED", "DEPARTMENT_CODE", "HIRED_DATE",
                            "TERMINATION_DATE", "IR8A",     "IR8S",      "A8A",             "A8B"};

} // namespace

// The layout holds the address of rows_, so a copied object would go on printing the first one's
// rows; this is why the class cannot be copied.
ApiReportLayout::ApiReportLayout()
{
    // Letter, 6.35 mm margins: 203.2 mm across.
    ppReport1.page().setPaper(report::Paper::Letter, report::Orientation::Portrait).setMargins(6350);
    ppReport1.setDocumentName(QStringLiteral("IRAS API Report")).setPreviewCaption(QStringLiteral("IRAS API Report"));
    ppReport1.setMainSource(&rows_);
    rows_.setFields(Fields);

    auto& header = ppReport1.pageHeader().setHeight(mm(24));
    ppLabelTitle = &header.addLabel(QStringLiteral("ppLabelTitle"), SubmittedEmployeesTitle)
                        .setGeometry(0, 0, mm(130), mm(5))
                        .setFontSize(10)
                        .setBold();
    header.addLabel(QStringLiteral("ppLabelQuery"), QStringLiteral("Query :"))
        .setGeometry(0, mm(7), mm(16), mm(5))
        .setFontSize(10)
        .setBold();
    ppLabelQueryName = &header.addLabel(QStringLiteral("ppLabelQueryName"), QString())
                            .setGeometry(mm(17), mm(7), mm(100), mm(5))
                            .setFontSize(10)
                            .setBold();
    // The right-hand block ends at 143 + 60 = 203 mm, just inside the printable width; the user
    // name below ends there too (179 + 24).
    header.addSystemVariable(QStringLiteral("ppSystemVariablePage"), report::SystemVariableKind::PageSetDesc)
        .setGeometry(mm(143), 0, mm(60), mm(4))
        .setFontSize(9)
        .setAlignment(report::Align::Right);
    header.addSystemVariable(QStringLiteral("ppSystemVariableDate"), report::SystemVariableKind::PrintDateTime)
        .setGeometry(mm(143), mm(4), mm(60), mm(4))
        .setFontSize(9)
        .setAlignment(report::Align::Right);
    header.addLabel(QStringLiteral("ppLabelUserid"), QStringLiteral("Userid : "))
        .setGeometry(mm(163), mm(8), mm(16), mm(4))
        .setFontSize(9);
    ppLabelUser = &header.addLabel(QStringLiteral("ppLabelUser"), QString())
                       .setGeometry(mm(179), mm(8), mm(24), mm(4))
                       .setFontSize(9)
                       .setAlignment(report::Align::Right);

    // Positions in whole millimetres. Each column starts 1 mm after the one before ends, as 0 + 22
    // is followed by 23, and the last ends at 191 + 11 = 202, so widening one means moving all to
    // its right.
    struct Column {
        const char* caption;
        int left;
        int width;
    };
    // The mark of a cancelled submission sits beside the employee's name.
    const Column columns[] = {{"EMP NO", 0, 22},     {"EMP NAME", 23, 45},   {"", 69, 16},
                              {"DEPT", 86, 17},      {"HIRED DATE", 104, 22}, {"RESIGNED DATE", 127, 27},
                              {"IR8A", 155, 11},     {"IR8S", 167, 11},      {"A8A", 179, 11},
                              {"A8B", 191, 11}};
    auto& detail = ppReport1.detail().setHeight(mm(5));
    for (int i = 0; i < Fields.size(); ++i) {
        const Column& c = columns[i];
        const QString field = Fields[i];
        header.addLabel(QStringLiteral("ppLabel") + field, QString::fromLatin1(c.caption))
            .setGeometry(mm(c.left), mm(17), mm(c.width), mm(5))
            .setFontSize(9)
            .setBold();
        // The 4 mm box is set 3 mm into its 11 mm column, so the IR8A box starts at 158.
        if (i >= 6) {
            detail.addCheckBox(QStringLiteral("ppDBCheckBox") + field, field).setGeometry(mm(c.left + 3), mm(0.5), mm(4), mm(4));
            continue;
        }
        auto& text = detail.addDataText(QStringLiteral("ppDBText") + field, field)
                         .setGeometry(mm(c.left), 0, mm(c.width), mm(5))
                         .setFontSize(8);
        // Matches HIRED_DATE and TERMINATION_DATE by their ending; a date field named otherwise
        // would print unformatted.
        if (field.endsWith(QLatin1String("_DATE")))
            // The empty date of the payroll's tables is the day zero of 1899.
            text.setFormat(QStringLiteral("dd/mm/yyyy")).onGetText([](report::Element&, QString& t) {
                if (t.contains(QLatin1String("1899")))
                    t.clear();
            });
    }
    header.addLine(QStringLiteral("ppLineHeader"), report::LinePosition::Bottom).setGeometry(0, mm(22), mm(203), mm(1));
}

void ApiReportLayout::SetRows(const std::vector<QVariantMap>& rows)
{
    // The field list is given again after the clear and before the first row, so the source knows
    // its ten fields even when no rows follow.
    rows_.clear();
    rows_.setFields(Fields);
    for (const QVariantMap& row : rows)
        rows_.addRow(row);
}
