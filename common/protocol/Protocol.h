#pragma once

#include <QString>
#include <cstdint>

// What crosses between the launcher and the game browser: the titles of the two status windows,
// the registered message and its codes, the copy-data codes and texts, and the failure texts.
namespace protocol {

// Each program's hidden status window, found by the other by this exact title.
inline const QString LauncherStatusTitle = QStringLiteral("Launcher Status Bar");
inline const QString BrowserStatusTitle = QStringLiteral("Tarvel Status Bar");

// The registered message; wParam carries the code, lParam is 0 from every sender.
inline const QString TestMessageName = QStringLiteral("MSG_TESTMESSAGE");

// The copy-data record's first field. Receivers do not check it.
constexpr std::int32_t CopyDataKind = 100;

// Copy-data codes, sent by the launcher to the browser (wParam), with their texts.
namespace CopyDataCode {
constexpr int Restore = 5; // "Restore": show the frame, open the home page if no page is open
constexpr int Exit = 9; // "Exit": close every window and end
constexpr int CaptionAndIcon = 10; // caption ";" icon path
constexpr int OpenPage = 12; // address ";" form data: open the page as a form post
constexpr int ToggleToolbar = 400; // "Woot": flip the toolbar, answer 400 (hidden) or 401 (shown)
} // namespace CopyDataCode

inline const QString RestoreText = QStringLiteral("Restore");
inline const QString ExitText = QStringLiteral("Exit");
inline const QString ToggleToolbarText = QStringLiteral("Woot");

// Codes of the registered message (wParam).
namespace MessageCode {
constexpr int Acknowledge = 11; // browser to launcher; the launcher ignores it
constexpr int Heartbeat = 55; // both ways; the launcher answers 55, the browser 11
constexpr int Echo = 100; // to the browser: logged and answered with 100
constexpr int Close = 200; // to the browser: its status window closes, no answer
constexpr int ToolbarHidden = 400; // browser to launcher: check "Skinny Mode"
constexpr int ToolbarShown = 401; // browser to launcher: uncheck "Skinny Mode"
} // namespace MessageCode

// A browser that the launcher starts ahead of a login finds the launcher's process number in this
// environment variable: such a browser ends with that launcher unless a login has used it. Only
// that start sets it; the browser takes it out of its environment at once.
inline constexpr char LauncherProcessVariable[] = "TARVEL_LAUNCHER_PID";

// A sender whose peer's status window is missing says so with this text.
inline const QString TargetMissingText = QStringLiteral(
    "The target windows could not be found. Make sure you have the client window running and try again.");
// ... titled so in the launcher's SendBrowser,
inline const QString SendFailureTitle = QStringLiteral("Send message failure...");
// ... in the browser's answer on the registered channel,
inline const QString ResponseFailureTitle = QStringLiteral("Response message failure...");
// ... and in the browser's copy-data answer.
inline const QString StringResponseFailureTitle = QStringLiteral("String Response message failure...");

} // namespace protocol
