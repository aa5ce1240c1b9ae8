#pragma once
// "Change Password": the employees' mail passwords, typed over in a grid (no rows added or removed).
#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QSet>

class QPushButton;
class QTableView;
namespace db {
class Connection;
}

// The employee table of the e-mail window, by name, through the password filter.
class MailPasswordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MailPasswordModel(db::Connection& connection, QObject* parent = nullptr);

    // Reads the employees the filter shows; false with `error`.
    bool load(const QDate& today, bool passwordEditMode, const QSet<QString>& gridEmployees,
              const QSet<QString>& sentList, QString* error);
    // Writes the row in edit, if any; false with `error` (the row stays in edit).
    bool post(QString* error);
    bool editing() const { return editRow_ >= 0; }
    QString empNo(int row) const { return rows_.at(row).empNo; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Row {
        QString empNo;
        QString name;
        QString password;
    };
    db::Connection& conn_;
    std::vector<Row> rows_;
    int editRow_ = -1;
};

class TfrmChgPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChgPass(MailPasswordModel& model, QWidget* parent = nullptr);
    void btnReportClick();
    void btnResetClick();

    QTableView* wwDBGrid1 = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnClose = nullptr;
};
