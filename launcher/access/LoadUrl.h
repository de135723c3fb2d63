#pragma once

#include <QString>

namespace launcher::basExplorer {

// What became of an address handed to the default web browser.
enum class BrowserStart {
    Started, // the browser program, or the desktop's handler for addresses, took it
    NoBrowserCommand, // the registry's command holds no program path in double quotes
    NotStarted, // a command was found, but nothing could be started with the address
};

// The lookup behind LoadUrl: the program named in double quotes at the start of the registry's
// command for HTML files gets the address as its one argument (the address is never split, and the
// command's switches are not passed); a named program that does not exist leaves the address to the
// desktop's handler for addresses. Shows no box of its own (QueryValue reports its own failures).
BrowserStart OpenInDefaultBrowser(const QString &address);

// Opens an address in the desktop's default web browser (OpenInDefaultBrowser); failures, including
// nothing started, show "Error in LoadUrl()".
void LoadUrl(const QString &address);

} // namespace launcher::basExplorer
