/*
 * Drives an API submission in two steps. Generate checks the employees, plans the batches, runs
 * the file generator for each batch and stores the files as documents; the second step logs the
 * settings, runs the submitter program and reads back its outcome. LastGenerate links the two: it
 * is set only after every batch is stored, and UpdateSubmitState enables the second step only
 * while that run has documents to send. generating_ blocks a second run, a submission and closing
 * while files are being made.
 */
#include "submission/ui/FormIRASAPI.h"
#include "engine/GenerationLog.h"
#include "engine/ui/NegativeAmountPreview.h"

#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/ui/QtUi.h"
#include "shell/WorkingContext.h"
#include "shell/ui/ShellRunFeedback.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ui/Form5.h"
#include "submission/ui/FormGenIRASAPI.h"
#include "submission/ui/FormIrasApiReport.h"
#include "submission/ui/FormIRMenu.h"
#include "submission/ui/FormProxy.h"
#include "submission/ui/SubmitterProcess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TFormIRASAPI* FormIRASAPI = nullptr;

namespace {

// Lets file names be appended directly: "out/API" becomes "out/API/", and "out/API/" stays as it
// is.
QString WithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A refused document is followed by the one the batch failed to save; a database that failed (a
// session lost on a server) is told once, in its own words.
void ShowStoreFailure(const ApiStoreResult& stored, const QString& failure)
{
    if (!stored.Refused) {
        ui::showError(stored.Message);
        return;
    }
    ui::showMessage(stored.Message);
    ui::showMessage(failure);
}

} // namespace

// today is kept as a function and called at each address check, so the check uses the date of that
// moment.
TFormIRASAPI::TFormIRASAPI(db::Connection& connection, shell::WorkingContext& context, std::function<QDate()> today,
                           QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context), today_(std::move(today))
{
    FormIRASAPI = this;
    setWindowTitle(QStringLiteral("IRAS API Submission"));
    chkIR21 = new QCheckBox(QStringLiteral("Staffs Excluded From IR8A Submission Run ?"));
    chkIR21->setChecked(true);
    wwDBComboBoxIR8A = new QComboBox;
    // The item data, C or L, is what later selects the IR8ATYPE rows; the visible text is only for
    // the user.
    wwDBComboBoxIR8A->addItem(QStringLiteral("IR8A"), QStringLiteral("C"));
    wwDBComboBoxIR8A->addItem(QStringLiteral("IR8A-Supplement"), QStringLiteral("L"));
    wwDBComboBoxBATCH = new QComboBox;
    wwDBComboBoxCPF = new QComboBox;
    // GenerateBatchFiles copies the index of this list, not its data, to the generator dialog's
    // list, so both lists need the same order.
    wwDBComboBoxCPF->addItem(QStringLiteral("CPF "), 0);
    wwDBComboBoxCPF->addItem(QStringLiteral("Designated Pension/Provident Fund"), 1);
    LabelIR8ACOUNT = new QLabel(QStringLiteral("0"));
    LabelIR8SCOUNT = new QLabel(QStringLiteral("0"));
    LabelA8ACOUNT = new QLabel(QStringLiteral("0"));
    Label8ABCOUNT = new QLabel(QStringLiteral("0"));
    Label_Version = new QLabel(QStringLiteral("(API-Sandbox Testing)"));
    QFont big = Label_Version->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    Label_Version->setFont(big);
    edtFolder = new QLineEdit(IncomeTaxOutputFolder());
    btn1 = new QPushButton(QStringLiteral("..."));
    btn1->setToolTip(QStringLiteral("Change Path"));
    BtnGenerate = new QPushButton(QStringLiteral("Generate "));
    // The link target is only a placeholder; a click on it reaches LabelGenerateClick through
    // linkActivated.
    LabelGenerate = new QLabel(QStringLiteral("<a href=\"#\"><b>View Records Generated</b></a>"));
    BtnValidate = new QPushButton(QStringLiteral("IRAS Submission"));
    BitBtn2 = new QPushButton(QStringLiteral("Proxy Server Setup"));
    BitBtnClose = new QPushButton(QStringLiteral("Close"));

    auto* general = new QGroupBox(QStringLiteral("General Option "));
    auto* form = new QFormLayout(general);
    form->addRow(chkIR21);
    form->addRow(QStringLiteral("IR8A Option"), wwDBComboBoxIR8A);
    form->addRow(QStringLiteral("Batch Indicator"), wwDBComboBoxBATCH);
    form->addRow(QStringLiteral("Name of CPF Fund"), wwDBComboBoxCPF);
    form->addRow(QStringLiteral("Total IR8A Employee Count  :"), LabelIR8ACOUNT);
    form->addRow(QStringLiteral("Total IR8S Employee Count :"), LabelIR8SCOUNT);
    form->addRow(QStringLiteral("Total  A8A  Employee Count  :"), LabelA8ACOUNT);
    form->addRow(QStringLiteral("Total  A8B Employee Count :   "), Label8ABCOUNT);
    form->addRow(Label_Version);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(btn1);
    form->addRow(QStringLiteral("Export Directory"), folderRow);
    GroupBox2 = new QGroupBox(QStringLiteral("Step 1 - Generate"));
    auto* step1 = new QHBoxLayout(GroupBox2);
    step1->addWidget(BtnGenerate);
    step1->addWidget(LabelGenerate);
    GroupBox3 = new QGroupBox(QStringLiteral("Step 2 - Validate / Submission"));
    auto* step2 = new QHBoxLayout(GroupBox3);
    step2->addWidget(BtnValidate);
    step2->addWidget(BitBtn2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox3);
    layout->addLayout(bottom);

    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(BtnGenerate, &QPushButton::clicked, this, [this] { BtnGenerateClick(); });
    connect(BtnValidate, &QPushButton::clicked, this, [this] { BtnValidateClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(LabelGenerate, &QLabel::linkActivated, this, [this] { LabelGenerateClick(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // No run exists yet, so there is nothing to send; UpdateSubmitState enables the button later.
    BtnValidate->setEnabled(false);
    FormCreate();
}

TFormIRASAPI::~TFormIRASAPI()
{
    if (FormIRASAPI == this)
        FormIRASAPI = nullptr;
}

void TFormIRASAPI::FormCreate()
{
    ChunkFiles.clear();
    // When the address check fails, the folder keeps the constructor's default and the batch list
    // stays empty.
    if (!CheckIRASAPI())
        return;
    db::Query pass(conn_);
    pass.setSql(QStringLiteral("SELECT * FROM PASS WHERE ID=:ID"));
    pass.bind(QStringLiteral("ID"), context_.UserId);
    QString folder;
    if (!pass.open())
        ui::showError(pass.lastError());
    else if (!pass.eof())
        folder = pass.asString(QStringLiteral("IRAS_EXPORT_FOLDER")).trimmed();
    // folder is empty after a failed query, with no PASS row or with a blank value, and all three
    // lead to the API/ subfolder. A stored path is mapped first, as it may be in Windows form.
    edtFolder->setText(folder.isEmpty() ? paths::join(IncomeTaxOutputFolder(), QStringLiteral("API/"))
                                        : paths::mapWindowsPath(folder));
    LoadBatchList();
}

bool TFormIRASAPI::CheckIRASAPI()
{
    QString url;
    // A failed read is shown, but the check still runs, so the label and both steps are given a
    // state either way.
    QString error;
    if (!ReadApiUrl(conn_, url, &error))
        ui::showError(error);
    const ApiEnvironment env = CheckApiUrl(url, today_());
    // Only two words are passed on: Lime becomes Success and any other colour Fail. SetStatusLabel
    // turns the word back into a colour.
    SetStatusLabel(true, env.Text, Label_Version,
                   env.Colour == StatusColour::Lime ? QStringLiteral("Success") : QStringLiteral("Fail"));
    GroupBox2->setEnabled(env.StepsEnabled);
    GroupBox3->setEnabled(env.StepsEnabled);
    if (env.Error.isEmpty())
        return true;
    ui::showError(env.Error);
    return false;
}

void TFormIRASAPI::SetStatusLabel(bool visible, const QString& text, QLabel* label, const QString& status)
{
    label->setVisible(visible);
    label->setText(text);
    const StatusColour colour = StatusColourOf(status);
    label->setStyleSheet(colour == StatusColour::Lime  ? QStringLiteral("color: lime;")
                         : colour == StatusColour::Red ? QStringLiteral("color: red;")
                                                       : QStringLiteral("color: black;"));
}

void TFormIRASAPI::LoadBatchList()
{
    FillBatchList(*wwDBComboBoxBATCH, conn_, context_);
}

// The data of one batch entry holds both revision and indicator; this method and
// GetSelectedBatchInd each take their part from the same string.
int TFormIRASAPI::GetSelectedRevision() const
{
    return RevisionOfBatch(wwDBComboBoxBATCH->currentData().toString());
}

QString TFormIRASAPI::GetSelectedBatchInd() const
{
    return BatchIndOfBatch(wwDBComboBoxBATCH->currentData().toString());
}

// Refuses to close during a generation. Otherwise the folder is saved for the user, also when the
// dialog is left with Close; a failed save is shown but does not keep the window open.
bool TFormIRASAPI::FormCloseQuery()
{
    if (generating_)
        return false;
    db::Query q(conn_);
    q.setSql(QStringLiteral("UPDATE PASS SET IRAS_EXPORT_FOLDER=:IRAS_EXPORT_FOLDER  WHERE ID=:ID"));
    q.bind(QStringLiteral("IRAS_EXPORT_FOLDER"), edtFolder->text());
    q.bind(QStringLiteral("ID"), context_.UserId);
    if (!q.exec())
        ui::showError(q.lastError());
    return true;
}

// Esc and the window's own close button also arrive here, so disabling BitBtnClose alone would not
// stop a close during a run.
void TFormIRASAPI::done(int result)
{
    if (FormCloseQuery())
        QDialog::done(result);
}

void TFormIRASAPI::btn1Click()
{
    if (RunPathSelection(context_, nullptr, QStringLiteral("API")))
        edtFolder->setText(WithSeparator(context_.WorkFolder));
}

void TFormIRASAPI::ResetDocumentCounts()
{
    Counts = {};
    for (QLabel* label : {LabelIR8ACOUNT, LabelIR8SCOUNT, LabelA8ACOUNT, Label8ABCOUNT})
        label->setText(QStringLiteral("0"));
}

// Counts what is stored for the batch and kind now selected in the lists. On an error the labels
// keep their text, which after ResetDocumentCounts is 0.
void TFormIRASAPI::CountGeneratedDocuments()
{
    ApiDocumentRun run;
    run.BatchInd = GetSelectedBatchInd();
    run.Kind = wwDBComboBoxIR8A->currentData().toString();
    QString error;
    if (!::CountGeneratedDocuments(conn_, context_, run, Counts, &error)) {
        ui::showError(error);
        return;
    }
    LabelIR8ACOUNT->setText(QString::number(Counts.IR8A));
    LabelIR8SCOUNT->setText(QString::number(Counts.IR8S));
    LabelA8ACOUNT->setText(QString::number(Counts.A8A));
    Label8ABCOUNT->setText(QString::number(Counts.A8B));
}

void TFormIRASAPI::BtnGenerateClick()
{
    // The run processes window messages; a second press or a close must wait for it.
    if (generating_)
        return;
    generating_ = true;
    for (QPushButton* b : {BtnGenerate, BtnValidate, BitBtnClose})
        b->setEnabled(false);
    // Runs on every way out. generating_ is cleared first because UpdateSubmitState keeps
    // BtnValidate off while it is set; BtnValidate is missing from the list below because that
    // method decides its state.
    const auto restore = qScopeGuard([this] {
        generating_ = false;
        for (QPushButton* b : {BtnGenerate, BitBtnClose})
            b->setEnabled(true);
        UpdateSubmitState();
    });

    // Cleared before anything can fail, so a run that stops early leaves no older run to submit.
    LastGenerate = {};
    ResetDocumentCounts();
    // The submission id is made from this time, here and in LabelGenerateClick, so both must use
    // the same format.
    GenerationTime = QDateTime::currentDateTime();
    // The preparation and every batch are one run with one message list, shown once at its end.
    ShellRunFeedback runMessages;
    runMessages.ClearMessages();
    // Covers the early returns. It is declared after runMessages so that it fires while that
    // object still exists, and before restore has enabled the buttons again.
    auto showMessages = qScopeGuard([&runMessages] { runMessages.ShowMessages(GenerationMessageTitle()); });
    if (!CheckEmployeeData(conn_, context_, chkIR21->isChecked(), EmployeeInList, ApiFinStopMessage))
        return;

    const QString kind = wwDBComboBoxIR8A->currentData().toString();
    {
        // The inner scope destroys the preparation window, and the data modules it owns, before
        // the report is offered and before the batch runs create their own dialogs.
        ApiPlanResult plan;
        {
            TFormGenIRASAPI preparation(conn_, context_, nullptr, &runMessages);
            preparation.PlanExcludeIR21 = chkIR21->isChecked();
            preparation.PlanBatchInd = GetSelectedBatchInd();
            preparation.PlanRevision = GetSelectedRevision();
            preparation.show();
            plan = preparation.PrepareBatches(kind);
        }
        // Offered before the status is looked at, so negative amounts are reported for a failed or
        // cancelled plan too.
        OfferNegativeAmountReport(conn_, context_, plan.Generation.NegativeItemsLogged);
        if (plan.IsError())
            ui::showError(plan.Message);
        // A cancelled plan also ends here, without an error box.
        if (!plan.IsOk())
            return;
    }

    ApiDocumentRun run;
    // Two-digit year down to seconds: a run at 14:07:09 ends in 140709. Every document of the run
    // carries this id.
    run.SubmissionId = GenerationTime.toString(QStringLiteral("yyMMddHHmmss"));
    run.BatchInd = GetSelectedBatchInd();
    run.Kind = kind;
    run.Revision = GetSelectedRevision();
    // The run is all or nothing: if one batch fails, documents that earlier batches stored under
    // this id are removed as well.
    if (!GenerateBatchFiles(run, runMessages)) {
        QString error;
        if (!RemoveGeneratedDocuments(conn_, context_, run.SubmissionId, &error))
            ui::showError(error);
        return;
    }
    LastGenerate = run;
    CountGeneratedDocuments();
    // The guard is dismissed and the messages are shown by hand so that they come before the
    // completion message; otherwise they would follow it, or appear twice.
    showMessages.dismiss();
    runMessages.ShowMessages(GenerationMessageTitle());
    ui::showMessage(Counts.Total() > 0 ? ApiCompletedMessage : ApiNothingMessage);
}

bool TFormIRASAPI::StoreBatch(const ApiDocumentRun& run, int batchNo, const QString& file, const QString& id,
                              const QString& failure)
{
    // A file that was not written counts as success, so the batch goes on to its next document.
    if (!QFile::exists(file))
        return true;
    const ApiStoreResult stored = StoreBatchDocument(conn_, context_, run, batchNo, file, id);
    if (stored.IsOk())
        return true;
    ShowStoreFailure(stored, failure);
    return false;
}

// Runs the generator for each planned batch in ascending order and stores its files before the
// next batch starts. It stops with false at the first failure; the caller then removes what was
// already stored.
bool TFormIRASAPI::GenerateBatchFiles(const ApiDocumentRun& run, RunFeedback& runMessages)
{
    db::Query batches(conn_);
    batches.setSql(QStringLiteral("SELECT DISTINCT BATCH_NO FROM IRASAPI_TEMP WHERE USERID = :USERID AND BATCH_IND = :BATCH_IND "
                                  "AND IR8ATYPE=:IR8ATYPE ORDER BY BATCH_NO "));
    batches.bind(QStringLiteral("USERID"), context_.UserId);
    batches.bind(QStringLiteral("BATCH_IND"), run.BatchInd);
    batches.bind(QStringLiteral("IR8ATYPE"), run.Kind);
    if (!batches.open()) {
        ui::showError(batches.lastError());
        return false;
    }
    // All numbers are read before the loop because the last one is needed to number the chunks.
    QList<int> numbers;
    for (bool row = !batches.eof(); row; row = batches.next())
        numbers << batches.asInt(QStringLiteral("BATCH_NO"));
    const QString folder = WithSeparator(edtFolder->text());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        ui::showError(QStringLiteral("The export folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // One stamp serves the whole run; the batch number keeps the names of different batches apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString user = CleanFileNamePart(context_.UserId);
    CurrentBatchNo = numbers.isEmpty() ? 0 : numbers.last();
    // Chunks are numbered after the last planned batch so that they do not collide with one. With
    // batches 1 to 3, two chunks from batch 1 become 4 and 5, and one chunk from batch 3 becomes
    // 6.
    int chunkBatch = CurrentBatchNo;
    for (const int batchNo : numbers) {
        CurrentBatchNo = batchNo;
        // For user U1, indicator O and batch 2 the IR8A name is U1_IR8A_O2_ plus the stamp, and
        // the supplement is U1_IR8ASUP_O2_ plus the stamp.
        const auto name = [&](const QString& id, const QString& suffix) {
            return folder + user + QLatin1Char('_') + id + suffix + run.BatchInd + QString::number(batchNo) +
                   QLatin1Char('_') + stamp + QStringLiteral(".txt");
        };
        const QString ir8a = name(QStringLiteral("IR8A"), QStringLiteral("_"));
        const QString ir8s = name(QStringLiteral("IR8S"), QStringLiteral("_"));
        const QString a8a = name(QStringLiteral("A8A"), QStringLiteral("_"));
        const QString supplement = name(QStringLiteral("IR8A"), QStringLiteral("SUP_"));
        QString a8b = name(QStringLiteral("A8B"), QStringLiteral("_"));
        IncomeTaxRunResult result;
        {
            // A new dialog for each batch, so no setting carries over from the one before. Its
            // fields are filled as a user would fill them, and then the run is started.
            TFormIRMenu menu(conn_, context_);
            menu.ApiMode = true;
            menu.ApiMessages = &runMessages;
            menu.ApiBatchNo = batchNo;
            menu.chkIR21->setChecked(chkIR21->isChecked());
            // Every indicator other than O shares the second entry; which revision it is goes
            // separately through ApiRevision.
            menu.wwDBComboBoxBATCH->setCurrentIndex(run.BatchInd == QLatin1String("O") ? 0 : 1);
            menu.wwDBComboBoxCPF->setCurrentIndex(wwDBComboBoxCPF->currentIndex());
            menu.Edit1->setText(ir8a);
            menu.edt8S->setText(ir8s);
            menu.edt8a->setText(a8a);
            menu.EditIR8AB->setText(a8b);
            if (run.Kind == QLatin1String("L")) {
                menu.edtSUPP->setText(supplement);
                menu.CheckBoxIr8a->setChecked(true);
            }
            menu.ApiRevision = run.Revision;
            result = menu.RunForApiBatch(run.Kind);
            // Read back after the run, while the dialog still exists, because the field may then
            // hold another path; storing and deleting must use that one.
            a8b = menu.EditIR8AB->text();
        }
        ChunkFiles = result.App8bChunkFiles;
        const QStringList files{ir8a, ir8s, a8a, supplement, a8b};
        // Takes all five names without asking which were written: removing a file that does not
        // exist just returns false.
        const auto removeFiles = [&] {
            for (const QString& f : files + ChunkFiles)
                QFile::remove(f);
        };
        // Logged errors fail the batch even when the run itself ended OK, and its files are
        // deleted so that none is left in the export folder.
        if (!result.IsOk() || result.ErrorsLogged) {
            removeFiles();
            if (result.ErrorsLogged)
                ui::showMessage(ValidationErrorsMessage);
            return false;
        }
        const bool original = run.BatchInd == QLatin1String("O");
        bool stored = true;
        if (run.Kind == QLatin1String("L")) {
            stored = StoreBatch(run, batchNo, supplement, QStringLiteral("IR8A"), QStringLiteral("Failed to save IR8A Supplement file!"));
        } else {
            // The && chain stops at the first failure, so only that one is shown. IR8S, A8B and
            // the chunks are stored only for an original batch; a revision stores IR8A and A8A.
            stored = StoreBatch(run, batchNo, ir8a, QStringLiteral("IR8A"), QStringLiteral("Failed to save IR8A file!")) &&
                     (!original ||
                      StoreBatch(run, batchNo, ir8s, QStringLiteral("IR8S"), QStringLiteral("Failed to save IR8S file!"))) &&
                     StoreBatch(run, batchNo, a8a, QStringLiteral("A8A"), QStringLiteral("Failed to save Appendix 8A file!")) &&
                     (!original || StoreBatch(run, batchNo, a8b, QStringLiteral("A8B"), QStringLiteral("Failed to save IR8B file!")));
        }
        // The batch's chunks are stored before the next batch's run writes over them.
        for (int i = 0; stored && original && i < ChunkFiles.size(); ++i) {
            const ApiStoreResult chunk = StoreChunkDocument(conn_, context_, run, ++chunkBatch, ChunkFiles[i]);
            if (!chunk.IsOk()) {
                ShowStoreFailure(chunk, QStringLiteral("Failed to save IR8B file!"));
                stored = false;
            }
        }
        // Runs whether or not storing worked: the files only carry the data into the stored
        // documents.
        removeFiles();
        if (!stored)
            return false;
    }
    // Ends on the highest number used, chunks included.
    CurrentBatchNo = chunkBatch;
    return true;
}

void TFormIRASAPI::BtnValidateClick()
{
    if (generating_ || !BtnValidate->isEnabled())
        return;
    // Off while the submitter runs. The guard decides the state anew on each return, so the button
    // comes back only if documents are still waiting.
    BtnValidate->setEnabled(false);
    const auto restore = qScopeGuard([this] { UpdateSubmitState(); });

    QString url;
    QString clientId;
    QString error;
    // The second read is skipped when the first fails, so error holds the text of the one that
    // failed.
    if (!GetApiSubmitUrl(url, &error) || !ReadApiSetting(conn_, QStringLiteral("API_CLIENTID"), clientId, &error)) {
        ui::showError(error);
        return;
    }
    if (url.isEmpty() || clientId.isEmpty()) {
        ui::showError(ApiNotConfiguredMessage);
        return;
    }
    ApiSubmitSettings settings;
    settings.UserId = context_.UserId;
    settings.Nric = ContactNric;
    settings.CompanyCode = context_.SelectedCompany;
    settings.IRASYear = context_.IncomeYear;
    // Taken from the generated run and not from the list, whose selection may have changed since.
    settings.BatchInd = LastGenerate.BatchInd;
    settings.APIUrl = url;
    settings.APIClientID = clientId;
    // The settings must be logged before the submitter starts: the call is given the id of this
    // log row, and the outcome is read back by the same id.
    if (!WriteSubmitLog(conn_, context_.UserId, ApiSubmitJson(settings), LastLogId, &error)) {
        ui::showError(error);
        return;
    }
    SubmitterCall call;
    call.LogId = LastLogId;
    call.Run = LastGenerate;
    call.TaxAgent = TaxAgent;
    call.ProxySetting = ProxySetting;
    const SubmitterProcessResult process =
        RunSubmitterAndWait(SubmitterPath(), SubmitterArguments(conn_, context_, call), true, SubmitterFolder());
    // A submitter that did not start leaves no outcome to read.
    if (!process.Started) {
        ui::showError(process.Error);
        return;
    }
    ApiSubmitOutcome outcome;
    outcome.ExitCode = process.ExitCode;
    outcome.Crashed = process.Crashed;
    // If the outcome cannot be read, the message below is still built from the exit code and the
    // crash flag.
    if (!ReadSubmitOutcome(conn_, context_, LastLogId, LastGenerate.SubmissionId, outcome, &error))
        ui::showError(error);
    // The exit code of a crashed process means nothing, so a crash always gives the warning icon.
    const bool accepted = !outcome.Crashed && outcome.ExitCode == SubmitterAccepted;
    ui::showMessage(SubmitOutcomeMessage(outcome), accepted ? ui::Icon::Information : ui::Icon::Warning);
    CountGeneratedDocuments();
}

bool TFormIRASAPI::GetApiSubmitUrl(QString& url, QString* error)
{
    return ReadApiUrl(conn_, url, error);
}

void TFormIRASAPI::UpdateSubmitState()
{
    int toSend = 0;
    QString error;
    // The conditions run in order: during a generation or without a finished run the count is not
    // queried, toSend stays 0 and the button stays off.
    if (!generating_ && !LastGenerate.SubmissionId.isEmpty() &&
        !CountDocumentsToSend(conn_, context_, LastGenerate, toSend, &error))
        ui::showError(error);
    BtnValidate->setEnabled(!generating_ && toSend > 0);
}

void TFormIRASAPI::BitBtn2Click()
{
    TFormProxy proxy(conn_, this);
    ui::execDialog(proxy);
}

void TFormIRASAPI::LabelGenerateClick()
{
    // Before the first generation in this window the time is invalid and an empty id is passed on.
    const QString submissionId = GenerationTime.isValid() ? GenerationTime.toString(QStringLiteral("yyMMddHHmmss")) : QString();
    PreviewGeneratedEmployees(conn_, context_, context_.IncomeYear, submissionId);
}

void RunIrasApiConsole(db::Connection& connection, shell::WorkingContext& context, const QString& taxAgent,
                       const QString& proxySetting)
{
    TFormIRASAPI console(connection, context);
    // Both values are set after construction and before the dialog runs, which is early enough
    // because only BtnValidateClick reads them.
    console.TaxAgent = taxAgent;
    console.ProxySetting = proxySetting;
    ui::execDialog(console);
}
