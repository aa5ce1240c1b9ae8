#pragma once
// "Confirmation Dialog": the action button can be pressed only while the check box is ticked.
#include <QDialog>

class QCheckBox;
class QPushButton;

class TFormConfirm : public QDialog {
    Q_OBJECT
public:
    explicit TFormConfirm(QWidget* parent = nullptr);
    ~TFormConfirm() override;

    void CheckBox1Click();
    // The result OK, and the dialog closes.
    void BitBtn1Click();

    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtnClose = nullptr;
};

extern TFormConfirm* FormConfirm;

inline const QString ConfirmNoteText =
    QStringLiteral("Note: Please ensure that this employee\u2019s record has been requested by IRAS to do resubmission.");
