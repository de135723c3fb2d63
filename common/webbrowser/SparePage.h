#pragma once

namespace webbrowser {

class WebBrowserPage;

// An engine page made ahead, before any control asks for one: with no view (nothing reaches the
// screen), it starts its renderer process with an empty document (no address, nothing in its
// history) and has it lay out some text once. The next control made takes it instead of making its own page, so that
// its first page loads without waiting for a renderer process to start.
void PrepareSparePage();

// The page made ahead, once: the caller owns it from now on. Null when none is ready.
WebBrowserPage *TakeSparePage();

} // namespace webbrowser
