#pragma once
// "Report Printing": the Appendix 8B statement of a range of the user's employees, or its error
// listing when the share records hold duplicate sub-records.
#include "forms/Appendix8b.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RunFeedback;

class TFormRPT : public QDialog {
    Q_OBJECT
public:
    TFormRPT(db::Connection& connection, const shell::WorkingContext& context,
             RunFeedback* feedback = nullptr, QWidget* parent = nullptr);
    ~TFormRPT() override;

    // Handlers, public so callers and tests drive them without real input.
    // The employee look-up of the range combos, first and last employee chosen.
    void FormShow();
    // The print run; a database error is shown and the form stays open.
    void BitBtn1Click();
    // The hidden "PDF" button: the range's PDFs into E_IRAS.
    void Button1Click();

    // The report behind the window (its layouts and rows).
    Appendix8bReport& Report() { return *report_; }
    Appendix8bReport::Printed LastPrinted() const { return lastPrinted_; }

    QLabel* Label1;
    QComboBox* wwDBLookupCombo3;
    QLabel* Label2;
    QComboBox* wwDBLookupCombo4;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBoxRevised;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBoxEmp8B;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeSwitches();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    std::unique_ptr<RunFeedback> ownFeedback_;
    RunFeedback* feedback_;
    std::unique_ptr<Appendix8bReport> report_;
    Appendix8bReport::Printed lastPrinted_ = Appendix8bReport::Printed::Nothing;
    bool shown_ = false;
};

// The main window's "Appendix 8B": the form shown modally.
void RunAppendix8bReport(db::Connection& connection, const shell::WorkingContext& context);
// The main window's "User Defined IRAS Submission Indicator Checklist Report".
void RunIrasChecklist(db::Connection& connection, const shell::WorkingContext& context);
