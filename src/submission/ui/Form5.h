#pragma once
// "Path Selection": the output folder of a submission dialog. Shown by its caller, it opens the
// folder dialog at once; a chosen folder becomes WorkFolder and, by the caller's mode, the caller's
// five output names. The caller closes and frees it as soon as showing returns.
#include "submission/IncomeTaxPreparation.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
namespace shell {
class WorkingContext;
}

// A dialog whose output names the path selection rewrites.
class OutputNameTarget {
public:
    virtual ~OutputNameTarget() = default;
    virtual void SetOutputNames(const OutputNames& names) = 0;
};

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // `target` may be null for the "API" mode, which writes no names.
    TForm5(shell::WorkingContext& context, OutputNameTarget* target, QWidget* parent = nullptr);
    ~TForm5() override;

    // "INCOMETAX", "API" or "CRIMSON", in any case.
    QString CallerMode;
    // A folder was chosen at the last show.
    bool Chosen = false;

    void FormShow();
    // The folder dialog "Select directory"; a cancel changes nothing.
    void OpenFolder();

    QComboBox* DriveComboBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    shell::WorkingContext& context_;
    OutputNameTarget* target_;
};

extern TForm5* Form5;

// The callers' pattern: create, set the mode, show (the folder dialog runs inside), close, free.
// True when a folder was chosen.
bool RunPathSelection(shell::WorkingContext& context, OutputNameTarget* target, const QString& callerMode);
