/*
 * Reader and writer of the single-byte code pages: a table lookup to decode, a binary search of
 * the encode index to encode. The page's data (sbcs.h) hangs off its charset_spec.
 */
#include "charset/charset_description.h"
#include "charset/sbcs.h"

void read_sbcs(const charset_spec *spec, uint8_t byte, charset_state *, charset_emit_fn emit,
               void *ctx)
{
    const auto *sd = static_cast<const sbcs_data *>(spec->data);
    emit(ctx, sd->decode[byte]);  /* undefined bytes hold CHARSET_ERROR already */
}

void write_sbcs(const charset_spec *spec, uint32_t cp, charset_state *, charset_emit_fn emit,
                void *ctx)
{
    const auto *sd = static_cast<const sbcs_data *>(spec->data);
    int lo = 0, hi = sd->nvalid;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        uint32_t here = sd->decode[sd->encode[mid]];
        if (here == cp) {
            emit(ctx, sd->encode[mid]);
            return;
        }
        if (here < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    emit(ctx, CHARSET_ERROR);
}
