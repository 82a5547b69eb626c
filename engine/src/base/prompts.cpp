/*
 * Prompt sets: creation, appending prompts, setting and reading answers, and freeing, which
 * wipes every answer and tells a registered owner that its pointer is gone.
 */
#include "base/prompts.h"

#include <cstring>

#include "base/memory.h"
#include "base/strutils.h"

namespace {

void write_static_error(prompt_result spr, BinarySink *sink)
{
    BinarySink_put_datapl(sink, ptrlen_from_asciz(spr.errdata_lit));
}

}  // namespace

prompt_result make_spr_sw_abort_static(const char *text)
{
    return prompt_result{SPRK_SW_ABORT, write_static_error, text};
}

prompts_t *new_prompts()
{
    prompts_t *p = snew(prompts_t);
    memset(p, 0, sizeof(*p));
    p->spr = prompt_result{SPRK_INCOMPLETE, nullptr, nullptr};
    return p;
}

void add_prompt(prompts_t *p, char *text, bool echo)
{
    prompt_t *pr = snew(prompt_t);
    pr->prompt = text;
    pr->echo = echo;
    pr->result = strbuf_new_nm();
    sgrowarray(p->prompts, p->prompts_size, p->n_prompts);
    p->prompts[p->n_prompts++] = pr;
}

void prompt_set_result(prompt_t *pr, const char *newresult)
{
    strbuf_shrink_to(pr->result, 0);
    put_datapl(pr->result, ptrlen_from_asciz(newresult));
}

const char *prompt_get_result_ref(prompt_t *pr) { return pr->result->text; }

char *prompt_get_result(prompt_t *pr) { return dupstr(pr->result->text); }

void free_prompts(prompts_t *p)
{
    if (p->ptr_to_me)
        *p->ptr_to_me = nullptr;
    for (size_t i = 0; i < p->n_prompts; i++) {
        prompt_t *pr = p->prompts[i];
        strbuf_free(pr->result);
        sfree(pr->prompt);
        sfree(pr);
    }
    sfree(p->prompts);
    sfree(p->name);
    sfree(p->instruction);
    sfree(p);
}
