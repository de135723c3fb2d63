#pragma once

#include "common/platform/windows/WindowTypes.h"
#include <QString>

namespace statusmsg {

// A text on one line: "\" and control characters escaped (\\ \n \r \t \xHH), a lone surrogate as
// \uXXXX; everything else as it is.
QString EscapeText(const QString &text);

// One line per message received, e.g.
//   registered message=0xFF5A name=MSG_TESTMESSAGE code=400 lparam=0
//   copydata code=400 kind=100 bytes=8 text=Woot
QString DescribeMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

} // namespace statusmsg
