/*
 * Shows a range of characters from one line of a text file, together with the length of that line.
 * A check reads the three numbers, walks through the file to the wanted line and cuts the range
 * out of it. Lines and positions count from 1 and both ends of the range are included. The line is
 * cut as bytes before it becomes text, so a position is a byte position.
 */
#include "submission/ui/FormCheckIRAS.h"

#include "platform/ui/QtUi.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

TFormCheckIRAS* FormCheckIRAS = nullptr;

namespace {

// Gives no value for an empty text, for one such as "12a" or "1.5", and for a number too large for
// an int. Spaces around the number are dropped, and negative numbers pass.
std::optional<int> wholeNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TFormCheckIRAS::TFormCheckIRAS(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("IRAS Checker Dialog"));
    LabelFilename = new QLabel(QStringLiteral("Filename : "));
    LabelLine = new QLabel(QStringLiteral("Line:"));
    LabelStPos = new QLabel(QStringLiteral("Start Position :"));
    LabelEndPos = new QLabel(QStringLiteral("End Position"));
    LabelResult = new QLabel(QStringLiteral("Result : "));
    lblLEN = new QLabel(QStringLiteral("Record length               "));
    EditFILENAME = new QLineEdit;
    edLine = new QLineEdit;
    // With both positions left at 0 a check still runs: it shows no characters but does give the
    // length. The line number has no such start value and must be typed in.
    EditStPos = new QLineEdit(QStringLiteral("0"));
    EditEndPos = new QLineEdit(QStringLiteral("0"));
    EditResult = new QLineEdit;
    Button3 = new QPushButton(QStringLiteral("..."));
    Button3->setToolTip(QStringLiteral("Change Path"));
    Button1 = new QPushButton(QStringLiteral("Check"));
    Button2 = new QPushButton(QStringLiteral("Close"));

    auto* grid = new QGridLayout;
    grid->addWidget(LabelFilename, 0, 0);
    grid->addWidget(EditFILENAME, 0, 1, 1, 3);
    grid->addWidget(Button3, 0, 4);
    grid->addWidget(LabelLine, 1, 0);
    grid->addWidget(edLine, 1, 1);
    grid->addWidget(LabelStPos, 2, 0);
    grid->addWidget(EditStPos, 2, 1);
    grid->addWidget(LabelEndPos, 2, 2);
    grid->addWidget(EditEndPos, 2, 3);
    grid->addWidget(LabelResult, 3, 0);
    grid->addWidget(EditResult, 3, 1, 1, 3);
    grid->addWidget(lblLEN, 4, 1, 1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    resize(520, 220);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TFormCheckIRAS::~TFormCheckIRAS()
{
    if (FormCheckIRAS == this)
        FormCheckIRAS = nullptr;
}

void TFormCheckIRAS::Button3Click()
{
    const QString chosen = ui::chooseOpenFile(QStringLiteral("Open"), QFileInfo(EditFILENAME->text()).path(),
                                              QStringLiteral("TXT (*.TXT *.txt)"));
    // A cancelled dialog gives an empty text, and the name already entered is kept.
    if (!chosen.isEmpty())
        EditFILENAME->setText(chosen);
}

void TFormCheckIRAS::Button1Click()
{
    // Cleared before the first early return, so a failed check does not leave the characters of an
    // earlier one on show.
    EditResult->clear();
    const auto line = wholeNumber(edLine);
    const auto start = wholeNumber(EditStPos);
    const auto end = wholeNumber(EditEndPos);
    // Stops at the first text that is not a number. Past this loop all three values are present,
    // which the plain dereferences further down rely on.
    for (const auto& [value, edit, name] : {std::tuple{line, edLine, "line"}, std::tuple{start, EditStPos, "start position"},
                                            std::tuple{end, EditEndPos, "end position"}}) {
        if (!value) {
            ui::showError(QStringLiteral("The %1 \"%2\" is not a whole number.").arg(QLatin1String(name), edit->text()));
            return;
        }
    }
    QFile file(EditFILENAME->text());
    if (!file.open(QIODevice::ReadOnly)) {
        ui::showError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(EditFILENAME->text(), file.errorString()));
        return;
    }
    // Lines are read as their bytes, the line end taken off, up to the chosen one or the file's end.
    QByteArray last;
    // Tells a line that was reached from a file that ended first. In the second case, as with a
    // line number below 1, the last line read stays in the buffer: no characters are shown, and
    // the length is that of the file's last line.
    bool found = false;
    for (int number = 1; !file.atEnd(); ++number) {
        last = file.readLine();
        // The "\n" has to go first, because only then does the "\r" of a "\r\n" stand at the end.
        // Lines with either ending thus give the same length.
        if (last.endsWith('\n'))
            last.chop(1);
        if (last.endsWith('\r'))
            last.chop(1);
        if (number == *line) {
            found = true;
            break;
        }
    }
    // A failed read returns an empty array, just as an empty last line can, so the file's error
    // state has to be asked.
    if (file.error() != QFileDevice::NoError) {
        ui::showError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(EditFILENAME->text(), file.errorString()));
        return;
    }
    if (found) {
        // The range is fitted to the line: in a line of 10 bytes, 8 to 20 becomes 8 to 10, and
        // mid(7, 3) takes the last three. A start beyond the line leaves the end below it, and the
        // result stays empty.
        const qsizetype from = std::max(*start, 1);
        const qsizetype to = std::min<qsizetype>(*end, last.size());
        if (to >= from)
            EditResult->setText(QString::fromLatin1(last.mid(from - 1, to - from + 1)));
    }
    lblLEN->setText(QStringLiteral("Record Length : %1").arg(last.size()));
}

void RunIrasFileChecker()
{
    auto form = std::make_unique<TFormCheckIRAS>();
    // The constructor does not set the global, so it is set here. It is cleared by the destructor
    // when the pointer goes out of scope after the dialog has closed.
    FormCheckIRAS = form.get();
    ui::execDialog(*form);
}
