#pragma once
// "IRAS Submission Dialog": the user's submitted IR8A documents of the year; "Record Details" opens
// the employees of the current one.
#include <QDialog>
#include <QVariantMap>
#include <vector>

class QPushButton;
class QTableWidget;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormIR8API : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate.
    TFormIR8API(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormIR8API() override;

    // Opens the document list; false with the error shown.
    bool FormCreate();
    // "Record Details": the current document's employees, modal.
    void BitBtn2Click();

    std::vector<QVariantMap> Documents;

    QTableWidget* wwDBGrid1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtnClose = nullptr;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
};

extern TFormIR8API* FormIR8API;

// The main window's "Cancellation of IRAS API Submission": the document list, modal, then freed.
void RunApiCancellation(db::Connection& connection, const shell::WorkingContext& context);
