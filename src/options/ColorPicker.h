#pragma once
// The colour picker of the line, background and grid colours (frmCD): seven swatches (black,
// white, yellow, red, silver, blue, green) on a white panel, OK and Cancel, shown modal under
// the caller's caption over the plot of the view in front while that view is open. The colour
// commands of the main window and the colour buttons of the Options dialog use it.
#include <string>

class QWidget;

namespace tq::options {

// Shows the picker with `caption`. Leaves its choice in ChosenColor: the colour text of the
// swatch clicked last (in this opening or, without a click, in an earlier one), or "" for
// nothing to change (Cancel, the close box, or OK before any swatch was ever clicked), and
// returns it. `main` is the main window, from whose corner the place is measured.
std::string PickColor(QWidget* main, const std::string& caption);

} // namespace tq::options
