#pragma once
// "FUND CONTRIBUTION - ADJUST MOSQ": the income year's MOSQ/MENDAKI split per employee, which the
// user may overwrite row by row, delete (F4 or a right click) or rebuild ("Generate"). An edited row is
// stored when the cursor leaves it, before "Generate" and when the window closes.
#include <QDialog>

class MosqGridModel;
class QLabel;
class QLineEdit;
class QPushButton;
namespace dataui {
class RecordGrid;
}
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormMOSQ : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate; the form becomes FormMOSQ.
    TFormMOSQ(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormMOSQ() override;

    // Reads the year's split into the grid; a failure is shown and leaves the grid empty.
    void FormCreate();
    // Moves to the first, previous, next or last row by the button pressed.
    void BitBtnFirstClick(QObject* sender);
    // Stores a pending edit, rebuilds the year's split, then rereads the grid.
    void btn1Click();
    // F4 asks whether to delete the current row; Enter moves to the next column.
    void wwDBGrid1KeyDown(int key);
    // The right button asks whether to delete the row under the pointer.
    void wwDBGrid1MouseDown(Qt::MouseButton button, const QPoint& pos);
    // Incremental search on the employee code.
    void EditSearchChange(const QString& text);
    // Closing stores a pending edit; a refused one is shown and the window stays open.
    void done(int result) override;

    int currentRow() const;
    void setCurrentRow(int row);
    MosqGridModel& model() const { return *model_; }

    QLineEdit* EditSearch = nullptr;
    dataui::RecordGrid* wwDBGrid1 = nullptr;
    QPushButton* BitBtnClose = nullptr;
    QPushButton* BitBtnFirst = nullptr;
    QPushButton* BitBtnPrev = nullptr;
    QPushButton* BitBtnNext = nullptr;
    QPushButton* BitBtnLast = nullptr;
    QPushButton* btn1 = nullptr;
    QLabel* LabelHint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
    MosqGridModel* model_ = nullptr;
};

extern TFormMOSQ* FormMOSQ;

// The main window's "MOSQ Setup": the form on the company connection, shown modally and freed.
void RunMosqSetup(const shell::WorkingContext& context);
