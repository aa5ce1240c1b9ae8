#pragma once
// The small untitled question of the query generator's closing: "What to do with this query ?",
// "Use Query" (the default) or "Current Query remain unchanged.", closed by its close button.
#include <QDialog>

class QPushButton;
class QRadioButton;

class TFormQueryOp : public QDialog {
    Q_OBJECT
public:
    explicit TFormQueryOp(QWidget* parent = nullptr);

    void CloseClick();
    bool useQuery() const;

    QRadioButton* RadioUseQuery;
    QRadioButton* RadioUnchanged;
    QPushButton* ButtonClose;
};
