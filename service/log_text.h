// LogText: request texts made safe for a line-per-request log, so no request can forge or
// split a line of it or send escape codes to the terminal that shows it.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::service {

// text with every byte that is not printable ASCII (controls 0x00 to 0x1F and 0x7F, and
// every byte from 0x80, so UTF-8 too), the space and the backslash written as \xHH with two
// lower-case hex digits. The space is escaped so a path cannot pose as the next field of the
// line, the backslash so a path written "\x0a" cannot pose as an escaped newline. The empty
// text gives "-", so a field is never missing from the line.
std::string LogText(std::string_view text);

}  // namespace kestrel::service
