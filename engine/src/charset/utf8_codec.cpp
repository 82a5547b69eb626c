/*
 * The character-set library's UTF-8 reader and writer. The reader is incremental: a sequence
 * split across calls waits in the caller's state word. Forms of up to 6 bytes (values up to
 * 0x7FFFFFFF) are accepted; overlongs, surrogates, U+FFFE and U+FFFF are errors.
 */
#include "charset/charset_description.h"

namespace {

/* State word: bits 29-31 the sequence length, 26-28 the bytes seen, 0-25 the value so far. */
constexpr int LENGTH_SHIFT = 29;
constexpr int SEEN_SHIFT = 26;
constexpr uint32_t VALUE_MASK = (1u << SEEN_SHIFT) - 1;

uint32_t pack(uint32_t length, uint32_t seen, uint32_t value)
{
    return (length << LENGTH_SHIFT) | (seen << SEEN_SHIFT) | value;
}

/* The smallest value a form of `length` bytes may carry; anything lower is overlong. */
uint32_t smallest_for_length(uint32_t length)
{
    static const uint32_t smallest[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    return smallest[length];
}

bool is_valid_scalar(uint32_t value)
{
    return !(value >= 0xD800 && value <= 0xDFFF) && value != 0xFFFE && value != 0xFFFF;
}

/* Lead bytes C0-FD: the sequence length and the number of value bits the lead carries. */
void start_sequence(uint8_t byte, charset_state *state)
{
    uint32_t length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF8 ? 4 : byte < 0xFC ? 5 : 6;
    uint32_t value = byte & ((1u << (7 - length)) - 1);
    state->s0 = pack(length, 1, value);
}

} // namespace

void read_utf8(const charset_spec *, uint8_t byte, charset_state *state, charset_emit_fn emit,
               void *ctx)
{
    bool pending = state->s0 != 0;

    if (byte < 0x80 || byte >= 0xFE) {
        if (pending) {
            state->s0 = 0;
            emit(ctx, CHARSET_ERROR);
        }
        emit(ctx, byte < 0x80 ? byte : CHARSET_ERROR);
        return;
    }
    if (byte >= 0xC0) {
        if (pending)
            emit(ctx, CHARSET_ERROR);
        start_sequence(byte, state);
        return;
    }
    if (!pending) {  /* a continuation byte with nothing to continue */
        emit(ctx, CHARSET_ERROR);
        return;
    }

    uint32_t length = state->s0 >> LENGTH_SHIFT;
    uint32_t seen = ((state->s0 >> SEEN_SHIFT) & 7) + 1;
    uint32_t value = ((state->s0 & VALUE_MASK) << 6) | (byte & 0x3F);
    if (seen < length) {
        state->s0 = pack(length, seen, value);
        return;
    }
    state->s0 = 0;
    bool valid = value >= smallest_for_length(length) && is_valid_scalar(value);
    emit(ctx, valid ? value : CHARSET_ERROR);
}

void write_utf8(const charset_spec *, uint32_t cp, charset_state *, charset_emit_fn emit,
                void *ctx)
{
    if (!is_valid_scalar(cp) || cp > 0x7FFFFFFF) {
        emit(ctx, CHARSET_ERROR);
        return;
    }
    if (cp < 0x80) {
        emit(ctx, cp);
        return;
    }
    int length = 2;
    while (length < 6 && cp >= smallest_for_length(length + 1))
        length++;
    /* The lead byte: `length` one-bits, a zero, then the top bits of the value. */
    uint32_t lead_marker = (0xFF00u >> length) & 0xFF;
    emit(ctx, lead_marker | (cp >> (6 * (length - 1))));
    for (int i = length - 2; i >= 0; i--)
        emit(ctx, 0x80 | ((cp >> (6 * i)) & 0x3F));
}
