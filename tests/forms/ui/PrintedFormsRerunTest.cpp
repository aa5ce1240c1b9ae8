// A second generation prints the demo's forms exactly as the first: the IR8A, IR8S and Appendix 8A
// previews of the form dialog (each regenerating the user's records) and the Appendix 8B statement,
// compared page by page, text and position of every element.
#include "forms/Appendix8b.h"
#include "forms/FormFixture.h"
#include "forms/ui/QrFormMenu.h"
#include "platform/report/Report.h"
#include "support/ScriptedUi.h"

#include <QPushButton>
#include <gtest/gtest.h>

// Generates and previews four forms twice over the same database and compares the two sets.
// printAll gathers a set: dialogPreview drives the form dialog for three of them, and
// appendix8bStatement runs the statement report directly. firstDifference then reduces each pair
// to a short text, which the test expects to be empty. googletest picks up PrintTo for a QString
// by its argument type, so a difference appears in the failure as readable quoted text.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class PrintedFormsRerun : public form_test::StoreDemo {
protected:
    // The preview of the dialog's mode after the generation its Preview button runs first.
    report::RenderedReport dialogPreview(int mode) {
        // The guard belongs to this one call, so the last preview found below cannot be left over
        // from another form.
        report::OutputGuard output;
        TQrFormMenu dialog(*conn, context, &feedback);
        PrepareFormMenu(dialog, mode);
        dialog.FormShow();
        dialog.Button1->click();
        EXPECT_TRUE(dialog.LastRun().IsOk()) << mode << ": " << dialog.LastRun().Message.toStdString();
        EXPECT_TRUE(dialog.LastRun().Generated) << mode;
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        EXPECT_NE(preview, nullptr) << mode;
        // The report is copied out before the guard goes. Without a preview an empty report is
        // returned, so the caller never follows a null pointer.
        return preview ? preview->rendered : report::RenderedReport();
    }

    report::RenderedReport appendix8bStatement() {
        report::OutputGuard output;
        Appendix8bReport statement(*conn, context);
        // The lowest and highest numbers make the range cover the whole company.
        statement.Switches.EmpNo1 = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")).value(0);
        statement.Switches.EmpNo2 = rows(QStringLiteral("SELECT MAX(EMP_NO) FROM EMPLOYEE")).value(0);
        Appendix8bReport::Printed printed = Appendix8bReport::Printed::Nothing;
        const RunResult result = statement.BitBtn1Click(&printed);
        EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(printed, Appendix8bReport::Printed::Statement);
        const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
        return preview ? preview->rendered : report::RenderedReport();
    }

    struct Prints {
        report::RenderedReport ir8a, ir8s, appendix8a, appendix8b;
    };

    Prints printAll() {
        // Braced initialisers are evaluated from left to right, so both rounds generate and print
        // the forms in the same order.
        return {dialogPreview(1), dialogPreview(2), dialogPreview(3), appendix8bStatement()};
    }

    // The first element, by page and print order, that differs between two prints; empty when none.
    static QString firstDifference(const report::RenderedReport& a, const report::RenderedReport& b) {
        // Equal page counts are settled first, so the loop can index both reports with the same p;
        // element counts are compared for the same reason.
        if (a.pageCount() != b.pageCount())
            return QStringLiteral("%1 pages, then %2").arg(a.pageCount()).arg(b.pageCount());
        for (int p = 0; p < a.pageCount(); ++p) {
            const auto& first = a.pages[p].items;
            const auto& second = b.pages[p].items;
            if (first.size() != second.size())
                return QStringLiteral("page %1: %2 elements, then %3").arg(p + 1).arg(first.size()).arg(second.size());
            for (size_t i = 0; i < first.size(); ++i) {
                if (!(first[i] == second[i]))
                    return QStringLiteral("page %1, %2: \"%3\" at %4,%5, then %6: \"%7\" at %8,%9")
                        .arg(p + 1)
                        .arg(first[i].name, first[i].text)
                        .arg(first[i].rect.x())
                        .arg(first[i].rect.y())
                        .arg(second[i].name, second[i].text)
                        .arg(second[i].rect.x())
                        .arg(second[i].rect.y());
            }
        }
        // Matching elements do not prove equal reports, so the final comparison catches what lies
        // outside them.
        return a == b ? QString() : QStringLiteral("the document or page set-up");
    }

    testing_support::ScriptedUiGuard ui;
};

} // namespace

TEST_F(PrintedFormsRerun, ASecondGenerationPrintsEveryFormAsTheFirst) {
    const Prints first = printAll();
    const Prints second = printAll();
    // The entries hold references, which stay valid because both sets are named locals of the
    // test.
    const struct {
        const char* form;
        const report::RenderedReport& before;
        const report::RenderedReport& after;
    } forms[] = {{"IR8A", first.ir8a, second.ir8a},
                 {"IR8S", first.ir8s, second.ir8s},
                 {"Appendix 8A", first.appendix8a, second.appendix8a},
                 {"Appendix 8B", first.appendix8b, second.appendix8b}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        // Two empty reports would show no difference, so at least one page is required.
        EXPECT_GT(f.before.pageCount(), 0);
        EXPECT_EQ(firstDifference(f.before, f.after), QString());
    }
}
