/*
 * Runs the folder choice from inside the window's own show event and passes the result on. Showing
 * leads through FormShow to OpenFolder, which hands names to the target where the mode asks for
 * them and stores the folder last. CallerMode must therefore be set before the window is shown.
 */
#include "submission/ui/Form5.h"

#include "platform/ui/Ui.h"
#include "shell/WorkingContext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TForm5* Form5 = nullptr;

TForm5::TForm5(shell::WorkingContext& context, OutputNameTarget* target, QWidget* parent)
    : QDialog(parent), context_(context), target_(target)
{
    Form5 = this;
    setWindowTitle(QStringLiteral("Path Selection"));
    resize(438, 345);
    DriveComboBox1 = new QComboBox;
    DirectoryListBox1 = new QListWidget;
    DriveComboBox1->hide();
    DirectoryListBox1->hide();
    BitBtn1 = new QPushButton(QStringLiteral("&OK"));
    BitBtn2 = new QPushButton(QStringLiteral("&Cancel"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(DirectoryListBox1, 1);
    layout->addLayout(bottom);
}

TForm5::~TForm5()
{
    // A newer window may have taken the global over in the meantime; its pointer must survive the
    // end of this one.
    if (Form5 == this)
        Form5 = nullptr;
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm5::FormShow()
{
    OpenFolder();
}

void TForm5::OpenFolder()
{
    // Reset first, so that a cancel at a second showing does not leave the true of the first.
    Chosen = false;
    QString folder = ui::chooseFolder(QStringLiteral("Select directory"));
    if (folder.isEmpty())
        return;
    Chosen = true;
    // A chosen folder comes without its trailing separator, except the root.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    // The names below are built from the folder, so its trailing separators have to be off by now.
    const QString mode = CallerMode.toUpper();
    if (mode == QLatin1String("INCOMETAX")) {
        if (target_)
            target_->SetOutputNames(IncomeTaxFileNames(folder, context_.ActiveCompanyCode));
    } else if (mode == QLatin1String("CRIMSON")) {
        if (target_)
            target_->SetOutputNames(GatewayFileNames(folder, context_.ActiveCompanyCode));
    } else if (mode != QLatin1String("API")) {
        // An unknown mode leaves WorkFolder as it was; "API" passes this test and goes on to set
        // it.
        return;
    }
    context_.WorkFolder = folder;
}

bool RunPathSelection(shell::WorkingContext& context, OutputNameTarget* target, const QString& callerMode)
{
    TForm5 form(context, target);
    form.CallerMode = callerMode;
    // The show event is handled before show() returns, and the folder dialog in it waits for the
    // user, so Chosen is already final when the window is closed.
    form.show();
    form.close();
    return form.Chosen;
}
