/*
 * Mouse events: either a report for the remote application (X10, urxvt or SGR encoding) or
 * input to the local selection (selection.h). Also keeps the window told whether the pointer
 * is in raw reporting mode. The bridge maps its buttons and actions to these.
 */
#pragma once

struct Terminal;

/* Raw buttons (what the remote side is told) and cooked buttons (what selection does). */
enum mouse_button {
    MBT_NOTHING = 0,
    MBT_LEFT,
    MBT_MIDDLE,
    MBT_RIGHT,
    MBT_WHEEL_UP,
    MBT_WHEEL_DOWN,
    MBT_WHEEL_LEFT,
    MBT_WHEEL_RIGHT,
    MBT_SELECT,
    MBT_EXTEND,
    MBT_PASTE,
};

enum mouse_action {
    MA_CLICK,
    MA_2CLK,
    MA_3CLK,
    MA_DRAG,
    MA_RELEASE,
    MA_MOVE,
};

/* Mouse tracking levels (CSI ? 9/1000/1002/1003). */
enum {
    MOUSE_TRACKING_OFF = 0,
    MOUSE_TRACKING_CLICKS = 1,
    MOUSE_TRACKING_DRAGS = 2,
    MOUSE_TRACKING_ALL_MOTION = 3,
};

/* The X10 encoding cannot carry a column or row beyond this. */
constexpr int X10_MOUSE_LIMIT = 223;

/* What mouse reporting remembers between events. */
struct term_mouse_state {
    int raw_button_down; /* the raw button last reported pressed, MBT_NOTHING if none */
    int last_motion_x, last_motion_y; /* cell of the last motion report, -1 for none */
};

/* One event at view cell (x, y); x may be negative and y outside the view while dragging. A
 * move comes without buttons; an event without a raw button that is not a move is ignored. */
void term_mouse(Terminal *term, mouse_button braw, mouse_button bcooked, mouse_action a, int x,
                int y, bool shift, bool ctrl, bool alt);

/* Raw mode is tracking on and NoMouseReporting off; the window is told at once (the pointer
 * shape follows at the next update). */
void term_update_raw_mouse_mode(Terminal *term);
/* Tracking and the extended encodings off, no button down, no motion reported yet. */
void power_on_mouse_state(Terminal *term);
