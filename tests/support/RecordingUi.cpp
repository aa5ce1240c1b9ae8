/*
 * Stands in for the user: texts go into one chronological list, and each choice is taken from the
 * front of the queue for its kind. A choice with nothing queued fails the test but still returns a
 * harmless value, such as the default answer or an empty path, so the code under test runs on.
 * Documents, web addresses and the exit code are only noted; nothing is opened or ended.
 */
#include "RecordingUi.h"

namespace testing_support {

// Answers are used in the order queued, whatever their expected text; an empty one matches any
// question.
void RecordingUi::answer(ui::Answer a, const QString& expectedText) { answers_.push_back({a, expectedText}); }
void RecordingUi::onOpenFile(const QString& path) { openFiles_.push_back(path); }
void RecordingUi::onSaveFile(const QString& path) { saveFiles_.push_back(path); }
void RecordingUi::onFolder(const QString& path) { folders_.push_back(path); }
void RecordingUi::onPrinter(bool accept) { printers_.push_back(accept); }

QStringList RecordingUi::texts() const
{
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

QStringList RecordingUi::messages() const
{
    QStringList out;
    for (const auto& s : shown_)
        if (!s.isQuestion)
            out << s.text;
    return out;
}

QStringList RecordingUi::questions() const
{
    QStringList out;
    for (const auto& s : shown_)
        if (s.isQuestion)
            out << s.text;
    return out;
}

bool RecordingUi::sawText(const QString& part) const
{
    for (const auto& s : shown_)
        if (s.text.contains(part))
            return true;
    return false;
}

void RecordingUi::message(const QString& text, ui::Icon icon, const QString& caption)
{
    shown_.push_back({text, icon, caption, false});
}

ui::Answer RecordingUi::question(const QString& text, ui::Buttons, ui::Answer defaultAnswer, ui::Icon icon,
                                const QString& caption)
{
    // Recorded before the queue is looked at, so an unexpected question also shows up in texts()
    // and questions().
    shown_.push_back({text, icon, caption, true});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return defaultAnswer;
    }
    auto next = answers_.front();
    answers_.pop_front();
    // The answer is already used up here and is returned even on a mismatch. If Yes was queued for
    // "Delete" and the question is "Overwrite?", the test fails, yet the caller still gets Yes and
    // later questions take the answers after it.
    if (!next.expected.isEmpty()) {
        EXPECT_TRUE(text.contains(next.expected))
            << "question \"" << text.toStdString() << "\" was answered with the answer meant for \""
            << next.expected.toStdString() << "\"";
    }
    return next.answer;
}

int RecordingUi::execDialog(QDialog&)
{
    ADD_FAILURE() << "unexpected modal dialog from logic";
    return 0;  // rejected
}

namespace {
// Shared by the three path choosers; `what` and the caption only word the failure. A test can
// queue an empty path to get the same empty result without a failure.
QString take(std::deque<QString>& queue, const char* what, const QString& caption)
{
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what << " choice: " << caption.toStdString();
        return {};
    }
    QString v = queue.front();
    queue.pop_front();
    return v;
}
} // namespace

QString RecordingUi::openFileName(const QString& caption, const QString&, const QString&)
{
    return take(openFiles_, "open-file", caption);
}
QString RecordingUi::saveFileName(const QString& caption, const QString&, const QString&)
{
    return take(saveFiles_, "save-file", caption);
}
QString RecordingUi::folder(const QString& caption, const QString&) { return take(folders_, "folder", caption); }

// The printer object is left untouched; only accept or refuse is scripted.
bool RecordingUi::choosePrinter(QPrinter&)
{
    if (printers_.empty()) {
        ADD_FAILURE() << "unexpected printer choice";
        return false;
    }
    bool v = printers_.front();
    printers_.pop_front();
    return v;
}

bool RecordingUi::openDocument(const QString& path)
{
    openedDocuments << path;
    return true;
}

bool RecordingUi::openWebPage(const QUrl& address)
{
    // Fully encoded, so tests compare against the percent-encoded form, with a space as %20.
    openedWebPages << address.toString(QUrl::FullyEncoded);
    return desktopOpensWebPages;
}

// Only stores the code, so execution continues after the call, and a second call overwrites the
// first.
void RecordingUi::quit(int exitCode) { quitCode = exitCode; }

} // namespace testing_support
