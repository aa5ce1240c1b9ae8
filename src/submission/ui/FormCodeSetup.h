#pragma once
// "Nationality Code Setup": maps each nationality code of the payroll to the authority's code. Its
// creation pre-fills empty mappings from the older IR8ACODE table; a code is picked through the
// search dialog over the authority's list and checked against it before it is saved.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableView;
class RowEditGrid;
class RowEditModel;
namespace db {
class Connection;
}

class TFormCodeSetup : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormCodeSetup.
    explicit TFormCodeSetup(db::Connection& connection, QWidget* parent = nullptr);
    ~TFormCodeSetup() override;

    // Pre-fills the mappings (an error is shown with its text; the dialog still opens) and reads the
    // codes into the grid.
    void FormCreate();
    // The list of unmapped codes (AdsQuery1). False with *error.
    bool OpenUnmapped(QStringList& codes, QString* error) const;
    // The search dialog over the authority's list; the chosen code goes into the current row's cell.
    void wwDBComboIRASClick();
    // A pending edit is saved without asking; the window always closes.
    void GTForm1GTOnCloseQuery();

    RowEditModel& model() const { return *model_; }
    QTableView* wwDBGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtnClose = nullptr;

    void done(int result) override;

private:
    bool reload(QString* error);

    db::Connection& conn_;
    RowEditModel* model_ = nullptr;
    RowEditGrid* grid_ = nullptr;
};

extern TFormCodeSetup* FormCodeSetup;
