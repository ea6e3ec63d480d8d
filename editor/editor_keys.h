// The editor's extended keys by their scan codes, as get_key gives them
// (negated), shared by the editor's command groups.
#pragma once

namespace kw {

enum EditorKey : int {
    KEY_ALT_A = -30,
    KEY_ALT_B = -48,
    KEY_ALT_D = -32,
    KEY_ALT_E = -18,
    KEY_ALT_F = -33,
    KEY_ALT_I = -23,
    KEY_ALT_L = -38,
    KEY_ALT_M = -50,
    KEY_ALT_N = -49,
    KEY_ALT_O = -24,
    KEY_ALT_P = -25,
    KEY_ALT_R = -19,
    KEY_ALT_S = -31,
    KEY_ALT_W = -17,
    KEY_ALT_X = -45,
    KEY_ALT_Y = -21,
    KEY_ALT_Z = -44,
    KEY_ALT_8 = -127,
    KEY_F2 = -60,
    KEY_F3 = -61,
    KEY_F10 = -68,
    KEY_SHIFT_F1 = -84,
    KEY_SHIFT_F4 = -87,
    KEY_ALT_LEFT = -155,
    KEY_ALT_RIGHT = -157,
};

}  // namespace kw
