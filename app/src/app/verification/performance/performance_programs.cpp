/*
 * The performance run's program texts and the texts it looks for (performance_programs.h).
 */
#include "app/verification/performance/performance_programs.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdio>

namespace app::verification {

namespace {

// The row's six characters in three coloured pairs, each followed by a letter with a combining
// mark; the suffix and the padding to 126 bytes come after, then CR LF.
constexpr const char *outputTemplate = R"(import os, sys, time, tty
ROW, ROWS, CJK, START, TOTAL, FLOOD = %d, %d, %d, %d, %lld, %d
if os.isatty(0):
    tty.setraw(0)
def row(chars, suffix):
    text = ("\x1b[1;31m" + chars[0:2] + " e\u0301 \x1b[0;4;36;44m" + chars[2:4] + " q\u0308 "
            "\x1b[0;38;2;255;170;64m" + chars[4:6] + " a\u0304 \x1b[0m").encode() + suffix
    return text.ljust(ROW - 2, b".") + b"\r\n"
def varied_chunk(first):
    return b"".join(row("".join(chr(START + (6 * r + j) %% CJK) for j in range(6)), b"%%08x" %% r)
                    for r in range(first, first + ROWS))
varied = sys.argv[2] == "large-mixed-varied"
if varied:
    chunk = varied_chunk(0)
elif sys.argv[2] == "large-mixed":
    chunk = row("\u6f22\u5b57\u65e5\u672c\u4e2d\u6587", b"") * ROWS
else:
    chunk = (b"0123456789abcdef" * 4 + b"\r\n") * 64
start = time.monotonic()
remaining = TOTAL
while remaining:
    sent = TOTAL - remaining
    offset = sent %% len(chunk)
    if varied and sent and not offset:
        chunk = varied_chunk(sent // ROW)
    remaining -= os.write(1, chunk[offset:offset + remaining])
    if FLOOD:
        delay = start + FLOOD * (TOTAL - remaining) / TOTAL - time.monotonic()
        if delay > 0:
            time.sleep(delay)
os.write(1, b"\r\n" + sys.argv[1].encode("ascii") + b"\r\n")
)";

constexpr const char *echoText = R"(import os, tty
tty.setraw(0)
os.write(1, b"QUIET_READY")
while True:
    byte = os.read(0, 1)
    if not byte:
        break
    os.write(1, b"LATENCY:" + byte + b"\r\n")
)";

constexpr const char *pasteTemplate = R"(import hashlib, os, time, tty
N = %lld
tty.setraw(0)
os.write(1, b"PASTE_READY")
time.sleep(3)
data = bytearray()
while len(data) < N:
    part = os.read(0, min(65536, N - len(data)))
    if not part:
        break
    data += part
os.write(1, b"PASTE_RESULT:" + hashlib.sha256(data).hexdigest().encode() + b"\r\n")
)";

template <typename... Values>
std::string formatted(const char *format, Values... values)
{
    const int length = std::snprintf(nullptr, 0, format, values...);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Without colours and padding; `suffix` follows the last mark.
std::string shownRow(const QString &characters, const std::string &suffix)
{
    const QString text = characters.mid(0, 2) + QString(" e\u0301 ") + characters.mid(2, 2) +
                         QString(" q\u0308 ") + characters.mid(4, 2) + QString(" a\u0304");
    return text.toStdString() + suffix;
}

} // namespace

std::string outputProgram(long long total, int minimumSeconds)
{
    return formatted(outputTemplate, mixedRowBytes, mixedChunkRows, distinctCJKScalars, firstCJKScalar, total,
                     minimumSeconds);
}

std::string echoProgram() { return echoText; }

std::string pasteProgram(long long bytes) { return formatted(pasteTemplate, bytes); }

std::string floodMarker(int batch, int window) { return formatted("FLOOD_COMPLETE_%d_%d", batch, window); }

std::string variedRowText(long long row)
{
    QString characters;
    for (int j = 0; j < 6; ++j)
        characters += QChar(char16_t(firstCJKScalar + (6 * row + j) % distinctCJKScalars));
    return shownRow(characters, formatted(" %08llx", row));
}

std::string mixedRowText() { return shownRow(QString("\u6f22\u5b57\u65e5\u672c\u4e2d\u6587"), ""); }

std::string sha256Hex(const std::string &bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace app::verification
