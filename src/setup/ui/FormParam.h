#pragma once
// The IRAS parameter setup ("IRAS Parameter Setup"): the year's IR8APARA row of the company on
// "Setup", the year's rows of every company on "Main" (multi-company only), the reference row's
// BONUSP option and the residence-value switch of PAYPARA.
#include "setup/IrasParameters.h"

#include "setup/ui/SetupDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
namespace dataui {
class DateBox;
}

class TFormParam : public SetupDialog {
    Q_OBJECT
public:
    TFormParam(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormParam() override;

    void FormShow();
    // True when the window may close; it has then stored or dropped its edits.
    bool FormCloseQuery() override;
    // The checks before a year row is stored (only once FormShow has attached them); false refuses.
    bool wwTableParaBeforePost();
    // The CPF recalculation offer after saving: while the current row's RECALCULATE_CPF is not
    // true, Period Initialize runs unseen on Yes and a successful run sets the flag.
    void PromptRecalculateCpf();

    // "Main" page and navigator.
    void PageChanged(int index);
    void AddRow();                 // Insert or a double click in the grid
    void DeleteRowKey();           // F4 or a right click in the grid
    void wwDBNavigator1PostClick();
    void NavigatorDelete();
    void NavigatorCancel();
    void NavigatorRefresh();
    void ChooseCoReg();            // the CO_REG look-up of the current row
    void GridRowChanged(int row);
    // F10: the hidden boxes.
    void ShowHiddenControls();
    void Item3Clicked(bool checked);
    void BonusPeriodCloseUp(int index);

    // The current row as edited, and whether it differs from the stored one.
    const setup::ParameterRow& currentRow() const { return row_; }
    bool isEditing() const;
    // Whether the user changed the current row or the residence switch since they were loaded; the
    // cut-off that the window offers or empties on its own is no change of the user's.
    bool changedByUser() const;
    void setValue(const QString& column, const QVariant& value);
    // Left through the item-5 question's "No".
    bool leftWithoutItem5() const { return leftWithoutItem5_; }

    QTabWidget* PageControl1;
    QWidget* TabMain;
    QWidget* TabSetup;
    QTableWidget* Grid;
    QWidget* Navigator;
    QLabel* HintPanel;
    QPushButton* CloseButton;

    QComboBox* CompanyType;
    QComboBox* PayerId;
    QComboBox* CommPayment;
    QComboBox* CommPeriod1;
    QComboBox* CommPeriod2;
    QComboBox* BonusFrom;
    QComboBox* BonusTo;
    QComboBox* BonusPeriod;
    QComboBox* ConvertPeriod;
    QComboBox* Nsp1;
    QComboBox* Nsp2;
    dataui::DateBox* DirectorApproval;
    dataui::DateBox* BonusDeclared;
    dataui::DateBox* ErisDate;
    QLineEdit* AuthorisedPerson;
    QLineEdit* Designation;
    QLineEdit* EmailAddr;
    QCheckBox* IncomeTax;
    QCheckBox* Paid19971998;   // item 3
    QCheckBox* Include1;
    QCheckBox* BonusPaid1999;  // item 4
    QCheckBox* Include2;
    QCheckBox* RefInclude2;
    QCheckBox* IsConverted;
    QCheckBox* ComputeResidence;
    QCheckBox* RecalculateCpf;
    QCheckBox* OverwriteHlp;
    QLabel* BonusDeclaredLabel;
    QLabel* BonusPeriodLabel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void gridDeleteKey() override { DeleteRowKey(); }
    void gridInsertKey() override { AddRow(); }

private:
    void build();
    void loadControls();
    void reloadRows(const QVariant& keepRowId);
    void showRow(int index);
    bool postRow();
    bool postReference();
    void updateCaption();
    QString year() const;

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    setup::IrasParameterStore store_;
    std::vector<setup::ParameterRow> rows_;
    setup::ParameterRow stored_;
    setup::ParameterRow row_;
    setup::ParameterRow loaded_;
    setup::ParameterRow refStored_;
    setup::ParameterRow ref_;
    int current_ = -1;
    QVariant shownBeforeInsert_;  // the row a cancelled insert goes back to
    bool inserting_ = false;
    bool checkAttached_ = false;
    bool loading_ = false;
    bool leftWithoutItem5_ = false;
    bool residenceLoaded_ = false;
};

extern TFormParam* FormParam;

// The "Parameters" window: created, shown modally and freed. True when it was left through the
// item-5 question's "No".
bool RunParameterSetup(db::Connection& connection, const shell::WorkingContext& context);
