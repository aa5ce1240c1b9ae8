#pragma once
// A click on the visible run window's Cancel as the officer gives it, for the command tests of the
// file runs.
#include "submission/ui/RunProgressWindow.h"
#include "support/CloseThroughWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace apptest {

// While it lives: once the visible run window's label shows `loopText`, presses Esc and then clicks
// its Cancel button, each through the run window's own window. Tells whether it clicked and whether
// the window was still there after the Esc.
class CancelThroughWindow {
public:
    explicit CancelThroughWindow(QString loopText) : loopText_(std::move(loopText))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    bool clicked = false;
    bool keptByEsc = false;

private:
    void Poll()
    {
        if (clicked)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* run = qobject_cast<RunProgressWindow*>(w);
            if (!run || !run->isVisible() || !run->Label1->text().startsWith(loopText_) || !run->windowHandle())
                continue;
            clicked = true;
            // Esc is no way out of a run: only Cancel stops it.
            testing_support::PressEscThroughWindow(*run);
            keptByEsc = run->isVisible();
            testing_support::ClickThroughWindow(*run, *run->Button1);
            return;
        }
    }

    QString loopText_;
    QTimer timer_;
};

} // namespace apptest
