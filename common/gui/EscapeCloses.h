#pragma once

class QWidget;

namespace gui {

// Escape anywhere in the window closes it as its close box does, as desktop users expect of a
// dialog or a tool window.
void CloseOnEscape(QWidget *window);

} // namespace gui
