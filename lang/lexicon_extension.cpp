// How VJs actually type: beat numbers after "on", plural and street spellings, slang and song
// words. These rows come after the phrase table and use the same tags; at equal length they are
// tried before its rows, so a row here that shares a phrase with the table must carry a matching
// condition (a number after it, its exact marks) unless it is meant to replace that phrase.
#include "lang/lexicon_tables.h"

namespace knt {

const RawRow EXTENSION[] = {
    // Beat numbers: "flash on the 1", "shake on 2 and 4", "chớp trên 1 và 3". Only when beat
    // numbers follow; otherwise "on" stays a filler ("zoom on 2 bars", "on 8 bit") and "trên"
    // and "vào" keep their usual meaning.
    {"on", nullptr, "beatidx nextnum beatsonly"},               // "on 1 and 3"
    {"on the", nullptr, "beatidx nextnum beatsonly"},           // "on the 2 and 4"
    {"tren", "trên", "beatidx nextnum dir:u"},                  // "trên 1 và 3"
    {"vao", "vào", "beatidx nextnum sign:+"},                   // "chớp vào 1 và 3"
    // Plurals and everyday spellings.
    {"kicks", nullptr, "sync mask:1111"},                       // every kick drum hit
    {"snares", nullptr, "sync mask:1010"},                      // the snare on 2 and 4
    {"claps", nullptr, "sync mask:1010"},                       // the clap on 2 and 4
    {"hats", nullptr, "sync mask:4444"},                        // hi-hats on the off-beat
    {"hi hats", nullptr, "sync mask:4444"},
    {"hihats", nullptr, "sync mask:4444"},
    {"colors", nullptr, "stop"},                                // as "color"
    {"colours", nullptr, "stop"},
    {"hue cycle", nullptr, "act:hue"},                          // as "color cycle"
    {"building", nullptr, "build:1"},                           // as "build up"
    {"zum", nullptr, "act:zoom"},                               // zoom as it sounds
    {"vo", "vô", "sign:+"},                                     // "zoom vô": in, as "vào"
    // Slang for letting the picture go wild.
    {"quay", "quẩy", "act:shake sync str:1.7 acconly"},         // party hard: shake on the beat
    {"quay len", "quẩy lên", "act:shake sync str:1.7 acconly"},
    {"phe", "phê", "act:wobble acconly"},                       // high, trippy: liquid warping
    {"cuong", "cuồng", "act:glitch sync str:1.7 acconly"},      // frenzy: hard glitch on the beat
    {"cuong nhiet", "cuồng nhiệt", "act:glitch sync str:1.7"},
    {"bung", nullptr, "act:zoom sync shape:punch str:1.7"},     // burst: hard zoom punch
    {"bung lua", "bung lụa", "act:zoom sync shape:punch str:1.7"},
    // Song sections. A rising build (build up, riser, lên dần) with nothing to build becomes a
    // zoom growing towards the end of its step (see the parser); these are the other sections.
    {"intro", nullptr, "act:fadein"},                           // the picture comes in
    {"outro", nullptr, "act:fadeout"},                          // the picture goes away
    {"breakdown", nullptr, "act:breathe rate:0.5"},             // calm: slow breathing
    {"break down", nullptr, "act:breathe rate:0.5"},
    {"chorus", nullptr, "act:zoom sync shape:punch"},           // the full groove: beat punches
    {"diep khuc", "điệp khúc", "act:zoom sync shape:punch"},
    {"verse", nullptr, "act:drift"},                            // the story part: easy drift
    {"khi", nullptr, "stop"},                                   // "chớp khi drop"
    {"when", nullptr, "stop"},                                  // "flash when the drop hits"
    // To black, not to transparency: the picture darkens over the step until it is black.
    {"fade to black", nullptr, "act:bright sign:- str:4 build:1"},
    {"fade black", nullptr, "act:bright sign:- str:4 build:1"},
    {"toi dan", "tối dần", "act:bright sign:- str:4 build:1"},
};
const size_t EXTENSION_COUNT = sizeof(EXTENSION) / sizeof(EXTENSION[0]);

}  // namespace knt
