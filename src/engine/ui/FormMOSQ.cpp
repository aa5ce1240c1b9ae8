/*
 * Shows the year's MOSQ rows in an editable grid and lets the user search, step through, delete
 * and rebuild them. Buttons, the search box and the grid's filtered key and mouse events all work
 * on the model's one record set, whose cursor is the current row. An edit is saved in two stages:
 * commitOpenEditor takes over what is open in a cell, then postOrShow stores the row. Rebuilding
 * and closing do both in that order and stop when the row is refused; searching only posts.
 */
#include "FormMOSQ.h"

#include "MosqGridModel.h"
#include "engine/MosqSplitRebuild.h"
#include "platform/db/RecordSet.h"
#include "shell/ui/ShellRunFeedback.h"
#include "platform/ui/QtUi.h"
#include "shell/Connections.h"
#include "shell/WorkingContext.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFormMOSQ* FormMOSQ = nullptr;

namespace {

const QString DeleteQuestion = QStringLiteral("Are you sure to delete record ?");

} // namespace

// The connection and the context are held by reference and must outlive the form. FormCreate runs
// last because it needs both the model and the grid.
TFormMOSQ::TFormMOSQ(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(connection), context_(context)
{
    setWindowTitle(QStringLiteral("FUND CONTRIBUTION - ADJUST MOSQ"));
    resize(667, 519);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search Employee Code"), this));
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    top->addWidget(EditSearch);
    top->addStretch();

    model_ = new MosqGridModel(conn_, this);
    wwDBGrid1 = new dataui::RecordGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setRecordModel(model_);
    wwDBGrid1->setAllowInsert(false);
    wwDBGrid1->setDeleteQuestion(DeleteQuestion, ui::Icon::Warning);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    wwDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    wwDBGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    wwDBGrid1->verticalHeader()->hide();
    // Widths in characters, as the grid's columns were laid out.
    const int widths[] = {15, 40, 10, 10, 10, 10};
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    // Each column gets one character more than its entry: 15 becomes 16 average characters.
    // `widths` is indexed by column number, so it needs an entry for every column of the model.
    for (int c = 0; c < MosqGridModel::ColumnCount; ++c)
        wwDBGrid1->setColumnWidth(c, (widths[c] + 1) * charWidth);
    // Keys arrive at the grid itself but mouse presses at its viewport, so eventFilter has to
    // watch both.
    wwDBGrid1->installEventFilter(this);
    wwDBGrid1->viewport()->installEventFilter(this);

    auto* bottom = new QHBoxLayout;
    BitBtnClose = new QPushButton(QStringLiteral("&Close"), this);
    BitBtnFirst = new QPushButton(QStringLiteral("|<"), this);
    BitBtnPrev = new QPushButton(QStringLiteral("<"), this);
    BitBtnNext = new QPushButton(QStringLiteral(">"), this);
    BitBtnLast = new QPushButton(QStringLiteral(">|"), this);
    LabelHint = new QLabel(QStringLiteral("<F4>/<Right Click> - Delete  code "), this);
    btn1 = new QPushButton(QStringLiteral("Generate"), this);
    BitBtnFirst->setObjectName(QStringLiteral("BitBtnFirst"));
    BitBtnPrev->setObjectName(QStringLiteral("BitBtnPrev"));
    BitBtnNext->setObjectName(QStringLiteral("BitBtnNext"));
    BitBtnLast->setObjectName(QStringLiteral("BitBtnLast"));
    bottom->addWidget(BitBtnClose);
    for (QPushButton* b : {BitBtnFirst, BitBtnPrev, BitBtnNext, BitBtnLast}) {
        bottom->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { BitBtnFirstClick(b); });
    }
    bottom->addWidget(LabelHint, 1);
    bottom->addWidget(btn1);
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn1, &QPushButton::clicked, this, &TFormMOSQ::btn1Click);
    connect(EditSearch, &QLineEdit::textChanged, this, &TFormMOSQ::EditSearchChange);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(bottom);

    FormMOSQ = this;
    FormCreate();
}

TFormMOSQ::~TFormMOSQ()
{
    // Another form may have taken over the global since; only the form it still points to clears
    // it.
    if (FormMOSQ == this)
        FormMOSQ = nullptr;
}

void TFormMOSQ::FormCreate()
{
    if (!model_->reload(context_.IncomeYear))
        ui::showError(model_->lastError());
    setCurrentRow(0);
}

// -1 stands for no current row: the set is closed or holds no rows.
int TFormMOSQ::currentRow() const
{
    const db::RecordSet& rows = *model_->recordSet();
    return rows.isOpen() && rows.recordCount() > 0 ? rows.recNo() : -1;
}

// Clamps the row, so callers may pass one beyond either end: with 5 rows, -1 goes to 0 and 5 goes
// to 4. An empty set is left alone, which also keeps std::clamp from getting an upper bound of -1.
void TFormMOSQ::setCurrentRow(int row)
{
    const int rows = model_->recordSet()->recordCount();
    if (rows > 0)
        wwDBGrid1->moveToRow(std::clamp(row, 0, rows - 1));
}

void TFormMOSQ::BitBtnFirstClick(QObject* sender)
{
    const int row = currentRow();
    if (sender == BitBtnFirst)
        setCurrentRow(0);
    else if (sender == BitBtnPrev)
        setCurrentRow(row - 1);
    else if (sender == BitBtnNext)
        setCurrentRow(row + 1);
    else if (sender == BitBtnLast)
        setCurrentRow(model_->recordSet()->recordCount() - 1);
}

void TFormMOSQ::btn1Click()
{
    // The pending edit has to be stored before the rebuild, because reload cancels whatever is
    // still unposted.
    wwDBGrid1->commitOpenEditor();
    if (!dataui::postOrShow(*model_->recordSet()))
        return;
    ShellRunFeedback feedback;
    feedback.ClearMessages();
    const RunResult rebuilt = GenerateMosqSplit(conn_, context_, feedback);
    if (rebuilt.IsError())
        ui::showError(rebuilt.Message);
    // The grid is reread even after a failed rebuild. The old position is taken first and clamped
    // afterwards, so a rebuild that leaves fewer rows ends on the last one, and a grid that was
    // empty (-1) ends on the first.
    const int row = currentRow();
    if (!model_->reload(context_.IncomeYear))
        ui::showError(model_->lastError());
    setCurrentRow(row);
    feedback.ShowMessages(QString());
}

void TFormMOSQ::done(int result)
{
    // The Close button, Escape and the window's close box all come through here, as QDialog routes
    // them to done. A set that is not open, as after a failed reload, is not posted, so the window
    // can still be closed.
    wwDBGrid1->commitOpenEditor();
    if (model_->recordSet()->isOpen() && !dataui::postOrShow(*model_->recordSet()))
        return;
    QDialog::done(result);
}

void TFormMOSQ::wwDBGrid1KeyDown(int key)
{
    if (key == Qt::Key_F4) {
        wwDBGrid1->deleteCurrentRow();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QModelIndex i = wwDBGrid1->currentIndex();
        if (i.isValid() && i.column() + 1 < MosqGridModel::ColumnCount)
            wwDBGrid1->setCurrentIndex(model_->index(i.row(), i.column() + 1));
    }
}

void TFormMOSQ::wwDBGrid1MouseDown(Qt::MouseButton button, const QPoint& pos)
{
    if (button != Qt::RightButton)
        return;
    const QModelIndex i = wwDBGrid1->indexAt(pos);
    // deleteCurrentRow works on the current row, so the clicked row has to become current first;
    // when that move is refused, nothing is deleted.
    if (i.isValid() && !wwDBGrid1->moveToRow(i.row()))
        return;
    wwDBGrid1->deleteCurrentRow();
}

void TFormMOSQ::EditSearchChange(const QString& text)
{
    if (text.isEmpty())
        return;
    db::RecordSet& rows = *model_->recordSet();
    // Locating moves off the current row, so its edit is stored first; when that is refused, the
    // search is dropped and the cursor stays.
    if (!dataui::postOrShow(rows))
        return;
    db::LocateOptions options;
    // Matches the beginning of the code in either case, so "ab" finds "AB12".
    options.partialKey = true;
    options.caseInsensitive = true;
    rows.locate(QStringLiteral("EMP_NO"), {text}, options);
}

bool TFormMOSQ::eventFilter(QObject* watched, QEvent* event)
{
    // Return in a cell's editor comes on to the grid while the editor is still saving the cell; moving
    // the cursor then would save it a second time under the first. Only keys between edits count.
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress && !wwDBGrid1->indexWidget(wwDBGrid1->currentIndex())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F4 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            wwDBGrid1KeyDown(key);
            return true;
        }
    }
    if (watched == wwDBGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            wwDBGrid1MouseDown(mouse->button(), mouse->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RunMosqSetup(const shell::WorkingContext& context)
{
    TFormMOSQ form(AdsConnection1(), context);
    ui::execDialog(form);
}
