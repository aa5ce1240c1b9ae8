#pragma once
// The rows of the MOSQ overwrite grid: the income year's CONTR_FUND "MOSQ" rows in employee order,
// with the employee's name beside them. An edited part is checked, recomputes the other and marks
// the row as the user's; the row is stored when the user moves off it.
#include "platform/dataui/RecordGrid.h"

#include <QHash>
#include <memory>

namespace db {
class Connection;
}

class MosqGridModel : public dataui::RecordGridModel {
    Q_OBJECT
public:
    enum Column { ColEmpNo, ColEmpName, ColMosq, ColMendaki, ColTotal, ColAdjust, ColumnCount };

    MosqGridModel(db::Connection& connection, QObject* parent = nullptr);

    // Rereads the year's rows and the employees' names; false with lastError() (the grid is then
    // empty). A pending edit is dropped: store it first.
    bool reload(const QString& year);
    QString lastError() const { return error_; }

private:
    MosqGridModel(db::Connection& connection, db::RecordSet* rows, std::shared_ptr<QHash<QString, QString>> names,
                  QObject* parent);

    db::Connection& conn_;
    std::shared_ptr<QHash<QString, QString>> names_;
    QString error_;
};
