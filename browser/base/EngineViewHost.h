#pragma once

class QWidget;

namespace browser {

// Makes a window that will hold the engine's page views take, from its first show on, the kind of
// native window those views draw into (composed through OpenGL). Left to itself, the window is made
// for plain widgets when it is shown, and the toolkit destroys and makes it anew when the first
// page view joins: the window flashes, forgets its maximised or minimised state, and comes back at
// its normal size. Call before the window is shown.
void PrepareForEngineViews(QWidget *window);

} // namespace browser
