/*
 * Special-key sequences: the xterm-with-modifiers mode checked against the xterm-256color
 * terminal description (infocmp -x, its extended capabilities too), the keys where that mode
 * sends something else on purpose, Home and End in each cursor-key mode and beside the rxvt
 * option, and a table of the other function-key, cursor-key and keypad modes.
 */
#include "input_fixture.h"

#include "terminal/keys.h"

#include <cstdio>
#include <functional>
#include <map>

namespace {

class KeysTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        term->funky_type = FUNKY_XTERM_216;
        term->sharrow_type = SHARROW_BITMAP;
    }

public: /* the table's lambdas call these */
    struct Result {
        std::string bytes;
        bool consumed_alt;
    };

    Result arrow(char key, bool shift = false, bool ctrl = false, bool alt = false)
    {
        char buf[KEY_SEQUENCE_MAX];
        bool consumed = false;
        int n = format_arrow_key(buf, term, key, shift, ctrl, alt, &consumed);
        return {std::string(buf, size_t(n)), consumed};
    }
    Result function(int number, bool shift = false, bool ctrl = false, bool alt = false)
    {
        char buf[KEY_SEQUENCE_MAX];
        bool consumed = false;
        int n = format_function_key(buf, term, number, shift, ctrl, alt, &consumed);
        return {std::string(buf, size_t(n)), consumed};
    }
    Result small(small_keypad_key key, bool shift = false, bool ctrl = false, bool alt = false)
    {
        char buf[KEY_SEQUENCE_MAX];
        bool consumed = false;
        int n = format_small_keypad_key(buf, term, key, shift, ctrl, alt, &consumed);
        return {std::string(buf, size_t(n)), consumed};
    }
    std::string keypad(char key, bool shift = false, bool ctrl = false)
    {
        char buf[KEY_SEQUENCE_MAX];
        int n = format_numeric_keypad_key(buf, term, key, shift, ctrl);
        return std::string(buf, size_t(n));
    }
};

/* The string capabilities of a terminal description, with \E and ^X decoded. */
std::map<std::string, std::string> terminfoKeys(const char *name)
{
    std::map<std::string, std::string> caps;
    std::string command = std::string("infocmp -1 -x ") + name + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return caps;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        size_t start = s.find_first_not_of(" \t");
        size_t eq = s.find('=');
        if (start == std::string::npos || eq == std::string::npos || s[start] != 'k')
            continue;
        std::string value;
        for (size_t i = eq + 1; i < s.size() && s[i] != ',' && s[i] != '\n'; i++) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                char e = s[++i];
                value += e == 'E' || e == 'e' ? '\x1b' : e;
            } else if (s[i] == '^' && i + 1 < s.size()) {
                value += s[++i] == '?' ? '\x7f' : char(s[i] & 0x1F);
            } else {
                value += s[i];
            }
        }
        caps[s.substr(start, eq - start)] = value;
    }
    pclose(p);
    return caps;
}

TEST_F(KeysTest, XtermModeAgreesWithTheXtermTerminalDescription)
{
    const auto caps = terminfoKeys("xterm-256color");
    ASSERT_FALSE(caps.empty()) << "infocmp (ncurses-bin) gave nothing";

    struct Case {
        std::string cap;
        std::function<Result(KeysTest *)> key;
        bool app_cursor = false, app_keypad = false;
        bool alt = false; /* so Alt must be consumed */
    };
    std::vector<Case> cases = {
        {"kcuu1", [](KeysTest *t) { return t->arrow('A'); }, true},
        {"kcud1", [](KeysTest *t) { return t->arrow('B'); }, true},
        {"kcuf1", [](KeysTest *t) { return t->arrow('C'); }, true},
        {"kcub1", [](KeysTest *t) { return t->arrow('D'); }, true},
        {"kri", [](KeysTest *t) { return t->arrow('A', true); }},
        {"kind", [](KeysTest *t) { return t->arrow('B', true); }},
        {"kRIT", [](KeysTest *t) { return t->arrow('C', true); }},
        {"kLFT", [](KeysTest *t) { return t->arrow('D', true); }},
        {"khome", [](KeysTest *t) { return t->small(SKK_HOME); }, true},
        {"kend", [](KeysTest *t) { return t->small(SKK_END); }, true},
        {"kHOM", [](KeysTest *t) { return t->small(SKK_HOME, true); }},
        {"kEND", [](KeysTest *t) { return t->small(SKK_END, true); }},
        {"kich1", [](KeysTest *t) { return t->small(SKK_INSERT); }},
        {"kdch1", [](KeysTest *t) { return t->small(SKK_DELETE); }},
        {"kpp", [](KeysTest *t) { return t->small(SKK_PGUP); }},
        {"knp", [](KeysTest *t) { return t->small(SKK_PGDN); }},
        {"kIC", [](KeysTest *t) { return t->small(SKK_INSERT, true); }},
        {"kDC", [](KeysTest *t) { return t->small(SKK_DELETE, true); }},
        {"kPRV", [](KeysTest *t) { return t->small(SKK_PGUP, true); }},
        {"kNXT", [](KeysTest *t) { return t->small(SKK_PGDN, true); }},
    };
    /* F1-F12 plain, then with Shift, Ctrl, Ctrl+Shift, Alt and Alt+Shift: kf1-kf63. */
    const bool mods[][3] = {{false, false, false}, {true, false, false}, {false, true, false},
                            {true, true, false},   {false, false, true}, {true, false, true}};
    for (int set = 0; set < 6; set++)
        for (int f = 1; f <= 12; f++) {
            int cap = set * 12 + f;
            if (cap > 63)
                break;
            bool shift = mods[set][0], ctrl = mods[set][1], alt = mods[set][2];
            cases.push_back({"kf" + std::to_string(cap),
                             [=](KeysTest *t) { return t->function(f, shift, ctrl, alt); }, false, false,
                             alt});
        }
    /* the extended capabilities: arrows and editing keys with Alt (3), Shift+Alt (4), Ctrl (5),
     * Shift+Ctrl (6) and Ctrl+Alt (7) */
    const std::pair<const char *, char> arrow_caps[] = {
        {"kUP", 'A'}, {"kDN", 'B'}, {"kRIT", 'C'}, {"kLFT", 'D'}};
    const std::pair<const char *, small_keypad_key> editing_caps[] = {
        {"kHOM", SKK_HOME},  {"kEND", SKK_END},  {"kIC", SKK_INSERT},
        {"kDC", SKK_DELETE}, {"kPRV", SKK_PGUP}, {"kNXT", SKK_PGDN}};
    for (int m = 3; m <= 7; m++) {
        const bool shift = (m - 1) & 1, alt = (m - 1) & 2, ctrl = (m - 1) & 4;
        for (auto [cap, key] : arrow_caps)
            cases.push_back({cap + std::to_string(m),
                             [=](KeysTest *t) { return t->arrow(key, shift, ctrl, alt); }, false, false,
                             alt});
        for (auto [cap, key] : editing_caps)
            cases.push_back({cap + std::to_string(m),
                             [=](KeysTest *t) { return t->small(key, shift, ctrl, alt); }, false, false,
                             alt});
    }
    const std::pair<const char *, char> keypad_caps[] = {
        {"ka1", '7'}, {"ka2", '8'}, {"ka3", '9'}, {"kb1", '4'},   {"kb2", '5'},   {"kb3", '6'},
        {"kc1", '1'}, {"kc2", '2'}, {"kc3", '3'}, {"kpZRO", '0'}, {"kpDOT", '.'}, {"kent", '\r'}};
    for (auto [cap, key] : keypad_caps)
        cases.push_back({cap, [key](KeysTest *t) { return Result{t->keypad(key), false}; }, false, true});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.cap);
        auto it = caps.find(c.cap);
        ASSERT_NE(it, caps.end());
        term->cursor_keys_app = c.app_cursor;
        term->keypad_app = c.app_keypad;
        Result r = c.key(this);
        EXPECT_EQ(r.bytes, it->second);
        if (c.alt) {
            EXPECT_TRUE(r.consumed_alt); /* no ESC prefix on top of the parameter */
        }
    }
}

TEST_F(KeysTest, WhereTheDefaultModeDiffersFromTheDescriptionOnPurpose)
{
    const auto caps = terminfoKeys("xterm-256color");
    ASSERT_FALSE(caps.empty());
    term->keypad_app = true;
    const struct {
        const char *cap;
        std::string ours;
        const char *why;
    } cases[] = {
        /* the keypad's operator keys have SS3 forms only in the plain xterm mode (2) */
        {"kpADD", keypad('+'), "'+' is ESC O l outside mode 2"},
        {"kpSUB", keypad('-'), "'-' is the character outside mode 2"},
        {"kpMUL", keypad('*'), "'*' is the character outside mode 2"},
        {"kpDIV", keypad('/'), "'/' is the character outside mode 2"},
        {"kpCMA", keypad(','), "',' has no sequence"},
        /* F13-F20 of their own are the VT220 keys; the description's are Shift+F1-F8 */
        {"kf13", function(13).bytes, "F13 is ESC [ 25 ~"},
        {"kf20", function(20).bytes, "F20 is ESC [ 34 ~"},
    };
    EXPECT_EQ(keypad('+'), "\x1bOl");
    EXPECT_EQ(keypad('-'), "");
    EXPECT_EQ(function(13).bytes, "\x1b[25~");
    EXPECT_EQ(function(20).bytes, "\x1b[34~");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cap) + ": " + c.why);
        EXPECT_NE(caps.at(c.cap), c.ours);
    }
}

TEST_F(KeysTest, HomeAndEndAreCursorKeysInXtermModeAndTildeCodesElsewhere)
{
    /* normal cursor mode: the CSI forms the description lists beside its SS3 ones */
    EXPECT_EQ(small(SKK_HOME).bytes, "\x1b[H");
    EXPECT_EQ(small(SKK_END).bytes, "\x1b[F");
    term->cursor_keys_app = true;
    EXPECT_EQ(small(SKK_HOME).bytes, "\x1bOH");
    term->no_applic_c = true;
    EXPECT_EQ(small(SKK_END).bytes, "\x1b[F");
    Result ctrl_alt = small(SKK_END, false, true, true);
    EXPECT_EQ(ctrl_alt.bytes, "\x1b[1;7F");
    EXPECT_TRUE(ctrl_alt.consumed_alt);

    term->funky_type = FUNKY_TILDE;
    EXPECT_EQ(small(SKK_HOME).bytes, "\x1b[1~");
    EXPECT_EQ(small(SKK_END).bytes, "\x1b[4~");
    term->funky_type = FUNKY_XTERM_216;
    term->rxvt_homeend = true;
    EXPECT_EQ(small(SKK_HOME).bytes, "\x1b[H");
    EXPECT_EQ(small(SKK_END).bytes, "\x1bOw");
}

TEST_F(KeysTest, CursorKeysInEachMode)
{
    EXPECT_EQ(arrow('A').bytes, "\x1b[A");
    Result r = arrow('A', false, true);
    EXPECT_EQ(r.bytes, "\x1b[1;5A");
    r = arrow('A', true, false, true);
    EXPECT_EQ(r.bytes, "\x1b[1;4A");
    EXPECT_TRUE(r.consumed_alt);
    term->cursor_keys_app = true;
    EXPECT_EQ(arrow('A', true).bytes, "\x1bOA"); /* modifiers ignored in application mode */
    term->no_applic_c = true;
    EXPECT_EQ(arrow('A').bytes, "\x1b[A");
    term->no_applic_c = false;

    term->sharrow_type = SHARROW_APPLICATION;
    EXPECT_EQ(arrow('B').bytes, "\x1bOB");
    EXPECT_EQ(arrow('B', false, true).bytes, "\x1b[B"); /* Ctrl toggles */
    term->cursor_keys_app = false;
    EXPECT_EQ(arrow('B', false, true).bytes, "\x1bOB");
    r = arrow('B', false, false, true);
    EXPECT_FALSE(r.consumed_alt);

    term->vt52_active = true;
    EXPECT_EQ(arrow('A', true, true).bytes, "\x1b"
                                            "A");
}

TEST_F(KeysTest, FunctionKeysInEachMode)
{
    const struct {
        int funky;
        bool vt52;
        int number;
        bool shift, ctrl;
        const char *want;
    } cases[] = {
        {FUNKY_XTERM_216, false, 5, false, false, "\x1b[15~"},
        {FUNKY_XTERM_216, false, 5, false, true, "\x1b[15;5~"},
        {FUNKY_XTERM_216, false, 1, false, false, "\x1bOP"},
        {FUNKY_XTERM_216, false, 1, true, false, "\x1b[1;2P"},
        {FUNKY_XTERM_216, false, 20, false, false, "\x1b[34~"},
        {FUNKY_TILDE, false, 1, false, false, "\x1b[11~"},
        {FUNKY_TILDE, false, 1, true, false, "\x1b[23~"}, /* Shift+F1 is F11 */
        {FUNKY_TILDE, false, 10, true, false, "\x1b[34~"}, /* Shift+F10 is F20 */
        {FUNKY_TILDE, false, 11, true, false, "\x1b[23~"}, /* Shift+F11 stays F11 */
        {FUNKY_TILDE, false, 5, false, true, "\x1b[15~"}, /* no modifiers outside mode 6 */
        {FUNKY_LINUX, false, 1, false, false, "\x1b[[A"},
        {FUNKY_LINUX, false, 5, false, false, "\x1b[[E"},
        {FUNKY_LINUX, false, 6, false, false, "\x1b[17~"},
        {FUNKY_XTERM, false, 4, false, false, "\x1bOS"},
        {FUNKY_XTERM, false, 4, false, true, "\x1bOS"},
        {FUNKY_XTERM, false, 1, true, false, "\x1b[23~"},
        {FUNKY_VT400, false, 1, false, false, "\x1b[11~"},
        {FUNKY_VT100P, false, 1, false, false, "\x1bOP"},
        {FUNKY_VT100P, false, 11, false, false, "\x1bOZ"},
        {FUNKY_VT100P, false, 12, false, false, "\x1bO["},
        {FUNKY_VT100P, false, 13, false, false, "\x1b[25~"},
        {FUNKY_SCO, false, 1, false, false, "\x1b[M"},
        {FUNKY_SCO, false, 12, false, false, "\x1b[X"},
        {FUNKY_SCO, false, 1, true, false, "\x1b[Y"},
        {FUNKY_SCO, false, 1, false, true, "\x1b[k"},
        {FUNKY_SCO, false, 12, true, true, "\x1b[{"},
        {FUNKY_SCO, false, 13, false, false, "\x1b[M"},
        {FUNKY_TILDE, true, 1, false, false, "\x1bP"},
        {FUNKY_TILDE, true, 6, false, false, "\x1bU"},
        {FUNKY_TILDE, true, 13, false, false, "\x1b[25~"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.funky << " F" << c.number << " shift " << c.shift
                                        << " ctrl " << c.ctrl << " vt52 " << c.vt52);
        term->funky_type = c.funky;
        term->vt52_active = c.vt52;
        EXPECT_EQ(function(c.number, c.shift, c.ctrl).bytes, c.want);
    }
    term->funky_type = FUNKY_XTERM_216;
    term->vt52_active = false;
    EXPECT_TRUE(function(5, false, false, true).consumed_alt);
    EXPECT_FALSE(function(5).consumed_alt);
}

TEST_F(KeysTest, EditingKeypadInEachMode)
{
    const struct {
        int funky;
        bool vt52, rxvt;
        small_keypad_key key;
        const char *want;
    } cases[] = {
        {FUNKY_XTERM_216, false, false, SKK_DELETE, "\x1b[3~"},
        {FUNKY_TILDE, false, false, SKK_HOME, "\x1b[1~"},
        {FUNKY_VT400, false, false, SKK_HOME, "\x1b[2~"},
        {FUNKY_VT400, false, false, SKK_INSERT, "\x1b[1~"},
        {FUNKY_VT400, false, false, SKK_DELETE, "\x1b[4~"},
        {FUNKY_VT400, false, false, SKK_END, "\x1b[5~"},
        {FUNKY_VT400, false, false, SKK_PGUP, "\x1b[3~"},
        {FUNKY_VT400, false, false, SKK_PGDN, "\x1b[6~"},
        {FUNKY_VT400, false, true, SKK_INSERT, "\x1b[H"}, /* the reordered code decides */
        {FUNKY_VT400, false, true, SKK_DELETE, "\x1bOw"},
        {FUNKY_VT400, false, true, SKK_HOME, "\x1b[2~"},
        {FUNKY_SCO, false, false, SKK_DELETE, "\x7f"},
        {FUNKY_SCO, false, false, SKK_HOME, "\x1b[H"},
        {FUNKY_SCO, false, false, SKK_INSERT, "\x1b[L"},
        {FUNKY_SCO, false, false, SKK_END, "\x1b[F"},
        {FUNKY_SCO, false, false, SKK_PGUP, "\x1b[I"},
        {FUNKY_SCO, false, false, SKK_PGDN, "\x1b[G"},
        {FUNKY_TILDE, true, false, SKK_HOME, "\x1bH"},
        {FUNKY_TILDE, true, false, SKK_INSERT, "\x1bL"},
        {FUNKY_TILDE, true, false, SKK_DELETE, "\x1bM"},
        {FUNKY_TILDE, true, false, SKK_END,
         "\x1b"
         "E"},
        {FUNKY_TILDE, true, false, SKK_PGUP, "\x1bI"},
        {FUNKY_TILDE, true, false, SKK_PGDN, "\x1bG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.funky << " key " << c.key);
        term->funky_type = c.funky;
        term->vt52_active = c.vt52;
        term->rxvt_homeend = c.rxvt;
        EXPECT_EQ(small(c.key).bytes, c.want);
    }
    term->funky_type = FUNKY_TILDE;
    term->vt52_active = term->rxvt_homeend = false;
    EXPECT_EQ(small(SKK_DELETE, true, true).bytes, "\x1b[3~"); /* modifiers only in mode 6 */
}

TEST_F(KeysTest, NumericKeypadInEachMode)
{
    const struct {
        int funky;
        bool app, vt52, nethack;
        char key;
        bool shift, ctrl;
        const char *want;
    } cases[] = {
        {FUNKY_XTERM_216, true, false, false, '5', false, false, "\x1bOu"},
        {FUNKY_XTERM_216, true, false, false, '0', false, false, "\x1bOp"},
        {FUNKY_XTERM_216, true, false, false, '.', false, false, "\x1bOn"},
        {FUNKY_XTERM_216, true, false, false, '=', false, false, ""},
        {FUNKY_XTERM_216, true, false, false, ',', false, false, ""},
        {FUNKY_XTERM_216, true, false, false, '+', false, false, "\x1bOl"},
        {FUNKY_XTERM_216, true, false, false, '+', true, false, "\x1bOm"},
        {FUNKY_XTERM_216, true, false, false, 'G', false, false, ""},
        {FUNKY_XTERM_216, false, false, false, '5', false, false, ""},
        {FUNKY_XTERM, true, false, false, '+', false, false, "\x1bOk"},
        {FUNKY_XTERM, true, false, false, '+', true, false, "\x1bOl"},
        {FUNKY_XTERM, true, false, false, '/', false, false, "\x1bOo"},
        {FUNKY_XTERM, true, false, false, '*', false, false, "\x1bOj"},
        {FUNKY_XTERM, true, false, false, '-', false, false, "\x1bOm"},
        {FUNKY_TILDE, true, false, false, 'G', false, false, "\x1bOP"},
        {FUNKY_TILDE, true, false, false, '-', false, false, "\x1bOS"},
        {FUNKY_TILDE, false, false, false, 'G', false, false, ""},
        {FUNKY_VT400, false, false, false, '/', false, false, "\x1bOQ"},
        {FUNKY_VT400, false, false, false, '*', false, false, "\x1bOR"},
        {FUNKY_VT400, false, false, false, '5', false, false, ""},
        {FUNKY_TILDE, true, true, false, 'G', false, false, "\x1bP"},
        {FUNKY_TILDE, true, true, false, '5', false, false, "\x1b?u"},
        {FUNKY_TILDE, true, true, false, '\r', false, false, "\x1b?M"},
        {FUNKY_TILDE, false, false, true, '1', false, false, "b"},
        {FUNKY_TILDE, false, false, true, '9', false, false, "u"},
        {FUNKY_TILDE, false, false, true, '8', true, false, "K"},
        {FUNKY_TILDE, false, false, true, '4', false, true, "\x08"},
        {FUNKY_TILDE, false, false, true, '5', true, true, "."},
        {FUNKY_TILDE, true, false, true, '0', false, false, "\x1bOp"}, /* 0 is no direction */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.funky << " app " << c.app << " key '" << c.key
                                        << "' vt52 " << c.vt52 << " nethack " << c.nethack);
        term->funky_type = c.funky;
        term->keypad_app = c.app;
        term->vt52_active = c.vt52;
        term->nethack_keypad = c.nethack;
        EXPECT_EQ(keypad(c.key, c.shift, c.ctrl), c.want);
    }
    term->funky_type = FUNKY_XTERM_216;
    term->vt52_active = term->nethack_keypad = false;
    term->keypad_app = true;
    term->no_applic_k = true;
    EXPECT_EQ(keypad('5'), "");
}

TEST_F(KeysTest, OutOfRangeKeysAreProgrammingErrors)
{
    char buf[KEY_SEQUENCE_MAX];
    bool consumed = false;
    EXPECT_DEATH(format_function_key(buf, term, 0, false, false, false, &consumed), "key_number > 0");
    EXPECT_DEATH(format_function_key(buf, term, 21, false, false, false, &consumed), "key_number < ");
    EXPECT_DEATH(format_small_keypad_key(buf, term, small_keypad_key(7), false, false, false, &consumed),
                 "SKK_PGDN");
}

} // namespace
