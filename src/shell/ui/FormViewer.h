#pragma once
// "Report Viewer": a read-only text in a fixed-pitch font with both scroll bars and no wrapping,
// opened maximised, its font size chosen from 5 to 14 points. In "CUSTOM" mode its print and printer
// set-up buttons are hidden.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TFormViewer : public QDialog {
    Q_OBJECT
public:
    explicit TFormViewer(QWidget* parent = nullptr);

    void Clear();
    void AddLine(const QString& line);
    QStringList Lines() const;
    // "CUSTOM" hides the print and printer set-up buttons.
    void SetViewerMode(const QString& mode);
    QString ViewerMode() const { return mode_; }

    QPlainTextEdit* Memo1;
    QComboBox* ComboFontSize;
    QPushButton* BtnPrint;
    QPushButton* BtnPrinterSetup;
    QPushButton* BtnClose;

private:
    void print(bool chooseFirst);
    QString mode_;
};

// The viewer while it exists.
extern TFormViewer* FormViewer;

// Shows the lines in a new viewer in that mode, modally through the ui service.
void ShowTextViewer(const QStringList& lines, const QString& mode);
