/*
 * The back-pressure checks' three python3 children: the delayed reader that reports how many
 * bytes it read and the last one, the bracketed reader that reports the first 6 and last 7
 * bytes in hex, and the reply fixture that sends 14000 ENQ and never reads.
 */
#pragma once

#include <string_view>

namespace app::verification {

// Raw; "CANCEL_READY"; a second unread; then at most 8192 bytes, up to a 3 or 3 s of silence;
// "CANCEL_RESULT:<count>:<last byte or -1>" CR LF.
inline constexpr std::string_view inputCancellationScript =
    "import os,tty,time,select;tty.setraw(0);os.write(1,b'CANCEL_READY');time.sleep(1);data=bytearray();\n"
    "while len(data)<8192:\n"
    " if not select.select([0],[],[],3)[0]:break\n"
    " data.extend(os.read(0,8192-len(data)))\n"
    " if 3 in data:break\n"
    "os.write(1,b'CANCEL_RESULT:'+str(len(data)).encode()+b':'+str(data[-1] if data else "
    "-1).encode()+b'\\r\\n')";

// Raw; "BRACKET_READY"; a second unread; then everything up to a 3 or 3 s of silence;
// "BRACKET_RESULT:<first 6 bytes>:<last 7 bytes>" in lower-case hex, CR LF.
inline constexpr std::string_view bracketedCancellationScript =
    "import os,tty,time,select;tty.setraw(0);os.write(1,b'BRACKET_READY');time.sleep(1);data=bytearray();\n"
    "while 3 not in data:\n"
    " if not select.select([0],[],[],3)[0]:break\n"
    " data.extend(os.read(0,65536))\n"
    "os.write(1,b'BRACKET_RESULT:'+data[:6].hex().encode()+b':'+data[-7:].hex().encode()+b'\\r\\n')";

// Raw; 14000 ENQ at once, then 30 s without reading.
inline constexpr std::string_view replyCapacityScript =
    "import os,tty,time;tty.setraw(0);os.write(1,b'\\x05'*14000);time.sleep(30)";

// What the bracketed reader reports when Control-C closed a paste it saw opened.
inline constexpr std::string_view closedBracketReport = "BRACKET_RESULT:1b5b3230307e:1b5b3230317e03";

} // namespace app::verification
