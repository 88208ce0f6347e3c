// Constant text tables of the description. One row per line; FROM and TO rows line up.
#include "describe/text_tables.h"

namespace knt {

// Rows are read by Kind value, so their order must follow the Kind enumeration; the trailing
// comment names the Kind each row serves. A row beyond KIND_COUNT fails to compile, while a
// missing row leaves the last kinds with null vi and en pointers, since unlisted elements are
// zero-initialised.
const LabelPair LABELS[KIND_COUNT] = {
    {"Zoom", "Zoom"},  // Zoom
    {"Lia", "Pan"},  // Pan
    {"Cuộn", "Scroll"},  // Scroll
    {"Xoay", "Rotate"},  // Rotate
    {"Xoay tròn", "Spin"},  // Spin
    {"Lắc lư", "Sway"},  // Sway
    {"Rung", "Shake"},  // Shake
    {"Trôi", "Drift"},  // Drift
    {"Nảy", "Bounce"},  // Bounce
    {"Nghiêng 3D", "3D tilt"},  // Tilt
    {"Quay quanh 3D", "3D orbit"},  // Orbit
    {"Lật", "Flip"},  // Flip
    {"Xoay 3D", "3D spin"},  // CardSpin
    {"3D chiều sâu", "3D depth"},  // Parallax
    {"Dolly zoom", "Dolly zoom"},  // Dolly
    {"Co giãn", "Squash"},  // Squash
    {"Thở", "Breathe"},  // Breathe
    {"Sóng", "Wave"},  // Wave
    {"Gợn nước", "Ripple"},  // Ripple
    {"Xoáy", "Swirl"},  // Swirl
    {"Phình", "Bulge"},  // Bulge
    {"Méo lỏng", "Wobble"},  // Wobble
    {"Sóng nhiệt", "Heat haze"},  // Heat
    {"Kính vạn hoa", "Kaleidoscope"},  // Kaleido
    {"Gương", "Mirror"},  // Mirror
    {"Lưới", "Grid"},  // Tile
    {"Đường hầm", "Tunnel"},  // Tunnel
    {"Tách màu RGB", "RGB split"},  // Rgb
    {"Glitch", "Glitch"},  // Glitch
    {"Vỡ pixel", "Pixelate"},  // Pixel
    {"Zoom blur", "Zoom blur"},  // ZoomBlur
    {"Mờ", "Blur"},  // Blur
    {"Phát sáng", "Glow"},  // Glow
    {"VHS", "VHS"},  // Vhs
    {"Đường quét", "Scanlines"},  // Scan
    {"Chớp", "Flash"},  // Flash
    {"Strobe", "Strobe"},  // Strobe
    {"Chớp đen", "Blackout"},  // Blackout
    {"Âm bản", "Invert"},  // Invert
    {"Đổi màu", "Hue cycle"},  // Hue
    {"Đen trắng", "B&W"},  // Gray
    {"Độ đậm màu", "Saturation"},  // Sat
    {"Tương phản", "Contrast"},  // Contrast
    {"Sáng", "Brightness"},  // Bright
    {"Phủ màu", "Tint"},  // Tint
    {"Tuyết", "Snow"},  // Snow
    {"Mưa", "Rain"},  // Rain
    {"Lấp lánh", "Sparkles"},  // Sparkle
    {"Light leak", "Light leak"},  // Leak
    {"Quét sáng", "Light sweep"},  // Sweep
    {"Viền tối", "Vignette"},  // Vignette
    {"Hạt phim", "Film grain"},  // Grain
    {"Letterbox", "Letterbox"},  // Letterbox
    {"Hiện dần", "Fade in"},  // FadeIn
    {"Tắt dần", "Fade out"},  // FadeOut
    {"Giật cục", "Stutter"},  // Stutter
    {"Đứng yên", "Hold"},  // Hold
    {"Vệt bóng mờ", "Trails"},  // Trails
    {"Đứng hình", "Freeze frame"},  // Freeze
    {"Màn đen", "Black screen"},  // Black
    {"Lia máy nhanh", "Whip pan"},  // Whip
    {"Tăng tốc dần", "Speed ramp up"},  // Ramp
};
// EV and EE are read with the same edge-mode index, so position i names one mode in both
// languages: index 3 is "lặp" and "repeat". Reordering one array without the other pairs the wrong
// words.
const char* const EV[EDGE_NAME_COUNT] = {"tự động", "lấp đầy", "gương", "lặp", "trong suốt"};
const char* const EE[EDGE_NAME_COUNT] = {"auto", "fill", "mirror", "repeat", "transparent"};
// Indexed by SectionLabel value, two rows to a source line; row 0 is the title of the part outside
// the section clauses, the one that plays in every other section.
const LabelPair SECTION_TITLES[SECTION_LABEL_COUNT] = {
    {"Đoạn khác", "Elsewhere"},          {"Đoạn intro", "Intro"},
    {"Đoạn build", "Build"},             {"Đoạn drop", "Drop"},
    {"Đoạn breakdown", "Breakdown"},     {"Đoạn outro", "Outro"},
};
// Reference colours in 0..1 RGB. Under squared distance a mid grey {0.5, 0.5, 0.5} lands on brown
// (0.01 + 0.01 + 0.0625 = 0.0825) rather than on white or black (0.75 each). Earlier entries win
// exact ties, so reordering rows can change the name a colour gets.
const PaletteEntry P[PALETTE_COUNT] = {
    {"đỏ", "red", {1.0f, 0.12f, 0.1f}},
    {"xanh dương", "blue", {0.15f, 0.4f, 1.0f}},
    {"xanh lá", "green", {0.2f, 1.0f, 0.3f}},
    {"vàng", "yellow", {1.0f, 0.85f, 0.15f}},
    {"tím", "purple", {0.65f, 0.25f, 1.0f}},
    {"hồng", "pink", {1.0f, 0.35f, 0.7f}},
    {"cam", "orange", {1.0f, 0.5f, 0.1f}},
    {"trắng", "white", {1.0f, 1.0f, 1.0f}},
    {"đen", "black", {0.0f, 0.0f, 0.0f}},
    {"xanh ngọc", "cyan", {0.0f, 1.0f, 0.9f}},
    {"nâu", "brown", {0.6f, 0.4f, 0.25f}},
};
// Each entry is a two- or three-byte UTF-8 sequence paired with TO at the same index. The rows are
// 66 lower-case vowels, then đ and Đ, then 8 typographic marks, then 66 upper-case vowels, 142 in
// all. Adding a row here without its TO row shifts every later replacement.
const char* const FROM[ACCENT_ROWS] = {
    "à", "á", "ả", "ã", "ạ", "ă", "ằ", "ắ", "ẳ", "ẵ", "ặ", "â", "ầ", "ấ", "ẩ", "ẫ", "ậ",
    "è", "é", "ẻ", "ẽ", "ẹ", "ê", "ề", "ế", "ể", "ễ", "ệ",
    "ì", "í", "ỉ", "ĩ", "ị",
    "ò", "ó", "ỏ", "õ", "ọ", "ô", "ồ", "ố", "ổ", "ỗ", "ộ", "ơ", "ờ", "ớ", "ở", "ỡ", "ợ",
    "ù", "ú", "ủ", "ũ", "ụ", "ư", "ừ", "ứ", "ử", "ữ", "ự",
    "ỳ", "ý", "ỷ", "ỹ", "ỵ",
    "đ",
    "Đ",
    "“",
    "”",
    "→",
    "×",
    "°",
    "·",
    "—",
    "…",
    "À", "Á", "Ả", "Ã", "Ạ", "Ă", "Ằ", "Ắ", "Ẳ", "Ẵ", "Ặ", "Â", "Ầ", "Ấ", "Ẩ", "Ẫ", "Ậ",
    "È", "É", "Ẻ", "Ẽ", "Ẹ", "Ê", "Ề", "Ế", "Ể", "Ễ", "Ệ",
    "Ì", "Í", "Ỉ", "Ĩ", "Ị",
    "Ò", "Ó", "Ỏ", "Õ", "Ọ", "Ô", "Ồ", "Ố", "Ổ", "Ỗ", "Ộ", "Ơ", "Ờ", "Ớ", "Ở", "Ỡ", "Ợ",
    "Ù", "Ú", "Ủ", "Ũ", "Ụ", "Ư", "Ừ", "Ứ", "Ử", "Ữ", "Ự",
    "Ỳ", "Ý", "Ỷ", "Ỹ", "Ỵ",
};
// Replacements need not be one byte. "°" (two bytes) becomes the four-byte " deg", so "90°" turns
// into "90 deg", and "→" becomes "->". Both "·" and "—" map to "-".
const char* const TO[ACCENT_ROWS] = {
    "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a",
    "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e",
    "i", "i", "i", "i", "i",
    "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o", "o",
    "u", "u", "u", "u", "u", "u", "u", "u", "u", "u", "u",
    "y", "y", "y", "y", "y",
    "d",
    "D",
    "\"",
    "\"",
    "->",
    "x",
    " deg",
    "-",
    "-",
    "...",
    "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A",
    "E", "E", "E", "E", "E", "E", "E", "E", "E", "E", "E",
    "I", "I", "I", "I", "I",
    "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O", "O",
    "U", "U", "U", "U", "U", "U", "U", "U", "U", "U", "U",
    "Y", "Y", "Y", "Y", "Y",
};

}  // namespace knt
