/*
 * Lets the user pick, create and edit a stored query, made of a header and its condition lines,
 * then check it, preview its listing or put it to use as the working selection. The grids are only
 * a view: header_ and lines_ hold the data, grid edits go through the setLine methods, and a
 * changed row stays pending until postLine checks and stores it. state_ separates browsing,
 * inserting and editing a header, while headerStored_ tells whether header_ exists in the table.
 * The constructor reads no tables, so FormShow has to run before the dialog is of use. Closing
 * goes through FormCloseQuery, which settles the pending line, checks the query and then empties
 * the loaded data.
 */
#include "app/FormQuery.h"

#include "shell/ui/FormMsg.h"
#include "platform/db/Query.h"
#include "platform/ui/QtUi.h"
#include "shell/ui/LookupDialog.h"
#include "shell/QueryGenerator.h"
#include "shell/QueryValuePick.h"
#include "shell/ui/FormCalendar.h"
#include "app/FormQueryOp.h"
#include "app/FormQueryRpt.h"
#include "shell/ui/InputBox.h"
#include "shell/ui/ShowNotices.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const EmptyName = "Empty Query Name not allowed !";
const char* const SaveQuestion = "Do you want Save Query ?";
const char* const DeleteLineQuestion = "Are you sure to delete this Line ?";

// Widths are given in characters and turned into pixels with the grid's own font plus 12 for
// padding: 60 characters at an average width of 7 give 60 * 7 + 12 = 432.
QTableWidget* grid(QWidget* parent, const QStringList& titles, const QList<int>& widths)
{
    auto* g = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    g->setHorizontalHeaderLabels(titles);
    g->verticalHeader()->hide();
    const int charWidth = QFontMetrics(g->font()).averageCharWidth();
    for (int c = 0; c < widths.size(); ++c)
        g->setColumnWidth(c, widths.at(c) * charWidth + 12);
    return g;
}

} // namespace

// Builds the widgets and wires their signals; Qt's parent ownership frees them with the dialog.
// The closing updateEnabled brings the buttons and the line grid in step with the starting state.
TFormQuery::TFormQuery(db::Connection& conn, shell::WorkingContext& context, QWidget* parent)
    : QDialog(parent), conn_(conn), context_(context)
{
    setWindowTitle(QStringLiteral("Query Generator"));
    auto* layout = new QVBoxLayout(this);

    FieldGrid = grid(this, {QStringLiteral("NO"), QStringLiteral("HEADING")}, {10, 60});
    FieldGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FieldGrid, 1);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Query Name :"), this), 0, 0);
    EditCode = new QLineEdit(this);
    EditCode->setMaxLength(8);
    head->addWidget(EditCode, 0, 1);
    ButtonCodeLookup = new QPushButton(QStringLiteral("..."), this);
    head->addWidget(ButtonCodeLookup, 0, 2);
    head->addWidget(new QLabel(QStringLiteral(" Description  :"), this), 1, 0);
    EditDescription = new QLineEdit(this);
    EditDescription->setMaxLength(30);
    head->addWidget(EditDescription, 1, 1, 1, 2);
    auto* access = new QGroupBox(QStringLiteral("Access Option"), this);
    auto* accessLayout = new QHBoxLayout(access);
    RadioExclusive = new QRadioButton(QStringLiteral("Exclusive"), access);
    RadioShared = new QRadioButton(QStringLiteral("Shared"), access);
    RadioExclusive->setChecked(true);
    accessLayout->addWidget(RadioExclusive);
    accessLayout->addWidget(RadioShared);
    head->addWidget(access, 0, 3, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Report Order by"), this), 0, 4);
    ComboOrderBy = new QComboBox(this);
    // The item's data is the column name that orderBy hands to the listing, so a new sort choice
    // needs both a caption and a column.
    ComboOrderBy->addItem(QStringLiteral("Employee#"), QStringLiteral("employee.EMP_NO"));
    ComboOrderBy->addItem(QStringLiteral("Name#"), QStringLiteral("employee.emp_name"));
    head->addWidget(ComboOrderBy, 1, 4);
    layout->addLayout(head);

    LineGrid = grid(this,
                    {QStringLiteral("("), QStringLiteral("NO"), QStringLiteral("DESCRIPTION"), QStringLiteral("OP"),
                     QStringLiteral("VALUE"), QStringLiteral(")"), QStringLiteral("REL")},
                    {3, 7, 26, 5, 44, 2, 6});
    LineGrid->setToolTip(QStringLiteral("Click grid Title to select code\nDate Format  DD/MM/YYYY"));
    LineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter see F2 and F4 before the grid handles them itself.
    LineGrid->installEventFilter(this);
    layout->addWidget(LineGrid, 1);

    auto* buttons = new QHBoxLayout;
    ButtonNew = new QPushButton(QStringLiteral("&New"), this);
    ButtonDelete = new QPushButton(QStringLiteral("&Delete "), this);
    ButtonSave = new QPushButton(QStringLiteral("&Save "), this);
    ButtonSaveAs = new QPushButton(QStringLiteral("&Save As"), this);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel "), this);
    ButtonPreview = new QPushButton(QStringLiteral("Preview"), this);
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    for (QPushButton* b : {ButtonNew, ButtonDelete, ButtonSave, ButtonSaveAs, ButtonCancel, ButtonPreview, ButtonClose}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(ButtonCodeLookup, &QPushButton::clicked, this, &TFormQuery::CodeLookupClick);
    // textEdited fires for typing but not for setText, so writing the upper-case text back does
    // not call this again. The cursor is saved first because setText moves it to the end, which
    // would make typing in the middle of a code jump.
    connect(EditCode, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = EditCode->cursorPosition();
        EditCode->setText(text.toUpper());
        EditCode->setCursorPosition(cursor);
        updateEnabled();
    });
    // Fires on Enter and on loss of focus, so leaving the box is enough to load the typed query
    // or, after New, to insert its header.
    connect(EditCode, &QLineEdit::editingFinished, this, [this] { CodeExit(); });
    connect(EditDescription, &QLineEdit::editingFinished, this, &TFormQuery::DescriptionExit);
    connect(ButtonNew, &QPushButton::clicked, this, &TFormQuery::NewClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFormQuery::DeleteClick);
    connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(ButtonSaveAs, &QPushButton::clicked, this, &TFormQuery::SaveAsClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormQuery::CancelClick);
    connect(ButtonPreview, &QPushButton::clicked, this, &TFormQuery::PreviewClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormQuery::CloseClick);
    // A click on the NO title opens the field lookup sorted by number, a click on HEADING sorted
    // by heading.
    connect(FieldGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { FieldLookup(column == 0); });
    connect(FieldGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { FieldGridDoubleClick(row); });
    // Filling the grid also moves the current cell; without the filling_ test that would count as
    // the user changing rows and could post a line.
    connect(LineGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!filling_)
            setCurrentLine(row);
    });
    // PickValue works on currentLine_, so the row has to be made current first.
    connect(LineGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        setCurrentLine(row);
        PickValue();
    });
    // The row is read from the item at the start, since the setters redraw the row and thereby
    // replace its items. A NO text that is not a number becomes 0, and setLineFieldNo restores the
    // old number when no field matches.
    connect(LineGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_)
            return;
        const int row = item->row();
        switch (item->column()) {
        case ColStatus:
            setLineStatus(row, item->text());
            break;
        case ColNo:
            setLineFieldNo(row, item->text().trimmed().toInt());
            break;
        case ColValue:
            setLineValue(row, item->text());
            break;
        case ColStatus2:
            setLineStatus2(row, item->text());
            break;
        default:
            break;
        }
    });
    updateEnabled();
}

TFormQuery::~TFormQuery() = default;

// Shows the lines stored under the user's id, read-only, so the line grid starts disabled until a
// query is chosen or created.
void TFormQuery::FormShow()
{
    OpenTables(true);
    reloadHeaders();
    openLines(context_.UserId, true);
}

// With false it drops the loaded data and empties both grids; header_, state_ and the edit boxes
// are left as they are. With true it loads just the field list; headers and lines have their own
// loaders.
bool TFormQuery::OpenTables(bool open)
{
    if (!open) {
        fields_.clear();
        headers_.clear();
        lines_.clear();
        pendingLine_ = currentLine_ = -1;
        FieldGrid->setRowCount(0);
        showLines();
        return true;
    }
    ShowProgress(5, QStringLiteral("Opening Table.Please wait..."));
    QString error;
    const bool ok = shell::LoadQueryFields(conn_, &fields_, &error);
    StepProgress();
    // Grid rows are filled in the order of fields_, and FieldGridDoubleClick uses the row as an
    // index into it, so this grid must not be sorted on its own.
    FieldGrid->setRowCount(static_cast<int>(fields_.size()));
    for (int r = 0; r < static_cast<int>(fields_.size()); ++r) {
        FieldGrid->setItem(r, 0, new QTableWidgetItem(QString::number(fields_[r].no)));
        FieldGrid->setItem(r, 1, new QTableWidgetItem(fields_[r].heading));
    }
    StepProgress();
    // The progress display is closed before an error is shown, so it is not still up while the
    // message waits.
    CloseProgress();
    if (!ok)
        ui::showError(error);
    return ok;
}

void TFormQuery::reloadHeaders()
{
    QString error;
    if (!shell::LoadQueryHeaders(conn_, context_.UserId, &headers_, &error))
        ui::showError(error);
}

// Replaces lines_ with what is stored under the code, which drops unposted edits and resets the
// pending row. Anything that must survive has to be posted first. The code and read-only flag are
// remembered so that later reloads can repeat the same call.
void TFormQuery::openLines(const QString& code, bool readOnly)
{
    QString error;
    if (!shell::LoadQueryLines(conn_, code, &lines_, &error)) {
        ui::showError(error);
        // After a failed load the grid is emptied rather than left with another query's lines
        // under the new code.
        lines_.clear();
    }
    linesCode_ = code;
    linesReadOnly_ = readOnly;
    pendingLine_ = -1;
    // An empty stored query offers one blank line to start from; it is stored once edited.
    if (!readOnly && lines_.empty() && headerStored_ && code == header_.code)
        lines_.push_back({});
    // -1 stands for no current line; the editing methods refuse it through lineEditable.
    currentLine_ = lines_.empty() ? -1 : 0;
    showLines();
    updateEnabled();
}

void TFormQuery::showLines()
{
    filling_ = true;
    LineGrid->setRowCount(static_cast<int>(lines_.size()));
    for (int r = 0; r < static_cast<int>(lines_.size()); ++r)
        showLine(r);
    if (currentLine_ >= 0)
        LineGrid->setCurrentCell(currentLine_, ColNo);
    filling_ = false;
}

// Redraws one row from lines_, which also undoes a cell text that was not accepted. The row must
// already exist in the grid.
void TFormQuery::showLine(int row)
{
    // showLines calls this in a loop with filling_ already set, so the old value is put back at
    // the end; plain false would wake the grid signals halfway through the fill.
    const bool wasFilling = filling_;
    filling_ = true;
    const shell::QueryLine& line = lines_.at(row);
    auto set = [&](int column, const QString& text, bool editable) {
        auto* item = new QTableWidgetItem(text);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        LineGrid->setItem(row, column, item);
    };
    set(ColStatus, line.status, true);
    set(ColNo, line.fieldNo > 0 ? QString::number(line.fieldNo) : QString(), true);
    set(ColDescription, line.description, false);
    set(ColValue, line.value, true);
    set(ColStatus2, line.status2, true);
    // A combo box is created once per cell and reused on later redraws. It does not know its row,
    // so the handler searches its column for the cell that holds it and passes that row on.
    auto combo = [&](int column, const QStringList& items, const QString& current, auto handler) {
        auto* box = qobject_cast<QComboBox*>(LineGrid->cellWidget(row, column));
        if (!box) {
            box = new QComboBox(LineGrid);
            box->addItems(items);
            LineGrid->setCellWidget(row, column, box);
            connect(box, &QComboBox::currentTextChanged, this, [this, box, handler](const QString& text) {
                if (filling_)
                    return;
                for (int r = 0; r < LineGrid->rowCount(); ++r)
                    if (LineGrid->cellWidget(r, static_cast<int>(box->property("column").toInt())) == box)
                        (this->*handler)(r, text);
            });
            box->setProperty("column", column);
        }
        // findText gives -1 for a text not in the list, which leaves the box blank. A relation
        // stored as \"and\" is shown as AND, while an empty one matches none of the three items.
        box->setCurrentIndex(box->findText(current));
    };
    combo(ColOp, shell::QueryOperatorCaptions(), shell::OperatorCaption(line.op), &TFormQuery::setLineOp);
    combo(ColRelation, {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral(" ")},
          line.relation.isEmpty() ? QString() : line.relation.toUpper(), &TFormQuery::setLineRelation);
    filling_ = wasFilling;
}

// Lines can be edited only while they belong to a stored header whose code is still in the box.
// With query AB loaded, typing ABC disables the grid at once, so no edit lands in AB while the box
// names something else.
void TFormQuery::updateEnabled()
{
    const bool editable = !linesReadOnly_ && headerStored_ && !header_.code.isEmpty()
                          && EditCode->text().trimmed() == header_.code;
    LineGrid->setEnabled(editable);
    ButtonNew->setEnabled(state_ == HeaderState::Browse);
    // The access option can be changed while inserting, or when the stored header belongs to this
    // user.
    const bool owner = state_ == HeaderState::Insert || (headerStored_ && header_.userId == context_.UserId);
    RadioExclusive->setEnabled(owner);
    RadioShared->setEnabled(owner);
}

// The grid's enabled state, set by updateEnabled, doubles as the edit permission, so edits coming
// from lookups and keys are held to the same rule as typing.
bool TFormQuery::lineEditable(int row) const
{
    return row >= 0 && row < static_cast<int>(lines_.size()) && LineGrid->isEnabled();
}

// Shared is represented by an empty option; setAccessOption reads anything other than E as shared.
QString TFormQuery::accessOption() const
{
    return RadioExclusive->isChecked() ? QStringLiteral("E") : QString();
}

void TFormQuery::setAccessOption(const QString& option)
{
    (option == QLatin1String("E") ? RadioExclusive : RadioShared)->setChecked(true);
}

QString TFormQuery::orderBy() const { return ComboOrderBy->currentData().toString(); }

// Offers the user's own exclusive queries and those with no user or no option, leaving out six
// fixed codes. The choice then goes through chooseCode, which does nothing when the code is not in
// headers_.
void TFormQuery::CodeLookupClick()
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT CODE, DESCRIPTION FROM QUERYHD WHERE ((USERID=:USERID AND OPTION ='E') "
                            "OR USERID IS NULL OR OPTION IS NULL) "
                            "AND CODE NOT IN ('ALL','TERM','CONF','HIRE','ACTIVE','AD-HOC') ORDER BY CODE"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    if (!q.open()) {
        ui::showError(q.lastError());
        return;
    }
    shell::LookupDialog dialog(QStringLiteral("Query"));
    dialog.load(q, {{QStringLiteral("CODE"), 8, QStringLiteral("CODE")},
                    {QStringLiteral("DESCRIPTION"), 30, QStringLiteral("DESCRIPTION")}});
    dialog.selectWhere(QStringLiteral("CODE"), EditCode->text().trimmed());
    if (ui::execDialog(dialog) == QDialog::Accepted && dialog.Grid->currentRow() >= 0)
        chooseCode(dialog.text(QStringLiteral("CODE")));
}

void TFormQuery::chooseCode(const QString& code)
{
    for (const shell::QueryHeader& h : headers_) {
        if (h.code != code)
            continue;
        // Done before header_ changes, because the discard reloads the old query's lines and
        // openLines compares their code with header_.
        discardPendingLine();
        header_ = h;
        headerStored_ = true;
        state_ = HeaderState::Edit;
        EditCode->setText(h.code);
        EditDescription->setText(h.description);
        setAccessOption(h.option);
        openLines(h.code);
        return;
    }
}

// Inserts the new header in Insert state, otherwise finds the typed code among headers_. False
// comes back only for a refused or failed insert. An unknown code returns true with headerStored_
// false, so a caller that needs a stored query must test that flag as well.
bool TFormQuery::CodeExit()
{
    const QString code = EditCode->text().trimmed().toUpper();
    if (state_ == HeaderState::Insert) {
        // A refused code or failed insert leaves the state at Insert, so the user can correct the
        // code and try again.
        const QString refusal = shell::NewQueryCodeRefusal(code);
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal);
            return false;
        }
        // The header is inserted with a blank description; text entered afterwards reaches the
        // table through SaveClick.
        EditDescription->clear();
        header_.code = code;
        header_.description.clear();
        header_.option = accessOption();
        QString error;
        if (!shell::InsertQueryHeader(conn_, header_, &error)) {
            ui::showError(error);
            return false;
        }
        // Must be set before openLines, which offers the blank starting line only for a stored
        // header with the same code.
        headerStored_ = true;
        state_ = HeaderState::Browse;
        ButtonCodeLookup->show();
        reloadHeaders();
        openLines(code);
        return true;
    }
    // Leaving the box without changing the code must not reload the query, as that would throw
    // away a pending line.
    if (headerStored_ && code == header_.code)
        return true;
    for (const shell::QueryHeader& h : headers_)
        if (h.code == code) {
            chooseCode(code);
            return true;
        }
    // An unknown code unloads the previous query, so later saves and deletes cannot hit it by
    // mistake.
    discardPendingLine();
    header_ = {};
    headerStored_ = false;
    state_ = HeaderState::Browse;
    openLines(QStringLiteral("XXXXXX"), true);
    return true;
}

// Keeps the text in header_ and moves Browse to Edit, which lets cancelPendingEdits restore the
// old description. Nothing is written to the table here.
void TFormQuery::DescriptionExit()
{
    if (!headerStored_ && state_ != HeaderState::Insert)
        return;
    header_.description = EditDescription->text();
    if (state_ == HeaderState::Browse)
        state_ = HeaderState::Edit;
    updateEnabled();
}

// Prepares an empty header owned by the current user; the row itself is inserted later by
// CodeExit, once a code is accepted.
void TFormQuery::NewClick()
{
    if (state_ != HeaderState::Browse)
        return;
    discardPendingLine();
    EditCode->clear();
    // The lookup stays hidden while a new code is being typed; inserting, saving, deleting or
    // cancelling brings it back.
    ButtonCodeLookup->hide();
    header_ = {QString(), QString(), context_.UserId, QStringLiteral("E")};
    headerStored_ = false;
    state_ = HeaderState::Insert;
    setAccessOption(header_.option);
    EditDescription->clear();
    EditCode->setFocus();
    openLines(QString(), true);
}

// Writes the header, then the pending line, then owner and option of the lines, and ends with a
// check of the stored query. The result is false if a step fails, and also when everything was
// stored but the check did not pass.
bool TFormQuery::SaveClick()
{
    const QString code = EditCode->text().trimmed().toUpper();
    if (code.isEmpty()) {
        ui::showMessage(QString::fromLatin1(EmptyName));
        return false;
    }
    ButtonCodeLookup->show();
    EditCode->setEnabled(true);
    // A keyboard shortcut can press Save without the code box losing focus, so a new or changed
    // code is settled here first.
    if ((state_ == HeaderState::Insert || code != header_.code) && !CodeExit())
        return false;
    // CodeExit also succeeds for an unknown code, which leaves no header to save.
    if (!headerStored_)
        return false;
    header_.description = EditDescription->text();
    header_.option = accessOption();
    QString error;
    if (!shell::UpdateQueryHeader(conn_, header_, &error)) {
        ui::showError(error);
        return false;
    }
    if (!postLine())
        return false;
    // Comes after postLine so that a line stored just now is covered too.
    if (!shell::SetQueryLinesOwner(conn_, code, context_.UserId, header_.option, &error)) {
        ui::showError(error);
        return false;
    }
    state_ = HeaderState::Browse;
    reloadHeaders();
    const bool ok = CheckQuery();
    updateEnabled();
    return ok;
}

// A blank code passes, as there is nothing to run. The reload at the end replaces lines_, so
// callers post or discard the pending line beforehand.
bool TFormQuery::CheckQuery()
{
    const QString code = headerStored_ ? header_.code : EditCode->text().trimmed().toUpper();
    if (code.isEmpty())
        return true;
    // Only the lines on screen are cleaned: a typed code that is not one of the listed headers may
    // be another user's selection, which is test-run but left as it is.
    shell::Notices notices;
    const bool ok = shell::CheckQuery(conn_, context_, code, notices, headerStored_);
    shell::ShowNotices(notices);
    // The clean-up may have dropped lines; show what is stored now.
    if (linesCode_ == code)
        openLines(code, linesReadOnly_);
    return ok;
}

// The copy is made from the stored query by its code, so the pending line is posted first. The
// dialog stays on the original query, and the header list is reloaded only when a copy was made.
void TFormQuery::SaveAsClick()
{
    if (!headerStored_ || !postLine())
        return;
    QString answer;
    if (!InputBox::ask(QStringLiteral("Input Box"), QStringLiteral("Query Code"), answer))
        return;
    shell::Notices notices;
    const QString copied = shell::SaveQueryAs(conn_, header_.code, answer, notices);
    shell::ShowNotices(notices);
    if (!copied.isEmpty())
        reloadHeaders();
}

void TFormQuery::DeleteClick()
{
    // Reloads the lines if one was pending, so the loop below works from stored rows.
    discardPendingLine();
    if (headerStored_) {
        if (!EditCode->text().trimmed().isEmpty()) {
            shell::Notices notices;
            (void)shell::DeleteQuery(conn_, header_.code, notices);
            shell::ShowNotices(notices);
        } else {
            QString error;
            // With the code box blank, the lines are deleted one at a time, passing over those
            // with id 0 and stopping at the first failure.
            for (const shell::QueryLine& line : lines_)
                if (line.id != 0 && !shell::DeleteQueryLine(conn_, line.id, &error)) {
                    ui::showError(error);
                    break;
                }
        }
    }
    header_ = {};
    headerStored_ = false;
    state_ = HeaderState::Browse;
    EditDescription->clear();
    EditCode->clear();
    ButtonCodeLookup->show();
    reloadHeaders();
    openLines(QString(), true);
}

// Unloads the query and returns to Browse without writing anything; edits not yet posted are lost.
void TFormQuery::CancelClick()
{
    discardPendingLine();
    header_ = {};
    headerStored_ = false;
    state_ = HeaderState::Browse;
    EditDescription->clear();
    EditCode->clear();
    EditCode->setEnabled(true);
    ButtonCodeLookup->show();
    openLines(QStringLiteral("xxxxx"), true);
}

void TFormQuery::PreviewClick()
{
    // The pending line is posted first because CheckQuery and the listing work from the stored
    // query, addressed by its code.
    if (!postLine() || !headerStored_ || !CheckQuery())
        return;
    // Disabled for the length of the run so that a second click cannot start another listing.
    ButtonPreview->setEnabled(false);
    RunQueryListing(conn_, context_, header_.code, EditDescription->text(), orderBy());
    ButtonPreview->setEnabled(true);
}

// Undoes what is not yet stored: a header being inserted is dropped, an edited one is copied back
// from headers_, which holds the values of the last reload.
void TFormQuery::cancelPendingEdits()
{
    discardPendingLine();
    if (state_ == HeaderState::Insert) {
        header_ = {};
        headerStored_ = false;
        EditCode->clear();
        ButtonCodeLookup->show();
    } else if (state_ == HeaderState::Edit) {
        for (const shell::QueryHeader& h : headers_)
            if (h.code == header_.code)
                header_ = h;
        EditDescription->setText(header_.description);
        setAccessOption(header_.option);
    }
    state_ = HeaderState::Browse;
    updateEnabled();
}

// Discards unposted edits before asking to close, so the save question in FormCloseQuery does not
// arise on this path; it belongs to closing through reject.
void TFormQuery::CloseClick()
{
    cancelPendingEdits();
    if (!FormCloseQuery())
        return;
    closing_ = true;
    accept();
}

// Escape and the window's own close button arrive here in Qt. Returning without calling the base
// class leaves the dialog visible, which refuses the close. closing_ prevents the questions from
// being asked twice.
void TFormQuery::reject()
{
    if (!closing_ && !FormCloseQuery())
        return;
    closing_ = true;
    QDialog::reject();
}

bool TFormQuery::FormCloseQuery()
{
    if (pendingLine_ >= 0) {
        if (ui::confirm(QString::fromLatin1(SaveQuestion))) {
            // A line that cannot be stored keeps the window open with the line still pending.
            if (!postLine())
                return false;
        } else {
            discardPendingLine();
        }
    }
    const QString code = EditCode->text().trimmed().toUpper();
    if (!code.isEmpty()) {
        // A query that fails its check also blocks closing; clearing the code or cancelling is the
        // way out.
        if (!CheckQuery())
            return false;
        TFormQueryOp question;
        ui::execDialog(question);
        if (question.useQuery()) {
            shell::Notices notices;
            StatusText = shell::UseQuery(conn_, context_, code, EditDescription->text(), notices);
            shell::ShowNotices(notices);
        }
    }
    // Left to the end, because CheckQuery may load the lines again.
    OpenTables(false);
    return true;
}

// The pointer leads into fields_ and is valid until that list is reloaded or cleared. With
// duplicate numbers the first one wins.
const shell::QueryField* TFormQuery::fieldByNo(int no) const
{
    for (const shell::QueryField& f : fields_)
        if (f.no == no)
            return &f;
    return nullptr;
}

// Call it before changing a line. One row at a time is pending, so an edit in another row posts
// the earlier one first. Posting does not reload lines_, so the row index still names the same
// line afterwards.
void TFormQuery::markPending(int row)
{
    if (pendingLine_ >= 0 && pendingLine_ != row)
        postLine();
    pendingLine_ = row;
    currentLine_ = row;
}

// There is no undo per cell; the whole set is read back from the table. The current row is kept if
// it still exists: with row 3 current and three lines coming back, 3 is out of range and row 0
// stays current.
void TFormQuery::discardPendingLine()
{
    if (pendingLine_ < 0)
        return;
    const int current = currentLine_;
    openLines(linesCode_, linesReadOnly_);
    if (current >= 0 && current < static_cast<int>(lines_.size()))
        currentLine_ = current;
}

// Nothing pending counts as success. The line is checked before it is written, and after a refusal
// or a failed write it stays pending with its text, so it can be corrected and posted again.
bool TFormQuery::postLine()
{
    if (pendingLine_ < 0)
        return true;
    shell::QueryLine& line = lines_.at(pendingLine_);
    const QString refusal = shell::QueryLineRefusal(header_.code, line, fields_);
    QString error;
    if (!refusal.isEmpty() || !shell::PostQueryLine(conn_, header_, line, &error)) {
        ui::showError(refusal.isEmpty() ? error : refusal);
        return false;
    }
    const int row = pendingLine_;
    pendingLine_ = -1;
    showLine(row);
    return true;
}

// Leaving a row is what posts its edits. Rows outside lines_ are ignored, including the -1 Qt
// reports when no cell is current.
void TFormQuery::setCurrentLine(int row)
{
    if (row == currentLine_ || row < 0 || row >= static_cast<int>(lines_.size()))
        return;
    if (pendingLine_ >= 0 && pendingLine_ != row)
        postLine();
    currentLine_ = row;
    filling_ = true;
    LineGrid->setCurrentCell(row, LineGrid->currentColumn() < 0 ? ColNo : LineGrid->currentColumn());
    filling_ = false;
}

// Copies number, heading, database field and type together, so the four stay consistent. The row
// is drawn before posting, so the choice remains visible even if the post is refused.
void TFormQuery::setFieldOf(int row, const shell::QueryField& field)
{
    markPending(row);
    shell::QueryLine& line = lines_.at(row);
    line.fieldNo = field.no;
    line.description = field.heading;
    line.field = field.field;
    line.type = field.type;
    showLine(row);
    postLine();
}

void TFormQuery::setLineFieldNo(int row, int fieldNo)
{
    if (!lineEditable(row))
        return;
    if (const shell::QueryField* field = fieldByNo(fieldNo))
        setFieldOf(row, *field);
    else
        showLine(row);
}

void TFormQuery::setLineStatus(int row, const QString& text)
{
    if (!lineEditable(row))
        return;
    markPending(row);
    lines_.at(row).status = text.trimmed();
    showLine(row);
}

void TFormQuery::setLineOp(int row, const QString& caption)
{
    if (!lineEditable(row))
        return;
    markPending(row);
    lines_.at(row).op = shell::StoredOperator(caption);
    showLine(row);
}

void TFormQuery::setLineValue(int row, const QString& text)
{
    if (!lineEditable(row))
        return;
    markPending(row);
    // Trimmed first, then cut to 40 characters: a trimmed text of 45 loses its last 5. The value
    // stays pending until the row is left or the query is saved.
    lines_.at(row).value = text.trimmed().left(40);
    showLine(row);
}

void TFormQuery::setLineStatus2(int row, const QString& text)
{
    if (!lineEditable(row))
        return;
    markPending(row);
    lines_.at(row).status2 = text.trimmed();
    showLine(row);
}

// Choosing AND or OR on the last line also appends the next one. With three lines, AND on row 2
// meets 2 == 3 - 1, so row 2 is posted and a blank row 3 is added, posted and made current. On
// earlier rows, or with an empty relation, the change just stays pending.
void TFormQuery::setLineRelation(int row, const QString& relation)
{
    if (!lineEditable(row))
        return;
    markPending(row);
    lines_.at(row).relation = relation.trimmed().toUpper();
    showLine(row);
    if (row != static_cast<int>(lines_.size()) - 1 || lines_.at(row).relation.isEmpty())
        return;
    if (!postLine())
        return;
    lines_.push_back({});
    const int added = static_cast<int>(lines_.size()) - 1;
    filling_ = true;
    // The grid needs the new row before showLine can put items into it; filling_ keeps the change
    // from looking like user input.
    LineGrid->setRowCount(added + 1);
    filling_ = false;
    showLine(added);
    pendingLine_ = added;
    if (!postLine())
        return;
    currentLine_ = added;
    filling_ = true;
    LineGrid->setCurrentCell(added, ColNo);
    filling_ = false;
}

// The two sort buttons reload the same dialog, so the query object lives as long as the dialog
// does.
void TFormQuery::FieldLookup(bool byNumber)
{
    if (!LineGrid->isEnabled() || currentLine_ < 0)
        return;
    db::Query q(conn_);
    shell::LookupDialog dialog(QStringLiteral("Field"));
    auto load = [&](bool number) {
        q.setSql(QStringLiteral("SELECT * FROM RTABLE WHERE (database1 = 'EMPLOYEE' or database1 = 'EMPSERV') "
                                "and no2 <> 0 ORDER BY ")
                 + (number ? QStringLiteral("NO2") : QStringLiteral("HEADING")));
        if (!q.open()) {
            ui::showError(q.lastError());
            return false;
        }
        // The SQL excludes 0 but lets negative numbers through; the row filter drops those.
        dialog.load(q,
                    {{QStringLiteral("NO2"), 10, QStringLiteral("NO")},
                     {QStringLiteral("HEADING"), 60, QStringLiteral("HEADING")}},
                    [](const db::Query& row) { return row.asInt(QStringLiteral("NO2")) > 0; });
        return true;
    };
    if (!load(byNumber))
        return;
    connect(dialog.addButton(QStringLiteral("Sort by No")), &QPushButton::clicked, &dialog, [&] { load(true); });
    connect(dialog.addButton(QStringLiteral("Sort By Desc")), &QPushButton::clicked, &dialog, [&] { load(false); });
    // The chosen number is looked up again in fields_, so one that was not loaded there leaves the
    // line unchanged.
    if (ui::execDialog(dialog) == QDialog::Accepted && dialog.Grid->currentRow() >= 0)
        setLineFieldNo(currentLine_, dialog.value(QStringLiteral("NO2")).toInt());
}

void TFormQuery::FieldGridDoubleClick(int fieldRow)
{
    if (!lineEditable(currentLine_) || fieldRow < 0 || fieldRow >= static_cast<int>(fields_.size()))
        return;
    setFieldOf(currentLine_, fields_.at(fieldRow));
}

// Opens the picker that suits the line's field and type: a calendar, a lookup list or nothing at
// all. The result goes through setLineValue, so it is trimmed, cut and left pending like typed
// text.
void TFormQuery::PickValue()
{
    const int row = currentLine_;
    if (!lineEditable(row))
        return;
    const shell::QueryLine line = lines_.at(row);
    const shell::ValuePick pick = shell::ValuePickFor(line.field, line.type);
    if (pick.kind == shell::ValuePick::Kind::None)
        return;
    if (pick.kind == shell::ValuePick::Kind::Calendar) {
        TFormCalendar calendar;
        if (ui::execDialog(calendar) == QDialog::Accepted && calendar.chosenDate().isValid())
            setLineValue(row, calendar.chosenDate().toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    db::Query q(conn_);
    if (!shell::OpenValuePick(q, pick, context_)) {
        ui::showError(q.lastError());
        return;
    }
    const bool employees = pick.kind == shell::ValuePick::Kind::EmployeesByNo
                           || pick.kind == shell::ValuePick::Kind::EmployeesByName;
    // Used by the row filter for employee lists, so it has to outlive the load; its notices are
    // taken afterwards, once the rows have been through it.
    shell::PayGroupYearFilter year(conn_, context_);
    shell::LookupDialog dialog(line.description);
    dialog.load(q, shell::ValuePickColumns(pick),
                employees ? std::function<bool(const db::Query&)>([&year](const db::Query& e) { return year.accepts(e); })
                          : std::function<bool(const db::Query&)>());
    shell::ShowNotices(year.TakeNotices());
    dialog.selectWhere(pick.resultField, line.value);
    if (ui::execDialog(dialog) == QDialog::Accepted && dialog.Grid->currentRow() >= 0)
        setLineValue(row, dialog.text(pick.resultField));
}

// Deletes a stored line after confirmation; a line with id 0 is passed over. The reload that
// follows also drops any unposted edit in another row.
void TFormQuery::DeleteLineKey()
{
    const int row = currentLine_;
    if (!lineEditable(row) || lines_.at(row).id == 0)
        return;
    if (ui::ask(QString::fromLatin1(DeleteLineQuestion), ui::Buttons::YesNo, ui::Answer::Yes, ui::Icon::Warning)
        != ui::Answer::Yes)
        return;
    QString error;
    if (!shell::DeleteQueryLine(conn_, lines_.at(row).id, &error)) {
        ui::showError(error);
        return;
    }
    pendingLine_ = -1;
    openLines(linesCode_, linesReadOnly_);
}

// F2 opens the picker only in the value column and otherwise keeps the grid's own meaning; F4
// deletes the current line. Returning true stops the grid from handling the key as well.
bool TFormQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LineGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2 && LineGrid->currentColumn() == ColValue) {
            PickValue();
            return true;
        }
        if (key == Qt::Key_F4) {
            DeleteLineKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
