#pragma once
// The closing and grid keys that the setup windows share: closing (the close button, Esc, the
// window's frame) asks FormCloseQuery first; F4 and Insert in the watched grid delete and add.
#include <QDialog>

class SetupDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // True when the window may close.
    virtual bool FormCloseQuery() = 0;

protected:
    void watchGridKeys(QWidget* grid);
    virtual void gridDeleteKey() = 0;
    virtual void gridInsertKey() = 0;

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* grid_ = nullptr;
    bool closing_ = false;
};
