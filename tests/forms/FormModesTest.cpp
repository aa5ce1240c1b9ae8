// The batch choice and the generation options a dialog run takes from its settings.
#include "forms/FormModes.h"

#include <gtest/gtest.h>

// Checks the pure functions that turn dialog settings into a batch letter and revision, a report
// step and the generation options. Each test walks a table of inputs and expected results, with no
// database or form involved. A new mode or batch value is covered by adding a row to the table
// concerned.
TEST(FormModes, BatchValueGivesLetterAndRevision) {
    const struct {
        const char* value;
        const char* letter;
        int revision;
    } cases[] = {{"O", "O", 1},  {"1", "A", 1}, {"2", "A", 2}, {"Z", "Z", 1},
                 {"qq", "A", 1}, {"", "A", 1},  {" 3", "A", 3}};
    // A number selects letter A with that revision, so "2" gives A and 2, and a leading blank does
    // no harm: " 3" gives A and 3. The single letters O and Z stand for themselves with revision
    // 1, while "qq" falls back to A and 1.
    for (const auto& c : cases) {
        EXPECT_EQ(SelectedBatchIndicator(QString::fromLatin1(c.value)), QString::fromLatin1(c.letter))
            << c.value;
        EXPECT_EQ(SelectedRevision(QString::fromLatin1(c.value)), c.revision) << c.value;
    }
}

// The check box decides between forms and stationery in mode 1, yet modes 99 and 2 keep their own
// step with it ticked. Several modes may share a step: 3 and 7 both print Appendix 8A, and 1001
// and 1002 both export the IR8A PDFs.
TEST(FormModes, ModesPickTheirReportStep) {
    const struct {
        int mode;
        bool checkBox1;
        ReportStep step;
    } cases[] = {
        {1, false, ReportStep::PrintIr8aForms},          {1, true, ReportStep::PrintIr8aOnStationery},
        {100, true, ReportStep::PrintIr8aOnStationery},  {99, true, ReportStep::PrintIr8aForms},
        {4, false, ReportStep::PrintIr8aCheckingReport}, {5, false, ReportStep::PrintGrandTotal},
        {2, true, ReportStep::PrintIr8sReport},          {3, false, ReportStep::PrintAppendix8aReport},
        {7, false, ReportStep::PrintAppendix8aReport},   {555, false, ReportStep::StoreIr8aPdfs},
        {101, true, ReportStep::StoreIr8sPdfs},          {102, false, ReportStep::StoreAppendix8aPdfs},
        {103, false, ReportStep::StoreAppendix8bPdfs},   {1001, true, ReportStep::ExportIr8aPdfs},
        {1002, false, ReportStep::ExportIr8aPdfs},       {1003, false, ReportStep::ExportAppendix8aPdfs},
        {1004, false, ReportStep::ExportAppendix8bPdfs}, {1005, false, ReportStep::ExportIr8sPdfs}};
    for (const auto& c : cases)
        EXPECT_EQ(StepForMode(c.mode, c.checkBox1), c.step) << c.mode;
}

TEST(FormModes, GenerationOptionsFollowTheSwitchesAndTheMode) {
    FormRunOptions o;
    o.EmpNo1 = QStringLiteral("E001");
    o.EmpNo2 = QStringLiteral("E009");
    o.BatchLetter = QStringLiteral("A");
    o.BatchRevision = 2;
    // Both rounding boxes are ticked, so where RoundDown is expected to be false below, the mode
    // is the cause and not an empty box.
    o.chkRound.ticked = true;
    o.CheckBoxRound.ticked = true;
    o.chkZero.ticked = true;
    o.chkIR21.ticked = false;

    const struct {
        int mode;
        bool roundDown;
        bool medisave;
        bool formE;
    } cases[] = {{1, false, false, false},   {50, false, true, false},   {99, false, false, true},
                 {102, true, false, false},  {1003, true, false, false}, {2, false, false, false},
                 {555, false, false, false}, {5, false, false, false}};
    for (const auto& c : cases) {
        // Only the mode changes between rows. The fund, zero, IR21, batch and employee results
        // must therefore stay the same in each, while modes 102 and 1003 alone round down, 50
        // alone sets Medisave and 99 alone sets Form E.
        o.ReportMode = c.mode;
        const GenerationOptions g = GenerationOptionsFor(o);
        EXPECT_EQ(g.RoundDown, c.roundDown) << c.mode;
        EXPECT_EQ(g.MedisaveMode, c.medisave) << c.mode;
        EXPECT_EQ(g.FormE, c.formE) << c.mode;
        EXPECT_TRUE(g.NoRoundFund);
        EXPECT_TRUE(g.GlobalZero);
        EXPECT_FALSE(g.ExcludeIR21);
        EXPECT_EQ(g.Batch, QStringLiteral("A"));
        EXPECT_EQ(g.Revision, 2);
        // Reading an empty optional through the arrow is undefined behaviour, so the test stops
        // here if no employee range was set.
        ASSERT_TRUE(g.Employees.has_value());
        EXPECT_EQ(g.Employees->first, QStringLiteral("E001"));
        EXPECT_EQ(g.Employees->last, QStringLiteral("E009"));
    }
}
