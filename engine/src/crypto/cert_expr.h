/*
 * Match expressions of host certification authorities: which hosts and ports a CA may certify,
 * e.g. "*-db || (web-* && port:8080)". The host-CA validator checks that an expression parses;
 * the host-CA record reader turns old-style host wildcards into one with the builder.
 */
#pragma once

#include "base/ptrlen.h"

/*
 * True when the expression parses. On failure, error_msg_out (if given) receives a new message
 * that the caller frees, and error_loc_out (if given) the offending part of the expression.
 */
bool cert_expr_valid(const char *expression, char **error_msg_out, ptrlen *error_loc_out);

/* True when the expression parses and admits the host name and port. */
bool cert_expr_match_str(const char *expression, const char *host_name, unsigned port);

/* Joins old-style host wildcards into one expression, dropping any that is not a plain atom. */
struct cert_expr_builder;
cert_expr_builder *cert_expr_builder_new();
void cert_expr_builder_free(cert_expr_builder *builder);
void cert_expr_builder_add(cert_expr_builder *builder, const char *wildcard);
char *cert_expr_expression(cert_expr_builder *builder);
