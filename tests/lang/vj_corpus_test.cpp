// Prompts typed the way VJs type them (Vietnamese with and without marks, English, mixed, slang,
// typing slips, song words) and the facts each must give.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "describe/describe.h"
#include "lang/parser.h"
#include "motion/program.h"

namespace {

// The facts of a program a VJ cares about, one short line: steps joined by " > ", each step's
// length in beats when set ("8b: "), its ops joined by " + ", each op its kind with "~" when
// beat-synced, "@" and the mask, "/" and the period in beats, "+" when strong (above 1.25), "-"
// when soft (below 0.8), "^" when building, "v" when dying down; " ?" when a word was not
// understood. A prompt with section clauses gives each part as "label: steps", joined by " | ".
std::string stepFacts(const std::vector<knt::Step>& steps) {
  // The fact line grows one piece at a time, and its order is fixed: step length, kind, "~",
  // "@mask", "/period", then the strength and build marks. Every expected string in CORPUS relies
  // on that order, e.g. "zoom~@1111+".
  std::string out;
  // Scratch space for the three snprintf pieces. snprintf cuts its output to fit the 32 bytes, so
  // even an odd value cannot run past the end.
  char buf[32];
  for (size_t s = 0; s < steps.size(); ++s) {
    const knt::Step& step = steps[s];
    // The separator is written before every step except the first, so a one-step program has no "
    // > " at all.
    if (s > 0) out += " > ";
    // A length of zero or less means no length was set, so no prefix is written. In "build up 8
    // bars then drop" the first step has 32 beats and prints "32b: ", while the drop step has
    // none.
    if (step.beats > 0) {
      // %g drops trailing zeros, so 32.0 prints as "32b: " and 0.5 would print as "0.5b: ".
      std::snprintf(buf, sizeof buf, "%gb: ", step.beats);
      out += buf;
    }
    // Ops within one step play together and are joined by " + ". Steps play one after another and
    // are joined by " > ".
    for (size_t k = 0; k < step.ops.size(); ++k) {
      const knt::Op& op = step.ops[k];
      if (k > 0) out += " + ";
      // The kind's name leads each op; the marks after it are appended in a fixed order.
      out += knt::kindName(op.kind);
      // The sync mark comes right after the name and before the mask. That is why "zoom theo kick"
      // reads "zoom~@1111" and not "zoom@1111~".
      if (op.sync) out += "~";
      // A mask of zero writes nothing, so a plain beat sync such as "zoom on beat" reads just
      // "zoom~".
      if (op.mask != 0) {
        // The mask is printed as at least four hex digits with leading zeros. "zoom on the 1"
        // expects "@0001" and "zoom on 1 and 3" expects "@0101".
        std::snprintf(buf, sizeof buf, "@%04x", op.mask);
        out += buf;
      }
      // A period of zero means none. A positive one is printed in beats with %g: "xoay mỗi ô nhịp"
      // gives "/4", "sway every 2 bars" gives "/8", and "zoom 1/8" gives "/0.5".
      if (op.periodBeats > 0) {
        std::snprintf(buf, sizeof buf, "/%g", op.periodBeats);
        out += buf;
      }
      // The two thresholds leave a gap, so any amount from 0.8 through 1.25, both included, adds
      // no mark. An amount of 1.5 gives "+", 0.5 gives "-", and exactly 1.25 gives nothing.
      if (op.amount > 1.25f) out += "+";
      if (op.amount < 0.8f) out += "-";
      // Only the sign of build is shown, never its size. A positive build prints "^", as in "zoom
      // tăng dần" giving "zoom^", and a negative one prints "v".
      if (op.build > 0) out += "^";
      if (op.build < 0) out += "v";
    }
  }
  // An empty step list gives an empty string, so a program with no steps and no unknown words
  // reads as "".
  return out;
}

// Turns a parsed program into the one-line fact form that CORPUS expects. Sectioned programs are
// printed per section; otherwise the flat step list is printed.
std::string programFacts(const knt::Program& p) {
  std::string out;
  // The first section gets no leading " | " because out is still empty. After that, out always
  // holds at least the label and ": ", so every later section is separated.
  for (const knt::Section& section : p.sections)
    out += (out.empty() ? "" : " | ") + std::string(knt::sectionName(section.label)) + ": " +
           stepFacts(section.steps);
  // Flat steps are printed only when there are no sections. When sections exist, p.steps does not
  // appear in the line at all, and the part outside the named sections shows up as its own
  // labelled section, as in "outside: drift- | drop: zoom~ > rotate".
  if (p.sections.empty()) out = stepFacts(p.steps);
  // Unknown words are only flagged, never listed, and the flag goes after everything else,
  // sections included, so one unread word adds just " ?".
  if (!p.unknown.empty()) out += " ?";
  return out;
}

// One corpus entry pairs a prompt, exactly as typed with Vietnamese marks in UTF-8, with the full
// fact line it must produce.
struct CorpusCase {
  const char* prompt;
  // The whole line must match character for character, so an extra op, a missing "~" or a step
  // length that changes breaks the case.
  const char* facts;
};

// Each entry is checked on its own, so the order of entries does not matter, and a prompt listed
// twice is simply checked twice. Marked and unmarked spellings of the same Vietnamese phrase are
// paired to expect the same facts.
const CorpusCase CORPUS[] = {
    {"zoom on the 1", "zoom~@0001"},
    {"zoom on 1 and 3", "zoom~@0101"},
    {"shake on the 2 and 4", "shake~@1010"},
    {"flash on the 1", "flash~@0001"},
    {"strobe on 2 and 4", "strobe~@1010"},
    {"zoom on beat", "zoom~"},
    {"zoom on the beat", "zoom~"},
    {"pulse zoom on beat", "zoom~"},
    {"zoom đập theo nhịp", "zoom~"},
    {"zoom dap theo nhip", "zoom~"},
    {"zoom đập mạnh theo kick", "zoom~@1111+"},
    {"zoom theo kick", "zoom~@1111"},
    {"flash on the kicks", "flash~@1111"},
    {"flash on kicks", "flash~@1111"},
    {"zoom on the kicks", "zoom~@1111"},
    {"shake on the snares", "shake~@1010"},
    {"flash on snares", "flash~@1010"},
    {"strobe on the hats", "strobe~@4444"},
    {"glitch on hats", "glitch~@4444"},
    {"zoom on the claps", "zoom~@1010"},
    {"chớp trên 1 và 3", "flash~@0101"},
    {"chop tren 1 va 3", "flash~@0101"},
    {"rung vào 2 và 4", "shake~@1010"},
    {"nhịp 1 và 3 chớp", "flash~@0101"},
    {"flash nhịp 1", "flash~@0001"},
    {"rung theo nhịp 2 và 4", "shake~@1010"},
    {"zoom theo nhịp 1 và 3", "zoom~@0101"},
    {"chớp trắng nhịp 1", "flash~@0001"},
    {"zoom every 2 beats", "zoom~/2"},
    {"zoom mỗi 2 nhịp", "zoom~/2"},
    {"xoay mỗi ô nhịp", "rotate~/4"},
    {"flip every bar", "flip~/4"},
    {"lật mỗi ô nhịp", "flip~/4"},
    {"sway every 2 bars", "sway~/8"},
    {"lắc lư mỗi 2 ô nhịp", "sway~/8"},
    {"zoom 1/8", "zoom~/0.5"},
    {"strobe nửa nhịp", "strobe~/0.5"},
    {"strobe half beat", "strobe~/0.5"},
    {"shak hard", "shake+"},
    {"shak manh", "shake+"},
    {"rotat slowly", "rotate"},
    {"rotat cham", "rotate"},
    {"glich nhẹ", "glitch-"},
    {"glich theo nhip", "glitch~"},
    {"kaleidoscop", "kaleido"},
    {"kaleidoscop 8 canh", "kaleido"},
    {"stobe fast", "strobe"},
    {"ripple slowy", "ripple"},
    {"zum vao theo nhip", "zoom~"},
    {"zum vào", "zoom"},
    {"zoom vô", "zoom"},
    {"zoom vo cham", "zoom"},
    {"zoom vào chậm", "zoom"},
    {"zoom in slowly", "zoom"},
    {"slow zoom in", "zoom"},
    {"zoom out fast", "zoom"},
    {"zoom ra nhanh", "zoom"},
    {"xoay chậm", "rotate"},
    {"xoay trái", "rotate"},
    {"rotate left slowly", "rotate"},
    {"spin fast", "spin"},
    {"xoay tròn nhanh", "spin"},
    {"lắc lư nhẹ", "sway-"},
    {"lac lu nhe", "sway-"},
    {"sway gentle", "sway-"},
    {"gentle sway", "sway-"},
    {"rung nhẹ", "shake-"},
    {"rung manh", "shake+"},
    {"shake hard", "shake+"},
    {"shake really hard", "shake+"},
    {"heavy shake on beat", "shake~+"},
    {"trôi nhẹ", "drift-"},
    {"drift slowly", "drift"},
    {"trôi bồng bềnh", "drift"},
    {"float dreamy", "drift + glow"},
    {"thở chậm", "breathe"},
    {"breathe slow", "breathe"},
    {"nảy theo nhịp", "bounce~"},
    {"bounce on beat", "bounce~"},
    {"co giãn theo nhịp", "squash~"},
    {"squash on beat", "squash~"},
    {"glitch", "glitch"},
    {"glitch mạnh theo nhịp", "glitch~+"},
    {"rgb split on beat", "rgb~"},
    {"tách màu theo nhịp", "rgb~"},
    {"vhs", "vhs"},
    {"vhs rung nhẹ", "vhs + shake-"},
    {"kính vạn hoa 8 cánh", "kaleido"},
    {"kinh van hoa", "kaleido"},
    {"kaleidoscope 6", "kaleido"},
    {"gương 4 chiều", "mirror"},
    {"mirror", "mirror"},
    {"đường hầm xoay chậm", "tunnel + rotate"},
    {"tunnel", "tunnel"},
    {"xoáy theo nhịp", "swirl~"},
    {"swirl", "swirl"},
    {"gợn nước", "ripple"},
    {"ripple", "ripple"},
    {"sóng nhẹ", "wave-"},
    {"wave", "wave"},
    {"strobe", "strobe"},
    {"strobe fast", "strobe"},
    {"chớp trắng", "flash"},
    {"flash white on beat", "flash~"},
    {"chớp đen theo nhịp", "blackout~"},
    {"blackout on beat", "blackout~"},
    {"âm bản theo nhịp", "invert~"},
    {"invert on beat", "invert~"},
    {"đổi màu theo nhịp", "hue~"},
    {"hue cycle slow", "hue"},
    {"đen trắng", "gray"},
    {"black and white", "gray"},
    {"phát sáng nhẹ", "glow-"},
    {"glow", "glow"},
    {"viền tối", "vignette"},
    {"vignette", "vignette"},
    {"tuyết rơi", "snow"},
    {"snow", "snow"},
    {"mưa", "rain"},
    {"rain", "rain"},
    {"lấp lánh", "sparkle"},
    {"sparkles", "sparkle"},
    {"quét sáng mỗi ô nhịp", "sweep~/4"},
    {"light sweep", "sweep"},
    {"hạt phim", "grain"},
    {"film grain", "grain"},
    {"phim cũ", "grain + vignette + sat + shake-"},
    {"old film", "grain + vignette + sat + shake-"},
    {"drop", "zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"the drop", "zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"build up 8 bars then drop", "32b: zoom^ > zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"build up 4 bars rồi drop", "16b: zoom^ > zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"buildup then drop", "zoom^ > zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"riser 8 bars then drop", "32b: zoom^ > zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"lên dần 4 ô nhịp rồi drop", "16b: zoom^ > zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"build up", "zoom^"},
    {"tăng dần 8 ô nhịp", "32b: zoom^"},
    {"zoom tăng dần", "zoom^"},
    {"rung tăng dần", "shake^"},
    {"zoom in building", "zoom^"},
    {"fade to black over 8 bars", "32b: bright+^"},
    {"fade to black", "bright+^"},
    {"tối dần", "bright+^"},
    {"tối dần 4 ô nhịp", "16b: bright+^"},
    {"fade in", "fadein"},
    {"hiện dần", "fadein"},
    {"fade out 4 bars", "16b: fadeout"},
    // "khi" / "when" before a section word make a section clause: the flash plays in the drop.
    {"flash khi drop", "drop: flash"},
    {"chớp khi drop", "drop: flash"},
    {"strobe when drop", "drop: strobe"},
    {"shake when the drop", "drop: shake"},
    {"breakdown: trôi nhẹ; drop: zoom đập rất mạnh theo nhịp", "breakdown: drift- | drop: zoom~+"},
    {"zoom mạnh on the drop, nhẹ ở đoạn breakdown", "drop: zoom+ | breakdown: drift-"},
    {"zoom manh on the drop, nhe o doan breakdown", "drop: zoom+ | breakdown: drift-"},
    {"slow drift in the breakdown, hard zoom on the drop", "breakdown: drift | drop: zoom+"},
    {"trôi nhẹ, đoạn drop zoom đập rồi xoay", "outside: drift- | drop: zoom~ > rotate"},
    {"intro: fade in 4 bars; drop: bung; outro: fade out", "intro: 16b: fadein | drop: zoom~+ | outro: fadeout"},
    {"quẩy lên", "shake~+"},
    {"quẩy", "shake~+"},
    {"quẩy theo nhịp", "shake~+"},
    {"phê", "wobble"},
    {"phê chậm", "wobble"},
    {"cuồng", "glitch~+"},
    {"cuồng nhiệt", "glitch~+"},
    {"bung", "zoom~+"},
    {"bung lụa", "zoom~+"},
    {"breakdown", "breathe"},
    {"break down slow", "breathe"},
    {"intro", "fadein"},
    {"intro 4 bars", "16b: fadein"},
    {"outro", "fadeout"},
    {"chorus", "zoom~"},
    {"điệp khúc", "zoom~"},
    {"verse", "drift"},
    {"intro 8 bars then chorus", "32b: fadein > zoom~"},
    {"breakdown 8 bars then drop", "32b: breathe > zoom~+ + shake~ + rgb~ + flash~@0001"},
    {"chorus rồi breakdown", "zoom~ > breathe"},
    {"strobe colors", "strobe"},
    {"strobe colours", "strobe"},
    {"đổi màu", "hue"},
    {"zoom đỏ", "zoom + tint"},
    {"tint red", "tint"},
    {"phủ màu xanh dương", "tint"},
    {"zoom rồi xoay", "zoom > rotate"},
    {"zoom then rotate", "zoom > rotate"},
    {"zoom 2 bars then spin 2 bars", "8b: zoom > 8b: spin"},
    {"zoom vào 2 ô nhịp rồi zoom ra 2 ô nhịp", "8b: zoom > 8b: zoom"},
    {"zoom in 4 bars then zoom out 4 bars", "16b: zoom > 16b: zoom"},
    {"rung 4 nhịp rồi chớp 4 nhịp", "4b: shake > 4b: flash"},
    {"zoom, xoay chậm", "zoom + rotate"},
    {"zoom + shake", "zoom + shake"},
    {"zoom and shake on beat", "zoom~ + shake~"},
    {"zoom và rung theo nhịp", "zoom~ + shake~"},
    {"zoom xoay theo nhịp", "zoom~ + rotate~"},
    {"zoom, không rung", "zoom"},
    {"zoom nhẹ theo nhịp, trôi nhẹ", "zoom~- + drift-"},
    {"pulse zoom on beat, gentle sway", "zoom~ + sway-"},
    {"zoom đập mạnh theo kick, rung theo nhịp, chớp trắng nhẹ nhịp 1", "zoom~@1111+ + shake~ + flash~@0001-"},
    {"tilt 3d", "tilt"},
    {"nghiêng 3D", "tilt"},
    {"quay quanh 3D", "orbit"},
    {"3d orbit", "orbit"},
    {"lật", "flip"},
    {"flip", "flip"},
    {"co giãn", "squash"},
    {"tối nhẹ", "bright-"},
    {"sáng lên theo nhịp", "bright~"},
    {"pixel", "pixel"},
    {"vỡ pixel", "pixel"},
    {"blur", "blur"},
    {"mờ", "blur"},
    {"zoom blur on beat", "zoomblur~"},
    {"letterbox", "letterbox"},
    {"light leak", "leak"},
    {"stutter", "stutter"},
    {"giật cục", "stutter"},
};

// EXPECT_EQ rather than ASSERT_EQ keeps the loop going after a mismatch, so one run reports every
// failing prompt and names each one.
TEST(VjCorpus, EveryPromptReadsAsMeant) {
  // Every prompt goes through parsePrompt and programFacts alone. No describe text is compared
  // here, so the wording shown to the VJ can change without breaking this test.
  for (const CorpusCase& c : CORPUS)
    EXPECT_EQ(programFacts(knt::parsePrompt(c.prompt)), c.facts) << "prompt: " << c.prompt;
}

// Lengths, binding, directions, counting words, freezing, speed and strength words, beat
// numbers after "ở nhịp", fillers, pulses of other actions and repeated letters, typed in
// English, Vietnamese and Vietnamese without marks, with the AI Read text each must give.
struct ReadCase {
  // The prompt as typed, which can contain typing slips whose correction the expected text then
  // reports.
  const char* prompt;
  // The exact English text describe must return within a 480-character limit. Parts after " | "
  // list removed effects and words read as another word, with the word quoted in curly quotes as
  // in "read “pulsat” as “pulsate”".
  const char* read;
};

// Each case is compared against the whole describe string, not a fragment, so any change in
// punctuation, "·" separators or bracketed strengths such as "(slow)" must be matched here.
const ReadCase READS[] = {
    {"xoay, không zoom đập", "Rotate CW · on every beat | removed: Zoom"},
    {"xoay, khong zoom dap", "Rotate CW · on every beat | removed: Zoom"},
    {"rotate, no pulse", "Rotate CW · on every beat | removed: Zoom"},
    {"xoay, don't pulsat", "Rotate CW · on every beat | removed: Zoom | read “pulsat” as “pulsate”"},
    {"zoom in slowly over 8 bars then cut back", "Zoom in · over 8 bars (slow)"},
    {"zoom vào chậm trong 8 ô nhịp", "Zoom in · over 8 bars (slow)"},
    {"zoom vao cham trong 8 o nhip", "Zoom in · over 8 bars (slow)"},
    {"xoay nhanh trong 4 nhịp", "Rotate CW · over 1 bar (fast)"},
    {"slow drift and gentle sway", "Drift (slow) + Sway (subtle)"},
    {"fast spin and subtle shake", "Spin CW (fast) + Shake (subtle)"},
    {"xoay nhanh và rung nhẹ", "Rotate CW (fast) + Shake (subtle)"},
    {"xoay nhanh va rung nhe", "Rotate CW (fast) + Shake (subtle)"},
    {"red snow and white flash", "Snow red + Flash white · on every beat"},
    {"drift slowly and sway gently", "Drift (slow) + Sway (subtle)"},
    {"drift left", "Drift + Pan left"},
    {"drift up slowly", "Drift (slow) + Pan up (slow)"},
    {"trôi sang trái chậm", "Drift (slow) + Pan left (slow)"},
    {"troi sang trai cham", "Drift (slow) + Pan left (slow)"},
    {"trôi lên", "Drift + Pan up"},
    {"zoom every other bar", "Zoom in · every 2 bars"},
    {"flash every other beat", "Flash · every 2 beats"},
    {"flash every 3rd beat", "Flash · every 3 beats"},
    {"shake every third bar", "Shake · every 3 bars"},
    {"chớp cách nhịp", "Flash · every 2 beats"},
    {"chop cach 1 nhip", "Flash · every 2 beats"},
    {"zoom cách một ô nhịp", "Zoom in · every 2 bars"},
    {"flash on the and", "Flash · off-beat"},
    {"strobe on the ands", "Strobe · off-beat"},
    {"xoay, freeze on beat 4", "Rotate CW + Freeze frame · beats 4"},
    {"xoay, đóng băng nhịp 4", "Rotate CW + Freeze frame · beats 4"},
    {"xoay, dong bang nhip 4", "Rotate CW + Freeze frame · beats 4"},
    {"zoom đập, freeze frame on beat 2 and 4", "Zoom in · on every beat + Freeze frame · beats 2 & 4"},
    {"shake double speed, half intensity", "Shake (subtle, fast)"},
    {"rung gấp đôi tốc độ, nửa cường độ", "Shake (subtle, fast)"},
    {"rung gap doi toc do, nua cuong do", "Shake (subtle, fast)"},
    {"glitch half speed, double intensity", "Glitch (strong, slow)"},
    {"shake intensity 50%", "Shake (subtle)"},
    {"chop trang o nhip 1", "Flash white · beat 1 of each bar"},
    {"chớp trắng ở nhịp 1", "Flash white · beat 1 of each bar"},
    {"chớp ở nhịp 2 và 4", "Flash · beats 2 & 4"},
    // Typed without marks, "o nhip" after a number is still bars, "o" after a number still
    // cells, and "cu" still "cứ" (every).
    {"zoom 2 o nhip", "Zoom in · over 2 bars"},
    {"lưới 3 o", "Grid 3×3"},
    {"zoom cu 2 nhip", "Zoom in · every 2 beats"},
    {"zoom mạnh vào mỗi cú kick", "Zoom in · every beat (strong)"},
    {"zoom manh vao moi cu kick", "Zoom in · every beat (strong)"},
    // "ở đoạn cuối" (in the last part) is the outro.
    {"nhẹ ở đoạn cuối", "Outro: Drift (subtle)"},
    {"rung nhe o doan cuoi", "Outro: Shake (subtle)"},
    {"blur pulse on beat", "Blur · on every beat"},
    {"mờ đập theo nhịp", "Blur · on every beat"},
    {"glitch pulse", "Glitch · on every beat"},
    {"pixel pulse on the snare", "Pixelate · beats 2 & 4"},
    {"xoay, không blur pulse", "Rotate CW · on every beat | removed: Blur"},
    {"blur and pulse", "Blur + Zoom in · on every beat"},
    {"zooom pulse on beat", "Zoom in · on every beat | read “zooom” as “zoom”"},
    {"zoomm theo nhịp", "Zoom in · on every beat | read “zoomm” as “zoom”"},
    {"spinnn fast", "Spin CW (fast) | read “spinnn” as “spin”"},
    {"sloooow zoom", "Zoom in (slow) | read “sloooow” as “slow”"},
};

// The same prompt is parsed afresh for each case and described in English only, with the limit
// fixed at 480. A result longer than the limit would be compared after describe has shortened it.
TEST(VjCorpus, RoundTwoReadsAsMeant) {
  // Like the corpus test, this test uses EXPECT_EQ and attaches the prompt, so every mismatch is
  // reported in one run.
  for (const ReadCase& c : READS)
    EXPECT_EQ(knt::describe(knt::parsePrompt(c.prompt), knt::Lang::English, 480), c.read)
        << "prompt: " << c.prompt;
}

}  // namespace
