/*
 * The wildcard matcher. The wildcard is split at its stars into fragments; each fragment
 * consumes exactly one target byte per element, which lets the last fragment be tried again
 * so that it ends exactly at the end of the target.
 */
#include "base/wildcard.h"

#include <cstring>

namespace
{

struct Cursor {
    const unsigned char *p, *end;
};

/* Whether target byte c belongs to the class at *fragment (just past its '['); moves the
 * fragment past the closing ']'. Negative on a malformed class. */
int match_class(const char **fragment, unsigned char c)
{
    const char *f = *fragment;
    const bool invert = *f == '^';
    if (invert)
        f++;
    bool member = false;
    while (*f != ']') {
        if (*f == '\\')
            f++;
        if (!*f)
            return -WC_UNCLOSEDCLASS;
        unsigned char lower = static_cast<unsigned char>(*f++);
        unsigned char upper = lower;
        if (*f == '-') {
            f++;
            if (*f == ']')
                return -WC_INVALIDRANGE;
            if (*f == '\\')
                f++;
            if (!*f)
                return -WC_UNCLOSEDCLASS;
            upper = static_cast<unsigned char>(*f++);
            if (lower > upper) {
                const unsigned char swap = lower;
                lower = upper;
                upper = swap;
            }
        }
        if (c >= lower && c <= upper)
            member = true;
    }
    *fragment = f + 1;
    return member != invert;
}

/* Matches the fragment at *fragment (up to the next '*' or the end) at the start of *target;
 * on a match both are moved past what was matched. */
int match_fragment(const char **fragment, Cursor *target)
{
    const char *f = *fragment;
    const unsigned char *t = target->p;
    while (*f && *f != '*') {
        if (t == target->end)
            return 0;
        if (*f == '?') {
            f++;
        } else if (*f == '[') {
            f++;
            const int ret = match_class(&f, *t);
            if (ret <= 0)
                return ret;
        } else {
            if (*f == '\\' && !*++f)
                return -WC_TRAILINGBACKSLASH;
            if (static_cast<unsigned char>(*f) != *t)
                return 0;
            f++;
        }
        t++;
    }
    *fragment = f;
    target->p = t;
    return 1;
}

}  // namespace

int wc_match_pl(const char *wildcard, ptrlen target_pl)
{
    const auto *start = static_cast<const unsigned char *>(target_pl.ptr);
    Cursor target = {start, start + target_pl.len};

    if (*wildcard != '*') {
        const int ret = match_fragment(&wildcard, &target);
        if (ret <= 0)
            return ret;
    }

    while (*wildcard) {
        while (*wildcard == '*')
            wildcard++;
        if (!*wildcard)
            return 1;  // a trailing star takes whatever is left

        const char *fragment_start = wildcard;
        Cursor attempt;
        for (;;) {
            wildcard = fragment_start;
            attempt = target;
            const int ret = match_fragment(&wildcard, &attempt);
            if (ret < 0)
                return ret;
            if (ret > 0)
                break;
            if (target.p == target.end)
                return 0;
            target.p++;
        }

        // The last fragment must end at the end of the target: retry it right there.
        if (!*wildcard && attempt.p != attempt.end) {
            wildcard = fragment_start;
            attempt.p = attempt.end - (attempt.p - target.p);
            return match_fragment(&wildcard, &attempt);
        }
        target = attempt;
    }
    return target.p == target.end ? 1 : 0;
}

int wc_match(const char *wildcard, const char *target)
{
    return wc_match_pl(wildcard, ptrlen_from_asciz(target));
}

bool wc_unescape(char *out, const char *wildcard)
{
    for (; *wildcard; wildcard++) {
        if (*wildcard == '\\') {
            if (!*++wildcard)
                break;  // a lone trailing backslash is dropped
        } else if (strchr("*?[]", *wildcard)) {
            return false;
        }
        if (out)
            *out++ = *wildcard;
    }
    if (out)
        *out = '\0';
    return true;
}

const char *wc_error(int value)
{
    switch (value < 0 ? -static_cast<long>(value) : value) {
    case WC_TRAILINGBACKSLASH:
        return "'\\' occurred at end of string (expected another character)";
    case WC_UNCLOSEDCLASS:
        return "expected ']' to close character class";
    case WC_INVALIDRANGE:
        return "character range was not terminated (']' just after '-')";
    default:
        return "INTERNAL ERROR: unrecognised wildcard error number";
    }
}
