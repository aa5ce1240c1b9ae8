#pragma once
// "Annual Tax Statement": one archive of the year's tax forms for the document-management system.
// "&Generate" runs the IR8A form dialog hidden in its five archive modes, then zips the user's
// archive folder and writes the manifest beside the zip.
#include "distribution/AnnualTaxArchive.h"
#include "forms/FormDialogRun.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class ReportStepFactory;
class RunFeedback;

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormEIRASZip : public QDialog {
    Q_OBJECT
public:
    TFormEIRASZip(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormEIRASZip() override;

    void FormCreate();
    void BitBtnGenerateClick();
    // One document: its hidden form dialog set up for the archive mode, run and freed. The dialog
    // shows its own messages; anything but Ok stops the archive.
    RunResult RunReportStep(const distribution::TaxStatementStepInput& input);
    // "O", "A" or "Z" of "Batch Indicator?".
    QString BatchValue() const;

    QString ArchiveModule;
    QStringList ReportNames;

    // Handed to every hidden dialog: the main window's paper and printer, and (for tests) the
    // progress sink, the report steps and the generation; null or empty keeps the dialog's own.
    QString PaperName = QStringLiteral("Letter 8 1/2 x 11 in");
    QString PrinterName = QStringLiteral("Default");
    RunFeedback* Feedback = nullptr;
    const ReportStepFactory* Factory = nullptr;
    GenerationRunner Generator;

    const distribution::TaxStatementArchiveResult& LastRun() const { return lastRun_; }

public slots:
    // Closing waits for a run to end: the run still uses the window.
    void reject() override;

public:
    QComboBox* cbbBATCH;
    QLabel* LabelSIR8A;
    QLabel* LabelSIR8S;
    QLabel* LabelSApp8A;
    QLabel* LabelSIR8ASupp;
    QLabel* LabelSApp8B;
    QPushButton* BitBtnGenerate;
    QPushButton* BitBtnClose;

private:
    void buildWidgets();
    // The status labels in the order of the steps.
    std::array<QLabel*, 5> statusLabels() const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    distribution::TaxStatementArchiveResult lastRun_;
    bool running_ = false;
};

// The window while it exists.
extern TFormEIRASZip* FormEIRASZip;

// The main window's "Annual Tax Statement": the window shown modally and released on close.
void RunAnnualTaxStatement(db::Connection& connection, const shell::WorkingContext& context,
                           const QString& paperName, const QString& printerName);
