/*
 * Carries out the ui service with real Qt dialogs. A question's choices are translated into Qt's
 * button codes, the box runs modally, and the result is turned back into an Answer. Calls that
 * show a dialog block until it closes. Nothing is kept between calls, but a QApplication must
 * exist before a dialog is built.
 */
#include "QtUi.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace ui {

namespace {
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QString captionOr(const QString& caption)
{
    // A box without a caption of its own is titled with the program's display name.
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}
} // namespace

void QtService::message(const QString& text, Icon icon, const QString& caption)
{
    QMessageBox box(toQt(icon), captionOr(caption), text, QMessageBox::Ok);
    box.exec();
}

Answer QtService::question(const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon,
                           const QString& caption)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesCancel: set = QMessageBox::Yes | QMessageBox::Cancel; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(toQt(icon), captionOr(caption), text, set);
    // An answer that is not among the buttons, such as Yes with OkCancel, matches none, and Qt
    // then picks the default itself.
    box.setDefaultButton(toQt(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Cancel has no case of its own: with YesNoCancel it drops through here and returns
    // Answer::Cancel below.
    default: break;
    }
    // Closing the box without a button is the safe answer of its kind.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

int QtService::execDialog(QDialog& dialog) { return dialog.exec(); }

QString QtService::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, dir, filter);
}

QString QtService::saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    // Qt itself asks before an existing file is chosen.
    return QFileDialog::getSaveFileName(nullptr, caption, dir, filter);
}

QString QtService::folder(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(nullptr, caption, dir);
}

bool QtService::choosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

// The path is made a file URL first: parsed as a plain URL, a "#" in a file name would start a
// fragment.
bool QtService::openDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool QtService::openWebPage(const QUrl& address) { return QDesktopServices::openUrl(address); }

void QtService::quit(int exitCode)
{
    // Only tells the event loop to return: the code after this call still runs.
    QApplication::exit(exitCode);
}

} // namespace ui
