// A dummy effect built on the FFGL layer, one parameter of each kind, used to check what a
// host sees through plugMain. It draws nothing and needs no GL.
//
//   0 "Amount"  standard 0..200, default 150   3 "Trigger" event, default 0
//   1 "Mode"    option Soft 0 / Hard 1 / Wild 2, default 1   4 "Caption" text, default "hello"
//   2 "Enabled" boolean, default 1              5 "Secret"  standard, default 0.5, hidden
//
// It logs its life through LogToHost: "created", "set <i>", "text <i>", "init", "connect",
// "events", "deinit", "destroyed". A rising "Trigger" raises value events for 0 and 4 and
// toggles the visibility of 5. Setting "Amount" to 666 throws. InitGL fails for a viewport
// of width 0.
#pragma once

#include <atomic>

// Only reachable when the effect is linked statically: makes "Enabled" refuse its value,
// so that setting the declared defaults fails.
extern std::atomic<bool> g_testEffectRefusesDefaults;
