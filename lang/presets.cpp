/*
 * Holds the preset table as a fixed array of name and prompt pairs in selector order, and
 * presets() copies it into a vector once, then hands every caller a reference to that same vector.
 * Each entry points at string literals, so the pointers stay valid for the whole run of the
 * program.
 */
#include "lang/presets.h"

#include <iterator>

namespace knt {

namespace {

// Selector order. Every prompt stays within the lexicon's vocabulary.
const Preset PRESETS[] = {
    {"Beat Zoom", "zoom đập theo nhịp"},
    {"Kick Punch", "zoom đập mạnh theo kick, rung theo nhịp, chớp trắng nhẹ nhịp 1"},
    {"Ken Burns", "zoom vào chậm, lia sang phải nhẹ"},
    {"Dream Float", "trôi bồng bềnh, phát sáng nhẹ, thở chậm"},
    {"Sway 2 Bars", "lắc lư mỗi 2 ô nhịp"},
    {"Tick Tock", "xoay qua lại theo nhịp"},
    {"3D Orbit", "quay quanh 3D, chiều sâu"},
    {"Parallax 2.5D", "3D chiều sâu, zoom vào rất chậm"},
    {"Drop Hit", "drop"},
    {"Glitch Beat", "glitch theo nhịp, tách màu theo nhịp, rung nhẹ"},
    {"Strobe 1/8", "strobe nửa nhịp"},
    {"Tunnel", "đường hầm, xoay chậm"},
    {"Kaleido 8", "kính vạn hoa 8 cánh xoay chậm"},
    {"Mirror Bounce", "gương 4 chiều, nảy theo nhịp"},
    {"Water", "gợn nước, sóng nhẹ"},
    {"Slow Spin", "xoay tròn 1 vòng mỗi 4 ô nhịp"},
    {"Squash Dance", "co giãn theo nhịp, nảy theo nhịp"},
    {"Build Up 4 Bars",
     "zoom vào 4 ô nhịp tăng dần, rung tăng dần rồi zoom đập rất mạnh theo nhịp 4 ô nhịp"},
    {"VHS Retro", "vhs, rung nhẹ, đường quét"},
    {"Snow Night", "tuyết rơi, zoom vào chậm, viền tối"},
    {"Rain Mood", "mưa, trôi nhẹ, tối nhẹ"},
    {"Hue On Beat", "đổi màu theo nhịp"},
    {"Heartbeat", "nhịp tim, viền tối"},
    {"Grid 3x3", "lưới 3x3 theo nhịp"},
    {"Shake Off-beat", "rung mạnh nghịch phách"},
    {"Flip Every Bar", "lật mỗi ô nhịp"},
    {"Swirl Pulse", "xoáy theo nhịp"},
    {"Old Film", "phim cũ"},
    {"Light Sweep", "quét sáng mỗi ô nhịp, phát sáng nhẹ"},
    {"Zoom In / Out", "zoom vào 2 ô nhịp rồi zoom ra 2 ô nhịp"},
    {"Trails Spin", "vệt bóng mờ, xoay tròn chậm"},
    {"Freeze Beat 4", "zoom đập theo nhịp, đứng hình nhịp 4"},
    {"Whip On The 1", "lia máy nhanh nhịp 1, zoom vào chậm"},
};

}  // namespace

// The array's own bounds feed the vector's range constructor, so adding or removing an entry above
// needs no count updated here.
const std::vector<Preset>& presets() {
  // Built on the first call; the initialisation of a function-local static is thread-safe.
  static const std::vector<Preset> table(std::begin(PRESETS), std::end(PRESETS));
  // Callers get a reference, not a copy; the vector is const, so every call sees the same entries
  // in the same order.
  return table;
}

}  // namespace knt
