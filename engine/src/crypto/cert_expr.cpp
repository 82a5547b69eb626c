/*
 * Lexer, recursive-descent parser and evaluator of host-CA match expressions, and the builder
 * of expressions from old-style wildcards. Host-name predicates are matched by wc_match
 * (base/wildcard); the first error found wins and is reported with its place in the text.
 */
#include "crypto/cert_expr.h"

#include <cstring>

#include "base/memory.h"
#include "base/strutils.h"
#include "base/strbuf.h"
#include "base/wildcard.h"

namespace {

constexpr unsigned kMaxPort = 65535;

/* ---------------------------------------------------------------- lexer */

enum class token_kind { lpar, rpar, and_op, or_op, not_op, atom, end, error };

struct token {
    token_kind kind;
    ptrlen text;
    const char *error;  // set for an error token
};

bool is_space(char c) { return (c >= 0x09 && c <= 0x0D) || c == ' '; }

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && strchr("*-./:?[]_", c));
}

/* The token at the start of *input, which moves past it. */
token lex(ptrlen *input)
{
    const char *p = static_cast<const char *>(input->ptr);
    const char *end = p + input->len;
    while (p < end && is_space(*p))
        p++;

    token tok{token_kind::end, make_ptrlen(p, 0), nullptr};
    if (p == end) {
        // end token: empty text at the end
    } else if (*p == '(' || *p == ')' || *p == '!') {
        tok.kind = *p == '(' ? token_kind::lpar : *p == ')' ? token_kind::rpar : token_kind::not_op;
        tok.text.len = 1;
    } else if ((*p == '&' || *p == '|') && end - p >= 2 && p[1] == *p) {
        tok.kind = *p == '&' ? token_kind::and_op : token_kind::or_op;
        tok.text.len = 2;
    } else if (*p == '&' || *p == '|') {
        tok = {token_kind::error, make_ptrlen(p, 1), "unrecognised boolean operator"};
    } else if (is_word_char(*p)) {
        const char *q = p;
        while (q < end && is_word_char(*q))
            q++;
        tok = {token_kind::atom, make_ptrlen(p, q - p), nullptr};
    } else {
        tok = {token_kind::error, make_ptrlen(p, 1), "unexpected character in expression"};
    }
    const char *next = static_cast<const char *>(tok.text.ptr) + tok.text.len;
    *input = make_ptrlen(next, end - next);
    return tok;
}

/* ---------------------------------------------------------------- tree */

enum class node_kind { and_node, or_node, not_node, host_wildcard, port_range };

struct exprnode {
    node_kind kind;
    ptrlen text;  // the source text, for error locations
    exprnode **children;  // and, or: two or more
    size_t nchildren, childcapacity;
    exprnode *operand;  // not
    char *wildcard;     // host_wildcard
    unsigned low, high;  // port_range
};

exprnode *exprnode_new(node_kind kind, ptrlen text)
{
    exprnode *node = snew(exprnode);
    memset(node, 0, sizeof(*node));
    node->kind = kind;
    node->text = text;
    return node;
}

void exprnode_free(exprnode *node)
{
    if (!node)
        return;
    for (size_t i = 0; i < node->nchildren; i++)
        exprnode_free(node->children[i]);
    sfree(node->children);
    exprnode_free(node->operand);
    sfree(node->wildcard);
    sfree(node);
}

void exprnode_add_child(exprnode *node, exprnode *child)
{
    sgrowarray(node->children, node->childcapacity, node->nchildren);
    node->children[node->nchildren++] = child;
}

/* The text from the start of `from` to the end of `to`. */
ptrlen span_text(ptrlen from, ptrlen to)
{
    const char *start = static_cast<const char *>(from.ptr);
    const char *end = static_cast<const char *>(to.ptr) + to.len;
    return make_ptrlen(start, end - start);
}

/* ---------------------------------------------------------------- parser */

struct expr_parser {
    ptrlen input;  // what is left to lex
    token tok;     // the current token
    char *error;   // the first error recorded, or null
    ptrlen error_loc;
};

void record_error(expr_parser *ep, const char *message, ptrlen location)
{
    if (ep->error)
        return;  // the first error wins
    ep->error = dupstr(message);
    ep->error_loc = location;
}

void advance(expr_parser *ep)
{
    ep->tok = lex(&ep->input);
    if (ep->tok.kind == token_kind::error)
        record_error(ep, ep->tok.error, ep->tok.text);
}

bool is_binary_operator(token_kind kind)
{
    return kind == token_kind::and_op || kind == token_kind::or_op;
}

bool all_digits(ptrlen pl) { return pl.len > 0 && ptrlen_contains_only(pl, "0123456789"); }

exprnode *parse_expr(expr_parser *ep);

/* Value of a run of decimal digits, held at kMaxPort + 1 so that it never wraps. */
unsigned ptrlen_to_port_number(ptrlen digits)
{
    unsigned value = 0;
    const char *p = static_cast<const char *>(digits.ptr);
    for (size_t i = 0; i < digits.len; i++) {
        kx_assert(p[i] >= '0' && p[i] <= '9');
        value = value * 10 + unsigned(p[i] - '0');
        if (value > kMaxPort)
            value = kMaxPort + 1;
    }
    return value;
}

/* One port or a range of them; false (with the error recorded) when out of range. */
bool read_port(expr_parser *ep, ptrlen digits, unsigned *port)
{
    *port = ptrlen_to_port_number(digits);
    if (*port > kMaxPort) {
        record_error(ep, "port number too large", digits);
        return false;
    }
    return true;
}

exprnode *parse_port_spec(expr_parser *ep, ptrlen atom, ptrlen spec)
{
    unsigned low, high;
    if (all_digits(spec)) {
        if (!read_port(ep, spec, &low))
            return nullptr;
        high = low;
    } else {
        const char *spec_start = static_cast<const char *>(spec.ptr);
        const char *dash =
            static_cast<const char *>(memchr(spec_start, '-', spec.len));
        const ptrlen low_part = make_ptrlen(spec_start, dash ? dash - spec_start : 0);
        const ptrlen high_part =
            dash ? make_ptrlen(dash + 1, spec.len - low_part.len - 1) : make_ptrlen(spec_start, 0);
        if (!dash || !all_digits(low_part) || !all_digits(high_part)) {
            record_error(ep, "unable to parse port number specification", atom);
            return nullptr;
        }
        if (!read_port(ep, low_part, &low) || !read_port(ep, high_part, &high))
            return nullptr;
        if (high < low) {
            record_error(ep, "port number range is backwards", spec);
            return nullptr;
        }
    }
    exprnode *node = exprnode_new(node_kind::port_range, atom);
    node->low = low;
    node->high = high;
    advance(ep);
    return node;
}

exprnode *parse_predicate(expr_parser *ep)
{
    const ptrlen atom = ep->tok.text;
    ptrlen spec;
    if (!ptrlen_contains(atom, ":/")) {
        exprnode *node = exprnode_new(node_kind::host_wildcard, atom);
        node->wildcard = mkstr(atom);
        advance(ep);
        return node;
    }
    if (ptrlen_startswith(atom, PTRLEN_LITERAL("port:"), &spec))
        return parse_port_spec(ep, atom, spec);
    record_error(ep, "expected a predicate or a parenthesised subexpression", atom);
    return nullptr;
}

exprnode *parse_atom(expr_parser *ep)
{
    switch (ep->tok.kind) {
    case token_kind::atom:
        return parse_predicate(ep);
    case token_kind::not_op: {
        const ptrlen bang = ep->tok.text;
        advance(ep);
        exprnode *operand = parse_atom(ep);
        if (!operand)
            return nullptr;
        exprnode *node = exprnode_new(node_kind::not_node, span_text(bang, operand->text));
        node->operand = operand;
        return node;
    }
    case token_kind::lpar: {
        const ptrlen lpar = ep->tok.text;
        advance(ep);
        exprnode *inner = parse_expr(ep);
        if (!inner)
            return nullptr;
        if (ep->tok.kind != token_kind::rpar) {
            record_error(ep, "expected ')' after parenthesised subexpression", inner->text);
            exprnode_free(inner);
            return nullptr;
        }
        inner->text = span_text(lpar, ep->tok.text);  // parentheses make no node of their own
        advance(ep);
        return inner;
    }
    default:
        record_error(ep, "expected a predicate or a parenthesised subexpression", ep->tok.text);
        return nullptr;
    }
}

/* A run of one binary operator: "a && b && c" is one node; mixing && and || needs brackets. */
exprnode *parse_expr(expr_parser *ep)
{
    exprnode *first = parse_atom(ep);
    if (!first || !is_binary_operator(ep->tok.kind))
        return first;

    const token_kind op = ep->tok.kind;
    exprnode *node = exprnode_new(op == token_kind::and_op ? node_kind::and_node : node_kind::or_node,
                                  first->text);
    exprnode_add_child(node, first);
    while (true) {
        advance(ep);
        exprnode *next = parse_atom(ep);
        if (!next) {
            exprnode_free(node);
            return nullptr;
        }
        exprnode_add_child(node, next);
        node->text = span_text(node->text, next->text);
        if (!is_binary_operator(ep->tok.kind))
            return node;
        if (ep->tok.kind != op) {
            record_error(ep,
                         "expected parentheses to disambiguate && and || on either side of "
                         "expression",
                         next->text);
            exprnode_free(node);
            return nullptr;
        }
    }
}

exprnode *parse(const char *text, size_t len, char **error_msg_out, ptrlen *error_loc_out)
{
    expr_parser ep{make_ptrlen(text, len), {}, nullptr, {}};
    advance(&ep);
    exprnode *root = parse_expr(&ep);
    if (root && ep.tok.kind != token_kind::end) {
        record_error(&ep, "unexpected text at end of expression",
                     span_text(ep.tok.text, make_ptrlen(text + len, 0)));
        exprnode_free(root);
        root = nullptr;
    }
    if (!root) {
        if (error_msg_out)
            *error_msg_out = ep.error;
        else
            sfree(ep.error);
        if (error_loc_out)
            *error_loc_out = ep.error_loc;
    } else {
        sfree(ep.error);
    }
    return root;
}

/* ---------------------------------------------------------------- evaluation */

bool eval(const exprnode *node, const char *host_name, unsigned port)
{
    bool invert = false;
    while (node->kind == node_kind::not_node) {
        invert = !invert;
        node = node->operand;
    }
    bool result = false;
    switch (node->kind) {
    case node_kind::and_node:
        result = true;
        for (size_t i = 0; i < node->nchildren && result; i++)
            result = eval(node->children[i], host_name, port);
        break;
    case node_kind::or_node:
        result = false;
        for (size_t i = 0; i < node->nchildren && !result; i++)
            result = eval(node->children[i], host_name, port);
        break;
    case node_kind::host_wildcard:
        result = wc_match(node->wildcard, host_name) == 1;  // a malformed pattern matches nothing
        break;
    case node_kind::port_range:
        result = node->low <= port && port <= node->high;
        break;
    default:
        modalfatalbox("unhandled node type in eval");
    }
    return result != invert;
}

}  // namespace

bool cert_expr_valid(const char *expression, char **error_msg_out, ptrlen *error_loc_out)
{
    exprnode *root = parse(expression, strlen(expression), error_msg_out, error_loc_out);
    exprnode_free(root);
    return root != nullptr;
}

bool cert_expr_match_str(const char *expression, const char *host_name, unsigned port)
{
    exprnode *root = parse(expression, strlen(expression), nullptr, nullptr);
    if (!root)
        return false;
    const bool result = eval(root, host_name, port);
    exprnode_free(root);
    return result;
}

/* ---------------------------------------------------------------- builder */

struct cert_expr_builder {
    char **wildcards;
    size_t count, capacity;
};

cert_expr_builder *cert_expr_builder_new()
{
    cert_expr_builder *builder = snew(cert_expr_builder);
    builder->wildcards = nullptr;
    builder->count = builder->capacity = 0;
    return builder;
}

void cert_expr_builder_free(cert_expr_builder *builder)
{
    for (size_t i = 0; i < builder->count; i++)
        sfree(builder->wildcards[i]);
    sfree(builder->wildcards);
    sfree(builder);
}

void cert_expr_builder_add(cert_expr_builder *builder, const char *wildcard)
{
    ptrlen input = ptrlen_from_asciz(wildcard);
    const token tok = lex(&input);
    const bool whole_atom = tok.kind == token_kind::atom && tok.text.ptr == wildcard &&
                            input.len == 0 && !ptrlen_contains(tok.text, ":/");
    if (!whole_atom)
        return;  // not a plain host wildcard: dropped without a word
    sgrowarray(builder->wildcards, builder->capacity, builder->count);
    builder->wildcards[builder->count++] = dupstr(wildcard);
}

char *cert_expr_expression(cert_expr_builder *builder)
{
    strbuf *sb = strbuf_new();
    for (size_t i = 0; i < builder->count; i++) {
        if (i > 0)
            put_datapl(sb, PTRLEN_LITERAL(" || "));
        put_datapl(sb, ptrlen_from_asciz(builder->wildcards[i]));
    }
    return strbuf_to_str(sb);
}
