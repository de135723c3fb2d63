#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace webbrowser {

// The request header of every form post, as the engine takes it.
inline const QString FormPostHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");

// How BuildPostData reports a failure: a box (prompt, style, title). The launcher shows its box
// directly; the browser passes its MsgBox, which also logs it.
using PostDataReporter = std::function<void(const QString &prompt, int style, const QString &title)>;

// Turns a form data text into the bytes of a post body: one byte per character, a blank becomes
// "+", every other character its one-byte code (ASCII; anything else fails at step 110). An empty
// text leaves bytes as it was. Texts of at most 32767 characters convert; a failure is reported as
// "Err - <n> at Line <step>" CR LF <description>, titled "Error in BuildPostData()", and bytes keeps
// what the failing step left (see the .cpp).
void BuildPostData(QByteArray &bytes, const QString &strPostData, const PostDataReporter &report = {});

// One form value as application/x-www-form-urlencoded: UTF-8, a blank as "+", every byte other than
// letters, digits and "*-._" as %XX.
QString FormUrlEncode(const QString &value);

} // namespace webbrowser
