/*
 * Asks one question through two exclusive radio buttons, the first of them preset. The close
 * button merely accepts the dialog, and the caller then reads the choice from the radio state.
 */
#include "app/FormQueryOp.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormQueryOp::TFormQueryOp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("What to do with this query ?"), this);
    auto* choices = new QVBoxLayout(group);
    RadioUseQuery = new QRadioButton(QStringLiteral("Use Query"), group);
    RadioUnchanged = new QRadioButton(QStringLiteral("Current Query remain unchanged."), group);
    RadioUseQuery->setChecked(true);
    choices->addWidget(RadioUseQuery);
    choices->addWidget(RadioUnchanged);
    layout->addWidget(group);
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    layout->addWidget(ButtonClose);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormQueryOp::CloseClick);
}

void TFormQueryOp::CloseClick() { accept(); }

// Reflects the buttons alone, not how the dialog ended: dismissed with the preset untouched, it
// still returns true.
bool TFormQueryOp::useQuery() const { return RadioUseQuery->isChecked(); }
