#pragma once
// "Query Generator": builds, changes, copies and deletes stored employee selections (a QUERYHD
// header and its QUERY lines), previews the employees one matches, and on closing may make it the
// current selection. The conditions themselves come from the selection engine only.
#include "platform/db/Connection.h"
#include "shell/QueryStore.h"
#include "shell/WorkingContext.h"

#include <QDialog>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TFormQuery : public QDialog {
    Q_OBJECT
public:
    enum class HeaderState { Browse, Edit, Insert };
    // Columns of the line grid.
    enum LineColumn { ColStatus, ColNo, ColDescription, ColOp, ColValue, ColStatus2, ColRelation };

    TFormQuery(db::Connection& conn, shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormQuery() override;

    // Opening: the look-up tables, the header list and the lines of the code `UserId`.
    void FormShow();
    // Open: the progress window while the field dictionary is read; close: every list is emptied.
    bool OpenTables(bool open);
    // The header's lines clean-up and test run.
    bool CheckQuery();

    // Header handlers.
    void CodeLookupClick();
    void chooseCode(const QString& code);
    // Leaving the code box: a header being added is stored under the code; otherwise the code is
    // looked up among the listed headers. False when the code was refused.
    bool CodeExit();
    void DescriptionExit();
    void NewClick();
    bool SaveClick();
    void SaveAsClick();
    void DeleteClick();
    void CancelClick();
    void PreviewClick();
    // "&Close": pending edits are cancelled, then the closing questions.
    void CloseClick();
    // The closing questions; false keeps the window open.
    bool FormCloseQuery();
    // The close box and Esc: the closing questions without cancelling pending edits.
    void reject() override;

    // Line handlers; a field choice posts its line at once, other edits stay pending until posted.
    void setLineFieldNo(int row, int fieldNo);
    void setLineStatus(int row, const QString& text);
    void setLineOp(int row, const QString& caption);
    void setLineValue(int row, const QString& text);
    void setLineStatus2(int row, const QString& text);
    // A relation on the last line appends and posts a new empty line and moves to it.
    void setLineRelation(int row, const QString& relation);
    bool postLine();
    void setCurrentLine(int row);
    int currentLine() const { return currentLine_; }
    // The NO column's pick button or a click on a title of the field grid: the field look-up.
    void FieldLookup(bool byNumber);
    // A double-click on the field grid (only while the line grid is enabled).
    void FieldGridDoubleClick(int fieldRow);
    // F2 in the VALUE column or a double-click in the line grid.
    void PickValue();
    // F4: deletes the current stored line after the question.
    void DeleteLineKey();

    HeaderState headerState() const { return state_; }
    const shell::QueryHeader& header() const { return header_; }
    const std::vector<shell::QueryHeader>& headers() const { return headers_; }
    const std::vector<shell::QueryLine>& lines() const { return lines_; }
    bool linePending() const { return pendingLine_ >= 0; }
    QString accessOption() const;
    QString orderBy() const;

    // After "Use Query" on closing: status panel 3; empty when the selection was not changed.
    QString StatusText;

    QTableWidget* FieldGrid;
    QLineEdit* EditCode;
    QPushButton* ButtonCodeLookup;
    QLineEdit* EditDescription;
    QRadioButton* RadioExclusive;
    QRadioButton* RadioShared;
    QComboBox* ComboOrderBy;
    QTableWidget* LineGrid;
    QPushButton* ButtonNew;
    QPushButton* ButtonDelete;
    QPushButton* ButtonSave;
    QPushButton* ButtonSaveAs;
    QPushButton* ButtonCancel;
    QPushButton* ButtonPreview;
    QPushButton* ButtonClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLines(const QString& code, bool readOnly = false);
    void reloadHeaders();
    void showLines();
    void showLine(int row);
    void updateEnabled();
    void discardPendingLine();
    void cancelPendingEdits();
    void setAccessOption(const QString& option);
    bool lineEditable(int row) const;
    void markPending(int row);
    void setFieldOf(int row, const shell::QueryField& field);
    const shell::QueryField* fieldByNo(int no) const;

    db::Connection& conn_;
    shell::WorkingContext& context_;
    HeaderState state_ = HeaderState::Browse;
    shell::QueryHeader header_;
    bool headerStored_ = false;
    std::vector<shell::QueryHeader> headers_;
    std::vector<shell::QueryField> fields_;
    std::vector<shell::QueryLine> lines_;
    QString linesCode_;
    bool linesReadOnly_ = true;
    int currentLine_ = -1;
    int pendingLine_ = -1;
    bool filling_ = false;
    bool closing_ = false;
};
