#pragma once
// The employees that the printed IR8S and Appendix 8B reports of a user name, each read from the
// preview as the employee numbers it names, sorted and without repeats.
#include "forms/Appendix8b.h"
#include "forms/FormDialogRun.h"
#include "platform/report/Report.h"
#include "common/RunFeedback.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

namespace forms_test {

inline QStringList sortedUnique(QStringList numbers)
{
    numbers.removeAll(QString());
    numbers.removeDuplicates();
    numbers.sort();
    return numbers;
}

// The form dialog's IR8S preview (its generation first, as the dialog runs it): the employees of
// its pages, found by the name and the identity number each page prints (two employees of the demo
// share a name).
inline QStringList ir8sReportEmployees(db::Connection& conn, const shell::WorkingContext& context,
                                       FormRunOptions options, RunFeedback& feedback)
{
    options.ReportMode = 2;
    report::OutputGuard output;
    const FormRunResult result =
        RunFormDialog(conn, context, options, ReportStepFactory::Default(), feedback, {}, RunDialogGeneration);
    EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    if (!preview)
        return {};
    const QStringList names = preview->rendered.textsOf(QStringLiteral("ppDBText17"));
    const QStringList identities = preview->rendered.textsOf(QStringLiteral("ppDBText16"));
    EXPECT_EQ(names.size(), identities.size());
    QStringList numbers;
    for (qsizetype i = 0; i < names.size() && i < identities.size(); ++i)
        numbers << testing_support::column(conn,
                                           QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE EMP_NAME = :N AND :I IN "
                                                          "(NEW_IC, INCOME_TAX_AC_NO, EMP_PASS_AC_NO, PASSPORT_NO)"),
                                           {{"N", names[i]}, {"I", identities[i]}})
                       .value(0, QStringLiteral("<no employee %1 %2>").arg(names[i], identities[i]));
    return sortedUnique(numbers);
}

// The Appendix 8B statement of the employees from `first` to `last`, as its window prints it.
inline QStringList appendix8bReportEmployees(db::Connection& conn, const shell::WorkingContext& context,
                                             const QString& first, const QString& last)
{
    Appendix8bReport form(conn, context);
    form.Switches.EmpNo1 = first;
    form.Switches.EmpNo2 = last;
    form.Switches.CheckBoxEmp8B = true;
    report::OutputGuard output;
    Appendix8bReport::Printed printed = Appendix8bReport::Printed::Nothing;
    const RunResult run = form.BitBtn1Click(&printed);
    EXPECT_TRUE(run.IsOk()) << run.Message.toStdString();
    EXPECT_EQ(printed, Appendix8bReport::Printed::Statement);
    const auto* preview = output->last(report::RecordingOutput::Kind::Preview);
    QStringList numbers;
    if (preview)
        for (const QString& label : preview->rendered.textsOf(QStringLiteral("ppLabelEmpNo")))
            numbers << label.section(QStringLiteral(" : "), 1);
    return sortedUnique(numbers);
}

} // namespace forms_test
