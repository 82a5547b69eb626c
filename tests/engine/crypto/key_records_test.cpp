/*
 * The small key records: key components of every value type with their copies, and the
 * default signature options of a new host certification authority.
 */
#include "crypto/host_ca.h"
#include "crypto/key_components.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"
#include "base/strutils.h"

namespace {

std::string strOf(const key_component &comp) { return std::string(comp.str->text, comp.str->len); }

TEST(KeyComponents, EveryKindIsCopiedIn)
{
    key_components *kc = key_components_new();
    std::string name = "key_type";
    key_components_add_text(kc, name.c_str(), "RSA");
    name[0] = 'X'; // the name was copied
    key_components_add_text_pl(kc, "comment", PTRLEN_LITERAL("me@host"));
    key_components_add_binary(kc, "blob", make_ptrlen("\0\x01\xFF", 3));
    mp_number *n = mp_from_integer(0x123456789ABCDEFu);
    key_components_add_mp(kc, "public_modulus", n);
    mp_free(n); // the list holds its own copy
    key_components_add_uint(kc, "public_exponent", 65537);

    ASSERT_EQ(kc->ncomponents, 5u);
    EXPECT_STREQ(kc->components[0].name, "key_type");
    EXPECT_EQ(kc->components[0].type, KCT_TEXT);
    EXPECT_EQ(strOf(kc->components[0]), "RSA");
    EXPECT_EQ(strOf(kc->components[1]), "me@host");
    EXPECT_EQ(kc->components[2].type, KCT_BINARY);
    EXPECT_EQ(strOf(kc->components[2]), std::string("\0\x01\xFF", 3));
    EXPECT_EQ(kc->components[3].type, KCT_MPINT);
    EXPECT_EQ(mp_get_integer(kc->components[3].mp), 0x123456789ABCDEFu);
    EXPECT_EQ(kc->components[4].type, KCT_MPINT);
    EXPECT_EQ(mp_get_integer(kc->components[4].mp), 65537u);

    key_components *copy = key_components_new();
    for (size_t i = 0; i < kc->ncomponents; i++)
        key_components_add_copy(copy, ("copy_" + std::to_string(i)).c_str(), &kc->components[i]);
    key_component unknown = {nullptr, static_cast<key_component_type>(99), nullptr, nullptr};
    key_components_add_copy(copy, "ignored", &unknown);
    key_components_free(kc); // the copies outlive the originals

    ASSERT_EQ(copy->ncomponents, 5u);
    EXPECT_STREQ(copy->components[2].name, "copy_2");
    EXPECT_EQ(copy->components[2].type, KCT_BINARY);
    EXPECT_EQ(strOf(copy->components[2]), std::string("\0\x01\xFF", 3));
    EXPECT_EQ(mp_get_integer(copy->components[3].mp), 0x123456789ABCDEFu);
    key_components_free(copy);
}

TEST(KeyComponentsDeathTest, UnknownTypeIsFatalOnFree)
{
    EXPECT_DEATH(
        {
            key_components *kc = key_components_new();
            key_components_add_text(kc, "x", "y");
            strbuf_free(kc->components[0].str);
            kc->components[0].type = static_cast<key_component_type>(99);
            key_components_free(kc);
        },
        "bad key component type");
}

TEST(HostCA, NewRecordPermitsOnlySha2RsaSignatures)
{
    host_ca *hca = host_ca_new();
    EXPECT_EQ(hca->name, nullptr);
    EXPECT_EQ(hca->ca_public_key, nullptr);
    EXPECT_EQ(hca->validity_expression, nullptr);
    EXPECT_FALSE(hca->opts.permit_rsa_sha1);
    EXPECT_TRUE(hca->opts.permit_rsa_sha256);
    EXPECT_TRUE(hca->opts.permit_rsa_sha512);

    hca->name = dupstr("corp");
    hca->validity_expression = dupstr("*.corp");
    hca->ca_public_key = strbuf_dup_nm(PTRLEN_LITERAL("key bytes"));
    host_ca_free(hca); // frees what it holds (checked under the sanitizer build)
}

} // namespace
