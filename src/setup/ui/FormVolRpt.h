#pragma once
// "CPF Voluntary Report": the selection (a month of the income year or "DETAIL" for the year), the
// employee range preset to the first and last employee of the employee data module, the box for
// employees with voluntary contributions only, and the preview.
#include "setup/VoluntaryCpfReport.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class TDataModuleEmp;

namespace db {
class Connection;
}

class TFormVolRpt : public QDialog {
    Q_OBJECT
public:
    // Creates the employee data module (freed with the dialog); the report takes the user's printer
    // and paper name.
    TFormVolRpt(db::Connection& connection, const shell::WorkingContext& context, const QString& printerName,
                const QString& paperName, QWidget* parent = nullptr);
    ~TFormVolRpt() override;

    // Opens the employee list and presets the range; false (and the message shown) on an error.
    bool FormCreate();
    // "&Preview": false when nothing was previewed (a refused range or a database error, shown).
    bool PreviewClick();

    QString CompanyName;  // the report's company heading
    QString QueryLine;    // "Query : " + the selection query's code

    QComboBox* Selection;
    QComboBox* EmployeeFrom;
    QComboBox* EmployeeTo;
    QCheckBox* ContributorsBox;
    QPushButton* PreviewButton;
    QPushButton* CloseButton;

    setup::VoluntaryCpfReport Report;

private:
    void applyPrinter();

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    QString printerName_;
    QString paperName_;
    std::unique_ptr<TDataModuleEmp> module_;
};

extern TFormVolRpt* FormVolRpt;

// The "Voluntary Report" command: the headings set, shown modally and freed.
void RunVoluntaryReport(db::Connection& connection, const shell::WorkingContext& context, const QString& printerName,
                        const QString& paperName);
