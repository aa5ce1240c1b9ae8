#pragma once
// The benefits-in-kind list: the Appendix 8A records of the year and document ("O" original, "A"
// amendment) of the user's employees, the way in to the additional employee record editor, the
// deletion of unsubmitted records and, for originals, the template download and the workbook import.
#include "maintenance/ui/ImportListWindow.h"

#include <functional>

// What the list asks of the additional employee record editor.
struct BenefitEditorRequest {
    QString RequestedEmpNo;  // "New@@" for a new record
    QString RequestedEmpName;
    QString RecordCompanyCode;
    QString DocumentType;
    int RecordRevision = 1;
    bool CompanyBoxEnabled = true;
};

class TFormAddEmp : public ImportListWindow {
    Q_OBJECT
public:
    // `document` "O" or "A"; an amendment list has no import, template or file type.
    TFormAddEmp(db::Connection& connection, const shell::WorkingContext& context, const QString& document,
                QWidget* parent = nullptr);
    ~TFormAddEmp() override;

    const QString DocumentType;
    QPushButton* BitBtnImport;

    // Shows the editor modally for the request and gives the employee last chosen in it: the
    // additional employee record editor unless the creator puts another in.
    std::function<QString(const BenefitEditorRequest&)> ShowEditor;

    // After the editor: the list read again, at the employee chosen in it.
    void BitBtnNewClick() override;
    // The current row's record in the editor; afterwards the list is read again at its row.
    void BitBtnEditClick() override;
    void BitBtnDeleteClick() override;
    void BitBtnImportClick();

protected:
    bool OpenListQuery(db::Query& query) override;
};

// The global instance while the list is shown (the editor's "&Close" reads the list again).
extern TFormAddEmp* FormAddEmp;

// The main window's "Benefits In Kind" ("O") and "Benefits In Kind Amendment" ("A"): the list,
// shown modally.
void RunBenefitsList(db::Connection& connection, const shell::WorkingContext& context, const QString& document);
