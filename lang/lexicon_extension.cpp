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
    // Words about the music, not the motion: a genre names neither a strength ("deep house",
    // "hard techno") nor a beat ("drum and bass"); "chill" stays a mood.
    {"deep house", nullptr, "stop music"},
    {"tech house", nullptr, "stop music"},
    {"hard techno", nullptr, "stop music"},
    {"techno", nullptr, "stop music"},
    {"house", nullptr, "stop music"},
    {"drum and bass", nullptr, "stop music"},
    {"drum n bass", nullptr, "stop music"},
    {"dnb", nullptr, "stop music"},
    {"trap", nullptr, "stop music"},
    {"lofi", nullptr, "stop music"},
    {"lo fi", nullptr, "stop music"},
    {"edm", nullptr, "stop music"},
    {"hiphop", nullptr, "stop music"},
    {"hip hop", nullptr, "stop music"},
    {"ballad", nullptr, "stop music"},
    {"remix", nullptr, "stop music"},
    {"nhac", "nhạc", "stop music"},                             // "nhạc bay": the music flies
    // "cam" is the camera after English words ("shake the cam"), the colour orange elsewhere.
    {"cam", nullptr, "stop flatprev:the,my,your,this,shaky,handheld,web,action"},
    {"cam shake", nullptr, "act:shake"},
    // Corrections: what follows replaces what it names before ("zoom, à không, xoay").
    {"a khong", "à không", "undo"},
    {"a ko", "à ko", "undo"},
    {"a nham", "à nhầm", "undo"},
    {"nham", "nhầm", "undo"},
    {"y la", "ý là", "undo"},
    {"no wait", nullptr, "undo"},
    {"wait no", nullptr, "undo"},
    {"i mean", nullptr, "undo"},
    {"sorry", nullptr, "undo"},
    // "đừng" typed without marks, before what it forbids ("dung manh qua", "dung xoay");
    // otherwise "dung" stays the filler it is ("dừng").
    {"dung", nullptr, "neg flatnext:manh,nhanh,cham,zoom,xoay,quay,rung,lac,giat,chop,nhay,flash,strobe,shake,glitch,blur,mo,nhun,nay,lat,toi,sang,de,cho,lam,co,bat,mirror,kaleido,rgb,pixel,tint,spin,rotate,bounce,sway,tilt,flip,hue,invert,fade,guong,doi"},
    // Leaving something out: "skip the strobe", "bỏ qua phách 3", "except beat 3" (before beat
    // words only: "except" names no effect to switch off).
    {"skip", nullptr, "neg"},
    {"bo qua", "bỏ qua", "neg"},
    {"except", nullptr, "neg flatnext:beat,beats,on,the"},
    // "but" starts a clause of its own, as a comma does ("zoom mỗi phách nhưng phách 1 mạnh
    // hơn"); typed without marks "nhung" stays the listed "những".
    {"but", nullptr, "comma"},
    {"nhung", "nhưng", "comma acconly"},
    // "no" typed without marks after a Vietnamese word is "nó" (it): "cho no thở" lets it
    // breathe.
    {"no", nullptr, "stop flatprev:cho,lam,hinh,de,muon,thay,khi,ma,la,giup"},
    // Chatter that says nothing about the motion: "just", "only", "please", "thôi" (that's
    // all), "chỉ" (only), "luôn" (right away), "chỉnh" (adjust), "trước" (before).
    {"just", nullptr, "stop"},
    {"only", nullptr, "stop"},
    {"pls", nullptr, "stop"},
    {"plz", nullptr, "stop"},
    {"thoi", "thôi", "stop"},
    {"chi", "chỉ", "stop"},
    {"luon", "luôn", "stop"},
    {"chinh", "chỉnh", "stop"},
    {"bat", "bật", "stop"},                                     // "bật snow": switch on
    {"truoc", "trước", "stop"},
    {"gi", "gì", "stop"},
    {"cung", "cũng", "stop acconly"},
    {"vay", "vậy", "stop"},
    {"moi nguoi", "mọi người", "stop"},
    {"minh", "mình", "stop"},
    {"ban", "bạn", "stop"},
    {"oi", "ơi", "stop"},
    {"nua", "nữa", "stop acconly"},
    // Everyday words for amounts, the light sweep and a warm or cold grade.
    {"xiu", "xíu", "str:0.55"},                                 // "1 xíu": a little
    {"hoi", "hơi", "str:0.7"},                                  // "hơi mờ": slightly
    {"li ti", "li ti", "str:0.3"},                              // tiny
    {"manh tay", "mạnh tay", "str:1.8"},                        // heavy-handed
    {"quet", "quét", "act:sweep"},                              // "ánh sáng quét": a sweep
    {"vet sang quet", "vệt sáng quét", "act:sweep"},
    {"upside down", nullptr, "act:flip axis:v"},                // "turn it upside down"
    {"lat nguoc", "lật ngược", "act:flip axis:v"},
    {"nhay mau", "nhảy màu", "act:hue sync"},                   // colours jumping on the beat
    {"trang xoa", "trắng xóa", "act:flash col:1,1,1"},          // a white-out
    {"giat giat", "giật giật", "act:stutter"},                  // jerky, like a lagging stream
    {"lag", nullptr, "act:stutter"},
    {"cham cham", "chầm chậm", "rate:0.5"},
    // Moving with the music, said without naming a motion: a zoom pulse on the beat.
    {"move with the music", nullptr, "act:zoom sync"},
    {"move to the music", nullptr, "act:zoom sync"},
    {"move with the beat", nullptr, "act:zoom sync"},
    {"move to the beat", nullptr, "act:zoom sync"},
    {"chuyen dong theo nhac", "chuyển động theo nhạc", "act:zoom sync"},
    // Nothing moving, said outright: the picture holds still ("no movement at all", "tắt hết
    // hiệu ứng"); a colour said with it still colours.
    {"no movement", nullptr, "act:hold"},
    {"no motion", nullptr, "act:hold"},
    {"no effects", nullptr, "act:hold"},
    {"khong chuyen dong", "không chuyển động", "act:hold"},
    {"khong hieu ung", "không hiệu ứng", "act:hold"},
    {"tat het hieu ung", "tắt hết hiệu ứng", "act:hold"},
    {"tat het", "tắt hết", "act:hold"},
    // Strength and mood said alone, for the section's or the prompt's actions ("drop thì
    // mạnh lên", "go crazy on the drop", "calm in the intro").
    {"manh len", "mạnh lên", "str:1.8"},
    {"tang len", "tăng lên", "str:1.8"},
    {"nhanh len", "nhanh lên", "rate:2"},
    {"too", nullptr, "boost"},                                  // "not too hard"
    {"too much", nullptr, "str:1.8"},                           // "not too much"
    {"go crazy", nullptr, "str:2.4"},
    {"go nuts", nullptr, "str:2.4"},
    {"go wild", nullptr, "str:2.4"},
    {"calm", nullptr, "rate:0.5 str:0.6"},                              // "ánh sáng quét": a sweep
    {"warm", nullptr, "col:1,0.55,0.2"},                        // an orange grade
    {"am", "ấm", "col:1,0.55,0.2 acconly"},
    {"mau am", "màu ấm", "col:1,0.55,0.2"},
    {"lanh", "lạnh", "col:0.35,0.6,1 acconly"},                 // a blue grade
    {"mau lanh", "màu lạnh", "col:0.35,0.6,1"},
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
    {"khi", nullptr, "stop"},                                   // "chớp khi kick" (before a section: a clause)
    {"when", nullptr, "stop"},                                  // "flash when the kick hits"
    // To black, not to transparency: the picture darkens over the step until it is black.
    {"fade to black", nullptr, "act:bright sign:- str:4 build:1"},
    {"fade black", nullptr, "act:bright sign:- str:4 build:1"},
    {"toi dan", "tối dần", "act:bright sign:- str:4 build:1"},
    // Counting words: "every other bar" is every two bars, "every 3rd beat" every three beats,
    // "on the and" the "and" between the beats (the off-beat).
    {"every other beat", nullptr, "sync per:2"},
    {"every second beat", nullptr, "sync per:2"},
    {"every 2nd beat", nullptr, "sync per:2"},
    {"every third beat", nullptr, "sync per:3"},
    {"every 3rd beat", nullptr, "sync per:3"},
    {"every fourth beat", nullptr, "sync per:4"},
    {"every 4th beat", nullptr, "sync per:4"},
    {"every other bar", nullptr, "sync per:8"},
    {"every second bar", nullptr, "sync per:8"},
    {"every 2nd bar", nullptr, "sync per:8"},
    {"every third bar", nullptr, "sync per:12"},
    {"every 3rd bar", nullptr, "sync per:12"},
    {"every fourth bar", nullptr, "sync per:16"},
    {"every 4th bar", nullptr, "sync per:16"},
    {"cach nhip", "cách nhịp", "sync per:2"},                  // every other beat
    {"cach mot nhip", "cách một nhịp", "sync per:2"},
    {"cach #1 nhip", "cách 1 nhịp", "sync per:2"},
    {"cach o nhip", "cách ô nhịp", "sync per:8"},              // every other bar
    {"cach mot o nhip", "cách một ô nhịp", "sync per:8"},
    {"cach #1 o nhip", "cách 1 ô nhịp", "sync per:8"},
    {"on the and", nullptr, "sync mask:4444"},
    {"third", nullptr, "num:3"},                               // "on the third": beat 3
    {"fourth", nullptr, "num:4"},
    {"half a turn", nullptr, "num:0.5 unit:turns"},
    {"last beat of every bar", nullptr, "sync mask:1000"},     // beat 4
    {"last beat of each bar", nullptr, "sync mask:1000"},
    {"last beat of the bar", nullptr, "sync mask:1000"},
    {"last beat", nullptr, "sync mask:1000"},
    {"nhip cuoi", "nhịp cuối", "sync mask:1000"},
    {"phach cuoi", "phách cuối", "sync mask:1000"},
    {"on the ands", nullptr, "sync mask:4444"},
    // Freezing: the picture itself holds ("đóng băng nhịp 4", "freeze on beat 4").
    {"dong bang", "đóng băng", "act:freeze"},
    {"freeze frame", nullptr, "act:freeze"},
    {"frozen", nullptr, "act:freeze"},
    // Speed and strength said with "double" and "half"; "intensity 50%" is a strength.
    {"double speed", nullptr, "rate:2"},
    {"twice as fast", nullptr, "rate:2"},
    {"gap doi toc do", "gấp đôi tốc độ", "rate:2"},
    {"half speed", nullptr, "rate:0.5"},
    {"half as fast", nullptr, "rate:0.5"},
    {"double intensity", nullptr, "str:2"},
    {"double strength", nullptr, "str:2"},
    {"gap doi cuong do", "gấp đôi cường độ", "str:2"},
    {"half intensity", nullptr, "str:0.5"},
    {"half strength", nullptr, "str:0.5"},
    {"nua cuong do", "nửa cường độ", "str:0.5"},
    {"intensity", nullptr, "stop"},
    {"strength", nullptr, "stop"},
    {"cuong do", "cường độ", "stop"},
    // Beat numbers after "ở nhịp" ("chớp trắng ở nhịp 1"); typed without marks it is "ô nhịp"
    // (bars) only after a number ("2 o nhip").
    {"o nhip", "ở nhịp", "beatidx nextnum notprevnum"},
    {"o phach", "ở phách", "beatidx nextnum notprevnum"},
    // Fillers: "mỗi cú kick" (every kick hit), "ở đoạn cuối" (in the last part). Typed without
    // marks, "cu" stays "cứ" (every), and "o" after a number stays "ô" (cells: "lưới 3 o").
    {"cu", "cú", "stop acconly"},
    {"o", "ở", "beatidx nextnum beatsonly notprevnum"},          // "zoom o 1": on beat 1
    {"o", "ở", "stop notprevnum"},
    {"doan", "đoạn", "stop"},
    {"cuoi", "cuối", "stop"},
    // Effects of the picture itself. Trails: fading copies of the last frames.
    {"vet bong mo", "vệt bóng mờ", "act:trails"},
    {"vet bong", "vệt bóng", "act:trails"},
    {"bong mo", "bóng mờ", "act:trails"},
    {"vet mo", "vệt mờ", "act:trails"},
    {"du anh", "dư ảnh", "act:trails"},
    {"bong ma", "bóng ma", "act:trails"},
    {"trails", nullptr, "act:trails"},
    {"trail", nullptr, "act:trails"},
    {"echo", nullptr, "act:trails"},
    {"video feedback", nullptr, "act:trails"},
    {"feedback", nullptr, "act:trails"},
    {"ghosting", nullptr, "act:trails"},
    {"afterimage", nullptr, "act:trails"},
    // Freeze frame: the picture holds (a bare "freeze" too; "still" and "hold" keep the motion still).
    {"freeze", nullptr, "act:freeze"},
    {"dung hinh", "đứng hình", "act:freeze"},
    {"dung hinh", "dừng hình", "act:freeze"},
    {"dong bang khung hinh", "đóng băng khung hình", "act:freeze"},
    {"khung hinh dung", "khung hình đứng", "act:freeze"},
    {"khung hinh tinh", "khung hình tĩnh", "act:freeze"},
    {"khung hinh", "khựng hình", "act:freeze acconly"},
    {"still frame", nullptr, "act:freeze"},
    {"frame freeze", nullptr, "act:freeze"},
    {"freeze the frame", nullptr, "act:freeze"},
    // A held black: exactly black for the step or the stated length.
    {"man den", "màn đen", "act:black"},
    {"man hinh den", "màn hình đen", "act:black"},
    {"tat hinh", "tắt hình", "act:black"},
    {"tat man hinh", "tắt màn hình", "act:black"},
    {"toi den", "tối đen", "act:black"},
    {"den thui", "đen thui", "act:black"},
    {"black screen", nullptr, "act:black"},
    {"go black", nullptr, "act:black"},
    {"cut to black", nullptr, "act:black"},
    {"to black", nullptr, "act:black"},
    {"hard black", nullptr, "act:black"},
    // Whip pan: one fast sweep with motion blur.
    {"lia may nhanh", "lia máy nhanh", "act:whip"},
    {"lia vut", "lia vụt", "act:whip"},
    {"lia gat", "lia gắt", "act:whip"},
    {"quet may nhanh", "quét máy nhanh", "act:whip"},
    {"lia may vut", "lia máy vụt", "act:whip"},
    {"whip pan", nullptr, "act:whip"},
    {"whip pans", nullptr, "act:whip"},
    {"whip", nullptr, "act:whip"},
    {"swish pan", nullptr, "act:whip"},
    {"flick pan", nullptr, "act:whip"},
    // Speed ramps: the motion's rate rises (or falls) over the step.
    {"tang toc dan", "tăng tốc dần", "act:ramp sign:+"},
    {"nhanh dan len", "nhanh dần lên", "act:ramp sign:+"},
    {"toc do tang dan", "tốc độ tăng dần", "act:ramp sign:+"},
    {"giam toc dan", "giảm tốc dần", "act:ramp sign:-"},
    {"cham dan lai", "chậm dần lại", "act:ramp sign:-"},
    {"toc do giam dan", "tốc độ giảm dần", "act:ramp sign:-"},
    {"speed ramp", nullptr, "act:ramp sign:+"},
    {"speed up", nullptr, "act:ramp sign:+"},
    {"speeding up", nullptr, "act:ramp sign:+"},
    {"ramp up the speed", nullptr, "act:ramp sign:+"},
    {"slow down at the end", nullptr, "act:ramp sign:-"},
    {"slowing down", nullptr, "act:ramp sign:-"},
    {"ramp down the speed", nullptr, "act:ramp sign:-"},
};
const size_t EXTENSION_COUNT = sizeof(EXTENSION) / sizeof(EXTENSION[0]);

// Short forms typed in a hurry, each read as the words it stands for: teen-code ("k", "ko" for
// "không", "r" for "rồi", "thui" for "thôi", "ngc" for "ngược"), chat abbreviations and the
// 808 (the drum machine's kick). A short form applies only to a word typed as listed, without
// marks; the full form carries its marks, so it reads as the marked word ("r" is "rồi", never
// "rơi").
const ShortForm SHORT_FORMS[] = {
    {"k", "không"},     {"kh", "không"},     {"hok", "không"},   {"hk", "không"},
    {"r", "rồi"},       {"thoy", "thôi"},    {"thui", "thôi"},   {"ngc", "ngược"},
    {"dc", "được"},     {"đc", "được"},      {"j", "gì"},        {"vs", "với"},
    {"mn", "mọi người"}, {"cx", "cũng"},     {"cg", "cũng"},     {"z", "vậy"},
    {"qa", "quá"},      {"wa", "quá"},       {"vl", "cực"},      {"vcl", "cực"},
    {"kdh", "kim đồng hồ"}, {"dk", "điệp khúc"}, {"n", "and"},
    {"808", "kick"},    {"808s", "kick"},
};
const size_t SHORT_FORM_COUNT = sizeof(SHORT_FORMS) / sizeof(SHORT_FORMS[0]);

}  // namespace knt
