#pragma once
// What Return and Enter press in the program's windows. Qt makes a dialog's first push button its
// default when the dialog marks none, and then Return in any edit box presses that button, whatever
// it does. Under this rule Return presses a window's default button only where the window marks one
// (QPushButton::setDefault), also in a window that is no dialog, whatever had the focus before (Qt
// drops a plain window's mark once a click on the button and a move away have taken its focus); a
// focused push button takes Return itself, as it takes Space; everywhere else Return in an edit box
// presses nothing. Qt's own dialogs (message boxes, file and printer choices) keep their usual
// keyboard.

namespace ui {

// Installs the rule on the application, for every window made from then on. The program installs it
// at its start and the windows' tests in their main; installing it again changes nothing.
void installDefaultButtonRule();

} // namespace ui
