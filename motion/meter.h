// The meter the whole system counts in: a bar is four beats. Prompts count bars of four beats,
// the host's bar phase runs once over four beats, and a song's bars are four of its beats.
#pragma once

namespace knt {

constexpr int BEATS_PER_BAR = 4;

}  // namespace knt
