#pragma once

namespace browser {

// Gets the HTML engine ready before any page is asked for: the engine profile, and a page in a
// view that never reaches the screen, which makes the page's renderer process and the view's
// drawing context. For a browser started ahead of a login: the login's page then opens as quickly
// as in a browser that has shown pages before.
void WarmUpEngine();

} // namespace browser
