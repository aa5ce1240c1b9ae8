#pragma once
// What the mouse wheel does over a box that holds a value (a choice box, a number box). Qt's boxes step
// their value under the wheel wherever the pointer rests, and first take the focus from it, so an
// officer scrolling a page past a box changed what it held and saved it unseen. Under this rule a box
// takes the wheel only once the officer has clicked or tabbed into it (a box a window puts the focus in
// as it opens is not chosen); over any other box the wheel goes to the page under it, which scrolls (or
// stays, where it cannot).

namespace ui {

// Installs the rule on the application, for every box made from then on. The program installs it at
// its start and the windows' tests in their main; installing it again changes nothing.
void installWheelRule();

} // namespace ui
