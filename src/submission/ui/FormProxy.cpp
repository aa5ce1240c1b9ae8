/*
 * Builds a modal-style form over one record set and lets that record set's edit state decide what
 * the user may touch. The two record set signals and both button handlers end in
 * DataSource1DataChange, which reads the state again instead of keeping a copy. The confirmation
 * field is the one edit without a database field behind it, so its content has to be set and
 * compared by hand.
 */
#include "submission/ui/FormProxy.h"

#include "platform/dataui/BoundControls.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/Ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormProxy* FormProxy = nullptr;

namespace {

// Shown as a row of "@" like the payroll's own dialog.
void MaskWithAt(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 64 is the character code of "@". The property only replaces the mask character; the Password
    // echo mode is what hides the text.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 64;"));
}

} // namespace

TFormProxy::TFormProxy(db::Connection& connection, QWidget* parent) : QDialog(parent)
{
    FormProxy = this;
    setWindowTitle(QStringLiteral("Proxy server Configuration "));
    AdsTablePara = new db::RecordSet(connection, QStringLiteral("PAYPARA"), this);
    EditUid = new dataui::DbEdit(AdsTablePara, QStringLiteral("PROXY_UID"), this);
    EditPwd = new dataui::DbEdit(AdsTablePara, QStringLiteral("PROXY_PWD"), this);
    MaskWithAt(EditPwd);
    EditAddress = new dataui::DbEdit(AdsTablePara, QStringLiteral("PROXY_ADDRESS"), this);
    Confirm_Pwd = new QLineEdit(this);
    MaskWithAt(Confirm_Pwd);
    SpeedButton1 = new QPushButton(QStringLiteral("Edit"), this);
    SpeedButtonSave = new QPushButton(QStringLiteral("Save"), this);
    BitBtnClose = new QPushButton(QStringLiteral("Close"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("UID"), EditUid);
    form->addRow(QStringLiteral("Password"), EditPwd);
    form->addRow(QStringLiteral("Confirm Password"), Confirm_Pwd);
    form->addRow(QStringLiteral("Proxy Server IP"), EditAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButtonSave);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(AdsTablePara, &db::RecordSet::stateChanged, this, [this] { DataSource1DataChange(); });
    connect(AdsTablePara, &db::RecordSet::currentChanged, this, [this] { DataSource1DataChange(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButtonSave, &QPushButton::clicked, this, [this] { SpeedButtonSaveClick(); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (!AdsTablePara->open())
        dataui::showError(*AdsTablePara);
    // Called directly, so the controls get their first state even when open() failed.
    DataSource1DataChange();
}

TFormProxy::~TFormProxy()
{
    // The global follows the dialog made last. If a second one was made since, the pointer is that
    // one's and must survive this destructor.
    if (FormProxy == this)
        FormProxy = nullptr;
}

void TFormProxy::DataSource1DataChange()
{
    const bool editing = AdsTablePara->isEditing();
    for (QLineEdit* edit : {static_cast<QLineEdit*>(EditUid), static_cast<QLineEdit*>(EditPwd),
                            static_cast<QLineEdit*>(EditAddress), Confirm_Pwd})
        edit->setReadOnly(!editing);
    SpeedButtonSave->setEnabled(editing);
}

void TFormProxy::SpeedButton1Click()
{
    if (!AdsTablePara->edit()) {
        dataui::showError(*AdsTablePara);
        return;
    }
    // Without this copy, someone changing only the UID or the address would have to retype the
    // password to get past the comparison in SpeedButtonSaveClick.
    Confirm_Pwd->setText(EditPwd->text());
    DataSource1DataChange();
}

void TFormProxy::SpeedButtonSaveClick()
{
    // The comparison is exact, case included. A mismatch returns before the post, so the row stays
    // in edit and the typed values can be corrected.
    if (Confirm_Pwd->text() != EditPwd->text()) {
        ui::showError(ProxyPasswordMismatchMessage);
        return;
    }
    if (AdsTablePara->isEditing())
        dataui::postOrShow(*AdsTablePara);
    DataSource1DataChange();
}

void TFormProxy::done(int result)
{
    // QDialog::reject comes through here too, so the Close button and Escape drop a pending edit
    // the same way.
    AdsTablePara->cancel();
    QDialog::done(result);
}
