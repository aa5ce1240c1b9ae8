/*
 * Supplies the behaviour of a run that has no window: the base class defaults reduce notices and
 * batches to the basic calls a subclass must provide, and the console version prints progress at
 * once but holds messages back until ShowMessages.
 */
#include "RunFeedback.h"

#include <cstdio>

namespace {
void PrintLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
}  // namespace

bool RunFeedback::StepProgressBy(int count)
{
    // Stops at the first refusal, leaving the remaining steps untaken; a count of 0 or less is
    // true without a step.
    for (int i = 0; i < count; ++i)
        if (!StepProgress())
            return false;
    return true;
}

void RunFeedback::AddMessages(const QStringList& lines)
{
    for (const QString& line : lines)
        AddMessage(line);
}

void RunFeedback::ShowNotice(Notice, const QString& text)
{
    // The virtual call puts the text into whatever list the subclass keeps; the kind is dropped.
    AddMessage(text);
}

bool RunFeedback::AskYesNo(const QString&)
{
    return false;
}

void RunFeedback::RunWaiting(const std::function<void()>& work)
{
    work();
}

void RunFeedback::Pause(int) {}

void ConsoleRunFeedback::BeginProgress(int, const QString& text)
{
    if (!text.isEmpty()) PrintLine(text);
}

void ConsoleRunFeedback::SetProgressText(const QString& text)
{
    if (!text.isEmpty()) PrintLine(text);
}

bool ConsoleRunFeedback::StepProgress()
{
    return true;
}

void ConsoleRunFeedback::EndProgress() {}

void ConsoleRunFeedback::ClearMessages()
{
    lines_.clear();
}

void ConsoleRunFeedback::AddMessage(const QString& line)
{
    lines_ << line;
}

void ConsoleRunFeedback::ShowMessages(const QString& title)
{
    // An empty list prints nothing, not even the title. Showing does not clear the lines, so a
    // second call prints them again.
    if (lines_.isEmpty()) return;
    if (!title.isEmpty()) PrintLine(title);
    for (const QString& line : lines_) PrintLine(line);
}

QStringList ConsoleRunFeedback::Messages() const
{
    return lines_;
}
