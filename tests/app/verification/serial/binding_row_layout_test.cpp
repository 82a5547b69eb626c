/*
 * The serial-binding rows' layout rule over frames: the rows the panel lays out pass, and each
 * way a row can go wrong fails on its own.
 */
#include "app/verification/serial/binding_row_layout.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using app::verification::BindingRowFrames;
using app::verification::bindingRowsFit;

// Three rows as the panel lays them out: a 420-wide field, an 8-pixel gap, a 64-wide menu.
std::vector<BindingRowFrames> landedRows()
{
    std::vector<BindingRowFrames> rows;
    for (int r = 0; r < 3; ++r)
        rows.push_back({QRectF(20, 60 + 70 * r, 420, 24), QRectF(448, 60 + 70 * r, 64, 24)});
    return rows;
}

TEST(BindingRowLayout, TheLandedRowsFit) { EXPECT_TRUE(bindingRowsFit(landedRows())); }

TEST(BindingRowLayout, EachBrokenRuleFails)
{
    const struct {
        const char *fault;
        std::function<void(std::vector<BindingRowFrames> &)> apply;
    } cases[] = {
        {"a clipped field", [](auto &rows) { rows[1].field.setWidth(359); }},
        {"a low field", [](auto &rows) { rows[2].field.setHeight(19); }},
        {"a narrow menu", [](auto &rows) { rows[0].picker.setLeft(rows[0].picker.right() - 55); }},
        {"a field off the left edge", [](auto &rows) { rows[1].field.setLeft(20.5); }},
        {"a misaligned menu", [](auto &rows) { rows[2].picker.setRight(rows[2].picker.right() + 1); }},
        {"a 7-pixel gap", [](auto &rows) { rows[1].picker.setLeft(rows[1].picker.left() - 1); }},
        {"overlapping fields", [](auto &rows) { rows[1].field.moveTop(rows[0].field.bottom() - 2); }},
    };
    for (const auto &broken : cases) {
        std::vector<BindingRowFrames> rows = landedRows();
        broken.apply(rows);
        EXPECT_FALSE(bindingRowsFit(rows)) << broken.fault;
    }
}

} // namespace
