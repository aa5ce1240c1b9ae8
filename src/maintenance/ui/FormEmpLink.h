#pragma once
// "Linked Employee data record": the EMPMERGE pairs in a grid, with their generation, clearing and
// printout.
#include "platform/ui/ClosingDialog.h"
#include "shell/WorkingContext.h"

#include <QHash>

class QPushButton;
class RunFeedback;

namespace db {
class Connection;
class RecordSet;
}
namespace dataui {
class RecordGrid;
class RecordGridModel;
}

class TFormEmpLink : public ui::ClosingDialog {
    Q_OBJECT
public:
    // `feedback` stands in for the shell's progress window (tests record it).
    TFormEmpLink(db::Connection& connection, const shell::WorkingContext& context, RunFeedback* feedback = nullptr,
                 QWidget* parent = nullptr);
    ~TFormEmpLink() override;

    // "Generate": the table rebuilt; an error keeps the earlier links and is shown.
    void BitBtn3Click();
    // "Clear All": a pending edit dropped, every pair deleted, without asking.
    void BitBtn2Click();
    // "Report": the pairs in the print preview.
    void BitBtn1Click();
    // Generates the pairs when the table holds none.
    void Button1Click();

    db::RecordSet* Links() const { return links_; }
    dataui::RecordGrid* Grid() const { return wwDBGrid1; }
    QPushButton* BitBtn1 = nullptr;  // Report
    QPushButton* BitBtn2 = nullptr;  // Clear All
    QPushButton* BitBtn3 = nullptr;  // Generate
    QPushButton* BitBtnClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadNames();

    db::Connection& conn_;
    shell::WorkingContext context_;
    RunFeedback* feedback_;
    db::RecordSet* links_ = nullptr;
    dataui::RecordGridModel* model_ = nullptr;
    dataui::RecordGrid* wwDBGrid1 = nullptr;
    QHash<QString, QString> names_;
    QSize designedSize_;
};

// The main window's "Linked Employee Setup".
void RunLinkedEmployeeSetup(db::Connection& connection, const shell::WorkingContext& context);
// The linking that "Parameters" runs before its setup: the window never shown.
void RunEmployeeLinking(db::Connection& connection, const shell::WorkingContext& context);
