#pragma once
// The e-mail window's small dialogs: the grid's field editor, the mail message editor and the Lotus
// Notes account. None of them writes to the database.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Field Editor": the grid fields of the settings file, shown (right) and not shown (left).
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    // Fills both lists from [FIELD] and [FIELDDIS] of the settings file.
    void FormShow(const QString& settingsPath);
    void btnRightClick();     // ">"
    void btnLeftClick();      // "<"
    void btnAllRightClick();  // ">>"
    void btnAllLeftClick();   // "<<"

    QListWidget* lstLeft = nullptr;
    QListWidget* lstRight = nullptr;
    QPushButton* btnRearrange = nullptr;
    QPushButton* btnClose = nullptr;
};
extern TForm3* Form3;

// "Mail Message": the window's memo lines; Saved after "&Save".
class TfrmMailMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMailMsg(const QStringList& lines, QWidget* parent = nullptr);
    QStringList lines() const;
    bool Saved = false;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};

// "Lotus Note User Account": location name, password and data path; Saved after "&Save".
class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(const QString& dataPath, const QString& locationName, const QString& password, QWidget* parent = nullptr);
    bool Saved = false;
    QLineEdit* edtDataPath = nullptr;
    QLineEdit* edtLocation = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
