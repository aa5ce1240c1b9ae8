#pragma once
// A ui service for tests of logic: records every text shown, answers questions and file, folder and
// printer choices from queues, and fails the test on a question nobody expected or on any modal
// dialog (logic raises none). No Widgets: the windows' tests script dialogs with ScriptedUi.
#include "platform/ui/Ui.h"

#include <QStringList>
#include <QUrl>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace testing_support {

class RecordingUi : public ui::Service {
public:
    struct Shown {
        QString text;
        ui::Icon icon;
        QString caption;
        bool isQuestion;
    };

    // Queue the answer to the next question; `expectedText`, when given, must be contained in it.
    void answer(ui::Answer a, const QString& expectedText = {});
    void onOpenFile(const QString& path);
    void onSaveFile(const QString& path);
    void onFolder(const QString& path);
    void onPrinter(bool accept);

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    QStringList messages() const;   // message boxes only
    QStringList questions() const;  // questions only
    bool sawText(const QString& part) const;
    void clear() { shown_.clear(); }

    QStringList openedDocuments;
    // The web addresses handed to the desktop, whole (scheme, host, path and query).
    QStringList openedWebPages;
    // What the desktop answers when handed a web address.
    bool desktopOpensWebPages = true;
    int quitCode = -1;  // -1 while the program was not ended

    // Pending answers that were never asked for; tests check this is empty.
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }

    void message(const QString& text, ui::Icon icon, const QString& caption) override;
    ui::Answer question(const QString& text, ui::Buttons buttons, ui::Answer defaultAnswer, ui::Icon icon,
                        const QString& caption) override;
    int execDialog(QDialog& dialog) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString folder(const QString& caption, const QString& dir) override;
    bool choosePrinter(QPrinter& printer) override;
    bool openDocument(const QString& path) override;
    bool openWebPage(const QUrl& address) override;
    void quit(int exitCode) override;

private:
    struct QueuedAnswer {
        ui::Answer answer;
        QString expected;
    };
    std::vector<Shown> shown_;
    std::deque<QueuedAnswer> answers_;
    std::deque<QString> openFiles_, saveFiles_, folders_;
    std::deque<bool> printers_;
};

// Installs a `Recorder` for the lifetime of the guard and restores the previous service afterwards;
// answers queued and never asked for fail the test.
template <class Recorder>
class UiGuard {
public:
    UiGuard()
    {
        auto recorder = std::make_unique<Recorder>();
        ui_ = recorder.get();
        previous_ = ui::install(std::move(recorder));
    }
    ~UiGuard()
    {
        EXPECT_EQ(ui_->pendingAnswers(), 0) << "queued answers were never asked for";
        ui::install(std::move(previous_));
    }
    UiGuard(const UiGuard&) = delete;
    UiGuard& operator=(const UiGuard&) = delete;
    Recorder& operator*() { return *ui_; }
    Recorder* operator->() { return ui_; }
    Recorder& get() { return *ui_; }

private:
    Recorder* ui_;
    std::unique_ptr<ui::Service> previous_;
};

using RecordingUiGuard = UiGuard<RecordingUi>;

} // namespace testing_support
