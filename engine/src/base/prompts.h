/*
 * A set of prompts that the suite's authentication code puts to the user (passwords, key
 * passphrases), with each answer held in a no-move strbuf so it is wiped when freed, and the
 * result record through which an exchange reports how it ended.
 */
#pragma once

#include <cstddef>

#include "base/marshal.h"
#include "base/strbuf.h"

/* How a prompt exchange ended. 0 and 1 are the unfinished and answered states. */
enum prompt_result_kind { SPRK_INCOMPLETE = 0, SPRK_OK = 1, SPRK_SW_ABORT = 2 };

struct prompt_result {
    prompt_result_kind kind;
    /* Writes the error text of an aborted exchange into a sink. */
    void (*errfn)(prompt_result spr, BinarySink *sink);
    const char *errdata_lit;
};

/* Aborted by software, with a static error text. */
prompt_result make_spr_sw_abort_static(const char *text);

struct prompt_t {
    char *prompt;  // owned
    bool echo;
    strbuf *result;  // no-move
};

struct prompts_t {
    bool to_server, from_server;  // where the prompts go and where they came from
    char *name;
    bool name_reqd;  // the name must be shown
    char *instruction;
    bool instr_reqd;  // the instruction must be shown
    size_t n_prompts, prompts_size;
    prompt_t **prompts;
    void *data;  // the caller's
    prompt_result spr;
    void (*callback)(void *ctx);  // run when the exchange completes
    void *callback_ctx;
    prompts_t **ptr_to_me;  // cleared when the set is freed, if an owner registered it
};

prompts_t *new_prompts();
/* Appends a prompt that takes ownership of text. */
void add_prompt(prompts_t *p, char *text, bool echo);
void prompt_set_result(prompt_t *pr, const char *newresult);
const char *prompt_get_result_ref(prompt_t *pr);
char *prompt_get_result(prompt_t *pr);
void free_prompts(prompts_t *p);
