/*
 * Base64 atoms and the streaming encoder and decoder over BinarySink; the stream and strbuf
 * forms wrap them with a stdio sink (sinks.h) or a new strbuf.
 */
#include "base/base64.h"

#include "base/sinks.h"

namespace
{

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabet_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

void base64_encode_atom(const unsigned char *data, int n, char *out)
{
    const unsigned word = static_cast<unsigned>(data[0]) << 16 |
                          (n > 1 ? static_cast<unsigned>(data[1]) << 8 : 0) | (n > 2 ? data[2] : 0);
    out[0] = kAlphabet[word >> 18];
    out[1] = kAlphabet[(word >> 12) & 0x3F];
    out[2] = n > 1 ? kAlphabet[(word >> 6) & 0x3F] : '=';
    out[3] = n > 2 ? kAlphabet[word & 0x3F] : '=';
}

int base64_decode_atom(const char *atom, unsigned char *out)
{
    int values[4];
    for (int i = 0; i < 4; i++) {
        values[i] = atom[i] == '=' ? -1 : alphabet_value(atom[i]);
        if (values[i] < 0 && atom[i] != '=')
            return 0;
    }
    if (values[0] < 0 || values[1] < 0 || (values[2] < 0 && values[3] >= 0))
        return 0;

    const int len = values[2] < 0 ? 1 : values[3] < 0 ? 2 : 3;
    unsigned word = 0;
    for (int i = 0; i < 4; i++)
        word = word << 6 | static_cast<unsigned>(values[i] < 0 ? 0 : values[i]);
    out[0] = static_cast<unsigned char>(word >> 16);
    out[1] = static_cast<unsigned char>(word >> 8);
    out[2] = static_cast<unsigned char>(word);
    return len;
}

void base64_encode_bs(BinarySink *bs, ptrlen data, int cpl)
{
    const auto *p = static_cast<const unsigned char *>(data.ptr);
    int linelen = 0;
    for (size_t pos = 0; pos < data.len; pos += 3) {
        const size_t left = data.len - pos;
        char atom[4];
        base64_encode_atom(p + pos, left < 3 ? static_cast<int>(left) : 3, atom);
        for (char c : atom) {
            if (cpl > 0 && linelen >= cpl) {
                BinarySink_put_byte(bs, '\n');
                linelen = 0;
            }
            BinarySink_put_byte(bs, static_cast<unsigned char>(c));
            linelen++;
        }
    }
    if (cpl > 0)
        BinarySink_put_byte(bs, '\n');
}

void base64_encode_fp(FILE *fp, ptrlen data, int cpl)
{
    write_to_stream(fp, base64_encode_bs, data, cpl);
}

strbuf *base64_encode_sb(ptrlen data, int cpl)
{
    return write_to_new_strbuf(base64_encode_bs, data, cpl);
}

void base64_decode_bs(BinarySink *bs, ptrlen data)
{
    const char *p = static_cast<const char *>(data.ptr);
    size_t pos = 0;
    while (pos < data.len) {
        char atom[4];
        for (char &slot : atom) {
            while (pos < data.len && (p[pos] == '\r' || p[pos] == '\n'))
                pos++;
            slot = pos < data.len ? p[pos++] : '=';
        }
        unsigned char bytes[3];
        const int n = base64_decode_atom(atom, bytes);
        BinarySink_put_data(bs, bytes, static_cast<size_t>(n));
    }
}

void base64_decode_fp(FILE *fp, ptrlen data) { write_to_stream(fp, base64_decode_bs, data); }

strbuf *base64_decode_sb(ptrlen data) { return write_to_new_strbuf(base64_decode_bs, data); }
