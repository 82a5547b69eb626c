/*
 * Prompt sets: answers replaced and copied out, the owner's pointer cleared on free, and the
 * static error text of a software abort.
 */
#include "base/prompts.h"

#include <gtest/gtest.h>

#include "base/memory.h"
#include "base/strutils.h"

namespace {

TEST(Prompts, AnswersAndOwnership)
{
    prompts_t *p = new_prompts();
    EXPECT_EQ(p->n_prompts, 0u);
    EXPECT_EQ(p->name, nullptr);
    EXPECT_EQ(p->callback, nullptr);
    EXPECT_EQ(p->spr.kind, SPRK_INCOMPLETE);

    add_prompt(p, dupstr("Password: "), false);
    add_prompt(p, dupstr("Name: "), true);
    ASSERT_EQ(p->n_prompts, 2u);
    EXPECT_STREQ(p->prompts[0]->prompt, "Password: ");
    EXPECT_FALSE(p->prompts[0]->echo);
    EXPECT_TRUE(p->prompts[1]->echo);
    EXPECT_STREQ(prompt_get_result_ref(p->prompts[0]), "");

    prompt_set_result(p->prompts[0], "a much longer first answer");
    prompt_set_result(p->prompts[0], "short");
    EXPECT_STREQ(prompt_get_result_ref(p->prompts[0]), "short");
    char *copy = prompt_get_result(p->prompts[0]);
    EXPECT_STREQ(copy, "short");
    EXPECT_NE(copy, prompt_get_result_ref(p->prompts[0]));
    sfree(copy);

    p->name = dupstr("SSH login");
    p->instruction = dupstr("Enter your password");
    prompts_t *owner_pointer = p;
    p->ptr_to_me = &owner_pointer;
    free_prompts(p);
    EXPECT_EQ(owner_pointer, nullptr);
}

TEST(Prompts, SoftwareAbortCarriesItsText)
{
    const prompt_result spr = make_spr_sw_abort_static("no terminal to ask on");
    EXPECT_EQ(spr.kind, SPRK_SW_ABORT);
    strbuf *sb = strbuf_new();
    spr.errfn(spr, BinarySink_UPCAST(sb));
    EXPECT_STREQ(sb->text, "no terminal to ask on");
    strbuf_free(sb);
}

} // namespace
