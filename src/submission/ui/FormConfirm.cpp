/*
 * Holds back an accept button until a check box is ticked: Import ends the dialog as accepted,
 * Close as rejected.
 */
#include "submission/ui/FormConfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormConfirm* FormConfirm = nullptr;

TFormConfirm::TFormConfirm(QWidget* parent) : QDialog(parent)
{
    FormConfirm = this;
    setWindowTitle(QStringLiteral("Confirmation Dialog"));
    resize(809, 217);
    CheckBox1 = new QCheckBox;
    BitBtn1 = new QPushButton(QStringLiteral("Import"));
    BitBtn1->setDefault(true);
    // The box starts unticked and toggled fires only on a change, so the matching disabled state
    // has to be set by hand here.
    BitBtn1->setEnabled(false);
    auto* note = new QLabel(ConfirmNoteText);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    BitBtnClose = new QPushButton(QStringLiteral("Close"));

    auto* top = new QHBoxLayout;
    top->addWidget(CheckBox1, 1);
    top->addWidget(BitBtn1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addWidget(note);
    layout->addLayout(bottom);

    // toggled also fires when code ticks the box, so the button follows the box however it
    // changes.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormConfirm::~TFormConfirm()
{
    if (FormConfirm == this)
        FormConfirm = nullptr;
}

void TFormConfirm::CheckBox1Click() { BitBtn1->setEnabled(CheckBox1->isChecked()); }

void TFormConfirm::BitBtn1Click()
{
    // The method is public and can be called without a click, so the enabled state is checked
    // again before accepting.
    if (BitBtn1->isEnabled())
        accept();
}
