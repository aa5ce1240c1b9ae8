#pragma once
// "IRAS API Submission": the console of the API submission. Its Generate checks the employees'
// master data as the income-tax dialog does, has the batches planned, writes each batch's files
// through the hidden income-tax dialog and stores them as documents of one submission id, all or
// nothing. Its IRAS Submission hands the last Generate's documents to the submitter program and says
// how that run ended.
#include "submission/ApiDocuments.h"
#include "submission/ApiSubmission.h"
#include "submission/IncomeTaxPreparation.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunFeedback;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormIRASAPI : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate; `today` is the date of the production gate.
    TFormIRASAPI(db::Connection& connection, shell::WorkingContext& context,
                 std::function<QDate()> today = &QDate::currentDate, QWidget* parent = nullptr);
    ~TFormIRASAPI() override;

    void FormCreate();
    // The environment label from the stored address; before the production date both steps are off.
    // False when the creation must stop there.
    bool CheckIRASAPI();
    void SetStatusLabel(bool visible, const QString& text, QLabel* label, const QString& status);
    void LoadBatchList();
    int GetSelectedRevision() const;
    QString GetSelectedBatchInd() const;
    // Saves the export folder; refuses to close while a Generate runs.
    bool FormCloseQuery();
    // The path selection in "API" mode; a chosen folder becomes the export folder.
    void btn1Click();
    // Step 1: checks, plan, the batch files and their documents, the counts.
    void BtnGenerateClick();
    void ResetDocumentCounts();
    void CountGeneratedDocuments();
    // Step 2: the log row of the run, the submitter started with its 15 arguments and waited for,
    // then its outcome.
    void BtnValidateClick();
    // The submission address: API_URL of IRASAPI_SETUP as configured, the one the label shows.
    bool GetApiSubmitUrl(QString& url, QString* error);
    // "IRAS Submission" while the last Generate has documents the submitter would still send.
    void UpdateSubmitState();
    // The proxy dialog, modally.
    void BitBtn2Click();
    // The employees of the last Generate's documents, previewed.
    void LabelGenerateClick();

    QString ContactNric;
    ::EmployeeInList EmployeeInList;
    QDateTime GenerationTime;
    int CurrentBatchNo = 0;
    QStringList ChunkFiles;
    ApiDocumentCounts Counts;
    // The console's last Generate that stored documents; no submission id before one.
    ApiDocumentRun LastGenerate;
    qint64 LastLogId = 0;
    // The picker's settings passed on to the submitter.
    QString TaxAgent = QStringLiteral("false");
    QString ProxySetting;
    bool Generating() const { return generating_; }

    QCheckBox* chkIR21 = nullptr;
    QComboBox* wwDBComboBoxIR8A = nullptr;
    QComboBox* wwDBComboBoxBATCH = nullptr;
    QComboBox* wwDBComboBoxCPF = nullptr;
    QLabel* LabelIR8ACOUNT = nullptr;
    QLabel* LabelIR8SCOUNT = nullptr;
    QLabel* LabelA8ACOUNT = nullptr;
    QLabel* Label8ABCOUNT = nullptr;
    QLabel* Label_Version = nullptr;
    QLineEdit* edtFolder = nullptr;
    QPushButton* btn1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BtnGenerate = nullptr;
    QLabel* LabelGenerate = nullptr;
    QPushButton* BtnValidate = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtnClose = nullptr;

    void done(int result) override;

private:
    bool GenerateBatchFiles(const ApiDocumentRun& run, RunFeedback& runMessages);
    bool StoreBatch(const ApiDocumentRun& run, int batchNo, const QString& file, const QString& id, const QString& failure);

    db::Connection& conn_;
    shell::WorkingContext& context_;
    std::function<QDate()> today_;
    bool generating_ = false;
};

extern TFormIRASAPI* FormIRASAPI;

inline const QString ApiCompletedMessage = QStringLiteral("Generate IR8A records completed.");
inline const QString ApiNothingMessage =
    QStringLiteral("No records generated. Please refer to Iras Submission for more information.");
inline const QString ApiFinStopMessage =
    QStringLiteral("Please setup the Fin Number are updated to continue the IRAS submission!");

// The main window's "IRAS AIS API Submission" after its entry checks: the console, modal, then freed.
void RunIrasApiConsole(db::Connection& connection, shell::WorkingContext& context, const QString& taxAgent,
                       const QString& proxySetting);
