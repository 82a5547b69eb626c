/*
 * Positions on the terminal's screen and scrollback: a row and a column, ordered by row then
 * column. Rows below 0 are scrollback (-1 the newest line); column `cols` is just past a row's
 * end. The editing primitives and the selection code compare and step positions with these.
 */
#pragma once

struct term_pos {
    int y, x;
};

inline bool poslt(term_pos a, term_pos b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
inline bool posle(term_pos a, term_pos b) { return a.y < b.y || (a.y == b.y && a.x <= b.x); }
inline bool poseq(term_pos a, term_pos b) { return a.y == b.y && a.x == b.x; }

/* Steps one cell on, stopping at column cols before the next row; true on a new row. */
inline bool incpos(term_pos &p, int cols)
{
    if (p.x == cols) {
        p.x = 0;
        p.y++;
        return true;
    }
    p.x++;
    return false;
}

/* Steps one cell back; from column 0 to column cols of the row before. True on a new row. */
inline bool decpos(term_pos &p, int cols)
{
    if (p.x == 0) {
        p.x = cols;
        p.y--;
        return true;
    }
    p.x--;
    return false;
}
