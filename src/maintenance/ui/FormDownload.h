#pragma once
// The template download: the dialog that copies an import template into a folder of the user's
// choice and opens the copy, and the command of the import screens that finds the template first.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormDownload : public QDialog {
    Q_OBJECT
public:
    explicit TFormDownload(QWidget* parent = nullptr);

    // Set by the creator before the dialog is shown.
    QString TemplatePath;
    QString TemplateFileName;

    QLabel* Label1;
    QLineEdit* DirectoryEdit1;
    QPushButton* DirectoryButton;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // The folder box is preset at every show.
    void FormShow();
    // Copies the template into the folder, opens the copy and closes; a refusal or a file error is
    // shown and the dialog stays open.
    void BitBtn1Click();
    void DirectoryButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The "D&ownload Template" command of the import screens: the template of the base name for the
// screen's file type, "Can not locate template : " when it is missing, else the download dialog.
void DownloadImportTemplate(const QString& baseName, const QString& fileType, QWidget* parent = nullptr);
