/*
 * Copies an import template into a folder the user picks and opens the copy.
 * DownloadImportTemplate works out the file name and path, checks that the template exists and
 * fills the two public fields before it runs the dialog. The dialog's download button then copies
 * the file, and it closes only when the copy succeeded.
 */
#include "maintenance/ui/FormDownload.h"
#include "shell/ui/OpenInExcel.h"

#include "maintenance/TemplateDownload.h"
#include "platform/paths/Paths.h"
#include "platform/ui/QtUi.h"
#include "shell/DbHelpers.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormDownload::TFormDownload(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Download"));
    Label1 = new QLabel(QStringLiteral("Download To"), this);
    DirectoryEdit1 = new QLineEdit(this);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    DirectoryEdit1->setMinimumWidth(320);
    DirectoryButton = new QPushButton(QStringLiteral("..."), this);
    BitBtn1 = new QPushButton(QStringLiteral("D&ownload"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DirectoryEdit1, 0, 1);
    grid->addWidget(DirectoryButton, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 1, 0, 1, 3);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormDownload::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DirectoryButton, &QPushButton::clicked, this, &TFormDownload::DirectoryButtonClick);
}

void TFormDownload::showEvent(QShowEvent* event)
{
    // The folder is set before the base class handles the event, so the box is already filled when
    // the dialog appears.
    FormShow();
    QDialog::showEvent(event);
}

void TFormDownload::FormShow()
{
    // Replaces whatever the box held, so a folder chosen during an earlier showing is not kept.
    DirectoryEdit1->setText(QStringLiteral("C:\\REPORTS"));
}

void TFormDownload::DirectoryButtonClick()
{
    // The box holds a Windows style path, which is mapped before it serves as the chooser's
    // starting folder. An empty answer leaves the box as it was.
    const QString chosen = ui::chooseFolder(QStringLiteral("Download To"), paths::mapWindowsPath(DirectoryEdit1->text()));
    if (!chosen.isEmpty())
        DirectoryEdit1->setText(chosen);
}

void TFormDownload::BitBtn1Click()
{
    const maintenance::TemplateCopyResult copied = maintenance::CopyTemplate(TemplatePath, DirectoryEdit1->text(), TemplateFileName);
    // On failure the dialog stays open, so the user can change the folder and try again.
    if (!copied.IsOk()) {
        ui::showError(copied.Message);
        return;
    }
    shell::OpenInExcel(copied.CopyPath);
    accept();
}

void DownloadImportTemplate(const QString& baseName, const QString& fileType, QWidget* parent)
{
    const QString fileName = maintenance::TemplateFileName(baseName, fileType);
    const QString path = maintenance::TemplatePath(fileName);
    // A folder of that name does not count as a template, since isFile is true only for files.
    if (!QFileInfo(path).isFile()) {
        ui::showMessage(QStringLiteral("Can not locate template : ") + path);
        return;
    }
    TFormDownload dialog(parent);
    // Replaces the constructor's plain title. The path and file name must also be set before the
    // dialog runs, because BitBtn1Click reads them.
    dialog.setWindowTitle(QStringLiteral("Download Template"));
    dialog.TemplatePath = path;
    dialog.TemplateFileName = fileName;
    ui::execDialog(dialog);
}
