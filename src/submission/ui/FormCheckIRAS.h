#pragma once
// "IRAS Checker Dialog": shows a stretch of one line of a fixed-width text file and that line's
// length, so a user can inspect a submission file field by field.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormCheckIRAS : public QDialog {
    Q_OBJECT
public:
    explicit TFormCheckIRAS(QWidget* parent = nullptr);
    ~TFormCheckIRAS() override;

    // "...": chooses the file to check.
    void Button3Click();
    // "Check": the positions from the start to the end (1-based, inclusive) of the chosen line, and
    // the length of the last line read. A missing file or a value that is not a whole number is
    // shown as an error and changes nothing else.
    void Button1Click();

    QLabel* LabelFilename = nullptr;
    QLabel* LabelLine = nullptr;
    QLabel* LabelStPos = nullptr;
    QLabel* LabelEndPos = nullptr;
    QLabel* LabelResult = nullptr;
    QLabel* lblLEN = nullptr;
    QLineEdit* EditFILENAME = nullptr;
    QLineEdit* edLine = nullptr;
    QLineEdit* EditStPos = nullptr;
    QLineEdit* EditEndPos = nullptr;
    QLineEdit* EditResult = nullptr;
    QPushButton* Button3 = nullptr;  // "..."
    QPushButton* Button1 = nullptr;  // "Check"
    QPushButton* Button2 = nullptr;  // Close
};

extern TFormCheckIRAS* FormCheckIRAS;

// The main window's "IRAS File Checker": the dialog shown modally, then freed.
void RunIrasFileChecker();
