/*
 * The wiping buffer against a plain string doing the same edits: random appends, growth,
 * shrinking, front erasures, copies and moves must leave the same bytes at every step.
 */
#include <gtest/gtest.h>

#include "bytes/secret_bytes.h"

#include <random>
#include <string>

namespace {

using common::ByteView;
using common::SecretBytes;

std::string contents(const SecretBytes &b) { return std::string(b.begin(), b.end()); }

TEST(SecretBytes, EditsMatchAPlainString)
{
    std::mt19937 random(5);
    SecretBytes bytes;
    std::string model;
    for (int step = 0; step < 20000; step++) {
        const std::size_t n = random() % (random() % 8 == 0 ? 70000 : 40);
        std::string chunk(n, '\0');
        for (char &c : chunk)
            c = static_cast<char>(random());
        switch (random() % 7) {
        case 0:
        case 1:
            bytes.append(ByteView(reinterpret_cast<const std::uint8_t *>(chunk.data()), n));
            model += chunk;
            break;
        case 2:
            bytes.resize(n); // grown with zeros or cut
            model.resize(n, '\0');
            break;
        case 3:
            bytes.eraseFront(n);
            model.erase(0, n);
            break;
        case 4: {
            SecretBytes copy(bytes);
            bytes = SecretBytes(std::move(copy)); // through a copy and a move
            EXPECT_TRUE(copy.empty());
            break;
        }
        case 5:
            bytes.push_back(static_cast<std::uint8_t>(n));
            model.push_back(static_cast<char>(n));
            break;
        default:
            if (random() % 50 == 0)
                bytes.clear(), model.clear();
        }
        ASSERT_EQ(bytes.size(), model.size()) << "step " << step;
        ASSERT_EQ(contents(bytes), model) << "step " << step;
    }
    SecretBytes same(bytes.view());
    EXPECT_TRUE(same == bytes);
    same.push_back(0);
    EXPECT_FALSE(same == bytes);
}

} // namespace
