/*
 * Implements three small modal dialogs that edit values in memory and leave storing them to the
 * caller. The field editor moves entries between two lists that FormShow must fill first. The
 * message and account dialogs take their starting values in the constructor, and their Save button
 * sets Saved before closing. A caller runs the dialog, tests Saved and then reads the text back
 * from the dialog, which must still exist at that point.
 */
#include "distribution/ui/EmailDialogs.h"

#include "distribution/MailSettings.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Set by the code that opens the field editor and put back to null once that dialog is deleted.
TForm3* Form3 = nullptr;

namespace {

// The index moves on only when an item stays, because taking one shifts the rest up. With A, B, C
// and the first two selected, A goes from row 0, then B from row 0, then C stays and the index
// reaches the count of 1. Moved entries are appended, so the target keeps their relative order.
void moveItems(QListWidget* from, QListWidget* to, bool all)
{
    for (int i = 0; i < from->count();) {
        if (all || from->item(i)->isSelected())
            to->addItem(from->takeItem(i)->text());
        else
            ++i;
    }
}

} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Field Editor"));
    auto* layout = new QGridLayout(this);
    lstLeft = new QListWidget(this);
    lstRight = new QListWidget(this);
    lstLeft->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstRight->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* middle = new QVBoxLayout;
    // Ties a caption to a member function, so the order of the four calls below is the order of
    // the buttons from top to bottom.
    const auto button = [&](const QString& caption, void (TForm3::*handler)()) {
        auto* b = new QPushButton(caption, this);
        middle->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(QStringLiteral(">"), &TForm3::btnRightClick);
    button(QStringLiteral("<"), &TForm3::btnLeftClick);
    button(QStringLiteral(">>"), &TForm3::btnAllRightClick);
    button(QStringLiteral("<<"), &TForm3::btnAllLeftClick);
    layout->addWidget(lstLeft, 0, 0);
    layout->addLayout(middle, 0, 1);
    layout->addWidget(lstRight, 0, 2);
    auto* bottom = new QHBoxLayout;
    btnRearrange = new QPushButton(QStringLiteral("&Rearrange"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    bottom->addWidget(btnRearrange);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom, 1, 0, 1, 3);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Both lists are emptied before they are filled, so a second call shows the file's state again
// without doubled entries, and moves made since the last call are dropped.
void TForm3::FormShow(const QString& settingsPath)
{
    QStringList hidden;
    QStringList shown;
    distribution::ReadGridFieldLists(settingsPath, &hidden, &shown);
    lstLeft->clear();
    lstRight->clear();
    lstLeft->addItems(hidden);
    lstRight->addItems(shown);
}

void TForm3::btnRightClick() { moveItems(lstLeft, lstRight, false); }
void TForm3::btnLeftClick() { moveItems(lstRight, lstLeft, false); }
void TForm3::btnAllRightClick() { moveItems(lstLeft, lstRight, true); }
void TForm3::btnAllLeftClick() { moveItems(lstRight, lstLeft, true); }

TfrmMailMsg::TfrmMailMsg(const QStringList& lines, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mail Message"));
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Saved is set before the dialog closes, and this button alone sets it. Cancel, Escape and the
    // title bar's close button leave it false.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        Saved = true;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Splitting undoes the join of the constructor. An emptied memo gives a list with one empty line,
// not an empty list.
QStringList TfrmMailMsg::lines() const { return Memo1->toPlainText().split(QLatin1Char('\n')); }

// The edits start with the caller's values and are public, so after Save the caller reads the new
// text straight from them.
TForm6::TForm6(const QString& dataPath, const QString& locationName, const QString& password, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Lotus Note User Account"));
    auto* layout = new QFormLayout(this);
    edtDataPath = new QLineEdit(dataPath, this);
    edtLocation = new QLineEdit(locationName, this);
    edtPassword = new QLineEdit(password, this);
    edtPassword->setEchoMode(QLineEdit::Password);
    // Qt takes this property as a Unicode value; 88 shows each typed character as the letter X.
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 88"));
    layout->addRow(QStringLiteral("Data Path"), edtDataPath);
    layout->addRow(QStringLiteral("Location Name"), edtLocation);
    layout->addRow(QStringLiteral("Password"), edtPassword);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addRow(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        Saved = true;
        accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}
