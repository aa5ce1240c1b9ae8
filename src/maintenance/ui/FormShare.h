#pragma once
// "Stock Option Data Entry": one employee's share-option groups, a page per plan kind and one for the
// group's remarks, the page number chosen with "Next Page No".
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "maintenance/ShareOptions.h"
#include "platform/dataui/CloseUpCombo.h"
#include "platform/ui/ClosingDialog.h"
#include "shell/WorkingContext.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class DbEdit;
class RecordGrid;
class RecordGridModel;
}

class TFormShare : public ui::ClosingDialog {
    Q_OBJECT
public:
    // The employee number that asks for a new employee; no employee number takes it.
    static inline const QString NewEmployeeMarker = QStringLiteral("New@@");

    TFormShare(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormShare() override;

    // Set by the opener before PrepareForm (or the show).
    QString EntryEmployeeNo;
    QString EntryEmployeeName;

    dataui::CloseUpCombo* wwDBLookupComboEmp;
    QPushButton* EmployeeLookupButton;
    QLineEdit* EditName;
    QCheckBox* chkPopulateRcb;
    QTabWidget* PageControl1;
    QSpinBox* SpinEdit1;
    QPushButton* BitBtnNew;
    QPushButton* BitBtnDelete;
    QPushButton* BitBtnSave;
    QPushButton* BitBtnClose;
    std::array<dataui::RecordGrid*, 4> grids{};
    dataui::DbEdit* EditRemark1 = nullptr;
    dataui::DbEdit* EditRemark2 = nullptr;
    db::RecordSet* wwTable1;

    // The employee list, the boxes and the rows; false (after the message) when it cannot be shown.
    bool PrepareForm();
    QList<maintenance::ShareEmployee> Employees() const { return employees_; }
    // The rows of the shown page, employee, page number and plan kind.
    void PageControl1Change();
    // The code box closed on an employee.
    void EmployeeChosen(const QString& empNo);
    // Entering the code box starts again at page number 1.
    void wwDBLookupComboEmpEnter();
    // The code box's look-up dialog over the form's employee list; a choice is EmployeeChosen.
    void wwDBLookupComboEmpCustomDlg();
    void NewShareGroup();
    void DeleteShareGroup();
    void BitBtnSaveClick();
    // Every employee of the form's list, pages 1 to 30; the messages are the caller's to show.
    RunResult BitBtnReCalClick(RunFeedback& feedback);

    // The page's column titles, "~" standing for the line breaks.
    static QStringList PageTitles(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString pageKind() const;
    QString currentEmployee() const;
    void setEmployeeBoxEnabled(bool enabled);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    QList<maintenance::ShareEmployee> employees_;
    std::array<dataui::RecordGridModel*, 4> models_{};
    bool prepared_ = false;
};
