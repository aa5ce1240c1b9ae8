#pragma once
// A ui service for tests: records every text shown, answers questions from a queue, and fails the
// test on a question nobody expected.
#include "platform/ui/Ui.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QDialog;

namespace testing_support {

class ScriptedUi : public ui::Service {
public:
    struct Shown {
        QString text;
        ui::Icon icon;
        QString caption;
        bool isQuestion;
    };

    // Queue the answer to the next question; `expectedText`, when given, must be contained in it.
    void answer(ui::Answer a, const QString& expectedText = {});
    // Queue what the next modal dialog does: the handler gets the dialog and returns its result code.
    void onDialog(std::function<int(QDialog&)> handler);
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
    std::vector<QString> dialogTitles;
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
    void quit(int exitCode) override;

private:
    struct QueuedAnswer {
        ui::Answer answer;
        QString expected;
    };
    std::vector<Shown> shown_;
    std::deque<QueuedAnswer> answers_;
    std::deque<std::function<int(QDialog&)>> dialogs_;
    std::deque<QString> openFiles_, saveFiles_, folders_;
    std::deque<bool> printers_;
};

// Installs a ScriptedUi for the lifetime of the guard and restores the previous service afterwards.
class ScriptedUiGuard {
public:
    ScriptedUiGuard();
    ~ScriptedUiGuard();
    ScriptedUi& operator*() { return *ui_; }
    ScriptedUi* operator->() { return ui_; }
    ScriptedUi& get() { return *ui_; }

private:
    ScriptedUi* ui_;
    std::unique_ptr<ui::Service> previous_;
};

} // namespace testing_support
