// The phrase and macro tables of the prompt language: every phrase a user may type, in the
// order the lexicon tries them. Generated once from the vocabulary listing; edit rows in place.
#include "lang/lexicon_tables.h"

namespace knt {

// {phrase, accented phrase, tags}; the trailing number is the row index.
const RawRow RAW[] = {
    {"roi", "rơi", "stop flatprev:tuyet,mua,la,hoa,sao,bui,giot,giay,tuyen,kim,nuoc,tien,xuong"},  // 0
    {"roi", "rồi", "sep"},  // 1
    {"sau do", "sau đó", "sep"},  // 2
    {"sau day", "sau đây", "sep"},  // 3
    {"tiep theo", "tiếp theo", "sep"},  // 4
    {"tiep den", "tiếp đến", "sep"},  // 5
    {"tiep do", "tiếp đó", "sep"},  // 6
    {"ke den", "kế đến", "sep"},  // 7
    {"ke tiep", "kế tiếp", "sep"},  // 8
    {"xong roi", "xong rồi", "sep"},  // 9
    {"xong", nullptr, "sep"},  // 10
    {"cuoi cung", "cuối cùng", "sep"},  // 11
    {"then", nullptr, "sep"},  // 12
    {"and then", nullptr, "sep"},  // 13
    {"after that", nullptr, "sep"},  // 14
    {"afterwards", nullptr, "sep"},  // 15
    {"next", nullptr, "sep"},  // 16
    {"followed by", nullptr, "sep"},  // 17
    {"finally", nullptr, "sep"},  // 18
    {"cat", "cắt", "cut"},  // 19
    {"hard cut", nullptr, "cut"},  // 20
    {"cut", nullptr, "cut"},  // 21
    {"khong gian", "không gian", "act:parallax"},  // 22
    {"khong ngung", "không ngừng", "cont"},  // 23
    {"khong", "không", "neg"},  // 24
    {"ko", nullptr, "neg"},  // 25
    {"dung", "đừng", "neg acconly"},  // 26
    {"bo", "bỏ", "neg"},  // 27
    {"tat", "tắt", "neg"},  // 28
    {"no", nullptr, "neg"},  // 29
    {"not", nullptr, "neg"},  // 30
    {"without", nullptr, "neg"},  // 31
    {"dont", nullptr, "neg"},  // 32
    {"don t", nullptr, "neg"},  // 33
    {"remove", nullptr, "neg"},  // 34
    {"stop", nullptr, "neg"},  // 35
    {"tat ca", "tất cả", "all"},  // 36
    {"moi thu", "mọi thứ", "all"},  // 37
    {"toan bo", "toàn bộ", "all"},  // 38
    {"all", nullptr, "all"},  // 39
    {"everything", nullptr, "all"},  // 40
    {"mot", "một", "num:1"},  // 41
    {"hai", nullptr, "num:2"},  // 42
    {"ba", nullptr, "num:3"},  // 43
    {"bon", "bốn", "num:4"},  // 44
    {"tu", "tư", "num:4 acconly"},  // 45
    {"nam", "năm", "num:5 acconly"},  // 46
    {"sau", "sáu", "num:6 acconly"},  // 47
    {"bay", "bảy", "num:7 acconly"},  // 48
    {"tam", "tám", "num:8 acconly"},  // 49
    {"chin", "chín", "num:9 acconly"},  // 50
    {"muoi hai", "mười hai", "num:12"},  // 51
    {"muoi sau", "mười sáu", "num:16"},  // 52
    {"muoi", "mười", "num:10"},  // 53
    {"nua", "nửa", "num:0.5"},  // 54
    {"ruoi", "rưỡi", "num:0.5"},  // 55
    {"one", nullptr, "num:1"},  // 56
    {"two", nullptr, "num:2"},  // 57
    {"three", nullptr, "num:3"},  // 58
    {"four", nullptr, "num:4"},  // 59
    {"five", nullptr, "num:5"},  // 60
    {"six", nullptr, "num:6"},  // 61
    {"seven", nullptr, "num:7"},  // 62
    {"eight", nullptr, "num:8"},  // 63
    {"nine", nullptr, "num:9"},  // 64
    {"ten", nullptr, "num:10"},  // 65
    {"twelve", nullptr, "num:12"},  // 66
    {"sixteen", nullptr, "num:16"},  // 67
    {"half", nullptr, "num:0.5"},  // 68
    {"quarter", nullptr, "num:0.25"},  // 69
    {"o nhip", "ô nhịp", "unit:bars"},  // 70
    {"nhip", "nhịp", "unit:beats prevnum"},  // 71
    {"phach", "phách", "unit:beats prevnum"},  // 72
    {"beat", nullptr, "unit:beats prevnum"},  // 73
    {"beats", nullptr, "unit:beats prevnum"},  // 74
    {"bar", nullptr, "unit:bars prevnum"},  // 75
    {"bars", nullptr, "unit:bars prevnum"},  // 76
    {"khuong", "khuông", "unit:bars prevnum"},  // 77
    {"measure", nullptr, "unit:bars prevnum"},  // 78
    {"measures", nullptr, "unit:bars prevnum"},  // 79
    {"giay", "giây", "unit:sec prevnum"},  // 80
    {"s", nullptr, "unit:sec prevnum"},  // 81
    {"sec", nullptr, "unit:sec prevnum"},  // 82
    {"secs", nullptr, "unit:sec prevnum"},  // 83
    {"second", nullptr, "unit:sec prevnum"},  // 84
    {"seconds", nullptr, "unit:sec prevnum"},  // 85
    {"phut", "phút", "unit:min prevnum"},  // 86
    {"minute", nullptr, "unit:min prevnum"},  // 87
    {"minutes", nullptr, "unit:min prevnum"},  // 88
    {"do", "độ", "unit:deg prevnum"},  // 89
    {"deg", nullptr, "unit:deg prevnum"},  // 90
    {"degree", nullptr, "unit:deg prevnum"},  // 91
    {"degrees", nullptr, "unit:deg prevnum"},  // 92
    {"%", nullptr, "unit:pct prevnum"},  // 93
    {"phan tram", "phần trăm", "unit:pct prevnum"},  // 94
    {"percent", nullptr, "unit:pct prevnum"},  // 95
    {"lan", "lần", "unit:factor prevnum"},  // 96
    {"times", nullptr, "unit:factor prevnum"},  // 97
    {"x", nullptr, "unit:factor"},  // 98
    {"canh", "cánh", "unit:count prevnum"},  // 99
    {"segments", nullptr, "unit:count prevnum"},  // 100
    {"segment", nullptr, "unit:count prevnum"},  // 101
    {"slices", nullptr, "unit:count prevnum"},  // 102
    {"manh", "mảnh", "unit:count prevnum"},  // 103
    {"phan", "phần", "unit:count prevnum"},  // 104
    {"o", "ô", "unit:count prevnum"},  // 105
    {"khung", nullptr, "unit:count prevnum"},  // 106
    {"vong", "vòng", "unit:turns prevnum"},  // 107
    {"turn", nullptr, "unit:turns prevnum"},  // 108
    {"turns", nullptr, "unit:turns prevnum"},  // 109
    {"rev", nullptr, "unit:turns prevnum"},  // 110
    {"revolution", nullptr, "unit:turns prevnum"},  // 111
    {"revolutions", nullptr, "unit:turns prevnum"},  // 112
    {"bpm", nullptr, "stop"},  // 113
    {"toc do", "tốc độ", "speed"},  // 114
    {"speed", nullptr, "speed"},  // 115
    {"nhanh gap doi", "nhanh gấp đôi", "rate:2"},  // 116
    {"gap doi", "gấp đôi", "unit:factor num:2"},  // 117
    {"double time", nullptr, "rate:2"},  // 118
    {"nhip doi", "nhịp đôi", "rate:2"},  // 119
    {"half time", nullptr, "rate:0.5"},  // 120
    {"nua toc do", "nửa tốc độ", "rate:0.5"},  // 121
    {"moi", "mỗi", "prep:every"},  // 122
    {"cu", "cứ", "prep:every"},  // 123
    {"every", nullptr, "prep:every"},  // 124
    {"each", nullptr, "prep:every"},  // 125
    {"per", nullptr, "prep:every"},  // 126
    {"once every", nullptr, "prep:every"},  // 127
    {"mot lan moi", "một lần mỗi", "prep:every"},  // 128
    {"trong vong", "trong vòng", "prep:for"},  // 129
    {"trong", nullptr, "prep:for nextnum"},  // 130
    {"suot", "suốt", "prep:for"},  // 131
    {"keo dai", "kéo dài", "prep:for"},  // 132
    {"mat", "mất", "prep:for nextnum"},  // 133
    {"for", nullptr, "prep:for"},  // 134
    {"over", nullptr, "prep:for"},  // 135
    {"during", nullptr, "prep:for"},  // 136
    {"within", nullptr, "prep:for"},  // 137
    {"in", nullptr, "prep:for nextnum"},  // 138
    {"sau", nullptr, "prep:after nextnum"},  // 139
    {"after", nullptr, "prep:after nextnum"},  // 140
    {"lap lai moi", "lặp lại mỗi", "loop"},  // 141
    {"lap lai sau", "lặp lại sau", "loop"},  // 142
    {"lap moi", "lặp mỗi", "loop"},  // 143
    {"vong lap", "vòng lặp", "loop"},  // 144
    {"loop every", nullptr, "loop"},  // 145
    {"loop", nullptr, "loop nextnum"},  // 146
    {"on beat", nullptr, "beatidx nextnum"},  // 147
    {"on beats", nullptr, "beatidx nextnum"},  // 148
    {"theo nhip", "theo nhịp", "beatidx nextnum"},  // 149
    {"vao nhip", "vào nhịp", "beatidx nextnum"},  // 150
    {"theo nhip dieu", "theo nhịp điệu", "sync"},  // 151
    {"theo nhip", "theo nhịp", "sync"},  // 152
    {"theo beat", nullptr, "sync"},  // 153
    {"theo nhac", "theo nhạc", "sync"},  // 154
    {"theo dieu nhac", "theo điệu nhạc", "sync"},  // 155
    {"theo bai hat", "theo bài hát", "sync"},  // 156
    {"theo bpm", nullptr, "sync"},  // 157
    {"theo tempo", nullptr, "sync"},  // 158
    {"nhip nhang", "nhịp nhàng", "sync"},  // 159
    {"moi nhip", "mỗi nhịp", "sync per:1"},  // 160
    {"tung nhip", "từng nhịp", "sync per:1"},  // 161
    {"moi phach", "mỗi phách", "sync per:1"},  // 162
    {"moi o nhip", "mỗi ô nhịp", "sync per:4"},  // 163
    {"moi khuong", "mỗi khuông", "sync per:4"},  // 164
    {"moi bar", nullptr, "sync per:4"},  // 165
    {"every bar", nullptr, "sync per:4"},  // 166
    {"each bar", nullptr, "sync per:4"},  // 167
    {"per bar", nullptr, "sync per:4"},  // 168
    {"every beat", nullptr, "sync per:1"},  // 169
    {"each beat", nullptr, "sync per:1"},  // 170
    {"per beat", nullptr, "sync per:1"},  // 171
    {"on beat", nullptr, "sync"},  // 172
    {"on the beat", nullptr, "sync"},  // 173
    {"on beats", nullptr, "sync"},  // 174
    {"to the beat", nullptr, "sync"},  // 175
    {"with the beat", nullptr, "sync"},  // 176
    {"to the music", nullptr, "sync"},  // 177
    {"with the music", nullptr, "sync"},  // 178
    {"to the bpm", nullptr, "sync"},  // 179
    {"in time", nullptr, "sync"},  // 180
    {"beat sync", nullptr, "sync"},  // 181
    {"beat synced", nullptr, "sync"},  // 182
    {"synced", nullptr, "sync"},  // 183
    {"sync", nullptr, "sync"},  // 184
    {"nua nhip", "nửa nhịp", "sync per:0.5"},  // 185
    {"moi nua nhip", "mỗi nửa nhịp", "sync per:0.5"},  // 186
    {"half beat", nullptr, "sync per:0.5"},  // 187
    {"half beats", nullptr, "sync per:0.5"},  // 188
    {"every half beat", nullptr, "sync per:0.5"},  // 189
    {"moc don", "móc đơn", "sync per:0.5"},  // 190
    {"8th", nullptr, "sync per:0.5"},  // 191
    {"8ths", nullptr, "sync per:0.5"},  // 192
    {"eighth", nullptr, "sync per:0.5"},  // 193
    {"eighths", nullptr, "sync per:0.5"},  // 194
    {"moc kep", "móc kép", "sync per:0.25"},  // 195
    {"16th", nullptr, "sync per:0.25"},  // 196
    {"16ths", nullptr, "sync per:0.25"},  // 197
    {"sixteenth", nullptr, "sync per:0.25"},  // 198
    {"sixteenths", nullptr, "sync per:0.25"},  // 199
    {"32nd", nullptr, "sync per:0.125"},  // 200
    {"nghich phach", "nghịch phách", "sync mask:4444"},  // 201
    {"lech nhip", "lệch nhịp", "sync mask:4444"},  // 202
    {"lech phach", "lệch phách", "sync mask:4444"},  // 203
    {"phach yeu", "phách yếu", "sync mask:4444"},  // 204
    {"off beat", nullptr, "sync mask:4444"},  // 205
    {"offbeat", nullptr, "sync mask:4444"},  // 206
    {"offbeats", nullptr, "sync mask:4444"},  // 207
    {"upbeat", nullptr, "sync mask:4444"},  // 208
    {"hi hat", nullptr, "sync mask:4444"},  // 209
    {"hihat", nullptr, "sync mask:4444"},  // 210
    {"hat", nullptr, "sync mask:4444 flatprev:hi,open"},  // 211
    {"backbeat", nullptr, "sync mask:1010"},  // 212
    {"back beat", nullptr, "sync mask:1010"},  // 213
    {"snare", nullptr, "sync mask:1010"},  // 214
    {"trong snare", "trống snare", "sync mask:1010"},  // 215
    {"trong con", "trống con", "sync mask:1010"},  // 216
    {"clap", nullptr, "sync mask:1010"},  // 217
    {"vo tay", "vỗ tay", "sync mask:1010"},  // 218
    {"downbeat", nullptr, "sync mask:0001"},  // 219
    {"down beat", nullptr, "sync mask:0001"},  // 220
    {"on the one", nullptr, "sync mask:0001"},  // 221
    {"dau o nhip", "đầu ô nhịp", "sync mask:0001"},  // 222
    {"nhip dau", "nhịp đầu", "sync mask:0001"},  // 223
    {"phach manh", "phách mạnh", "sync mask:0001"},  // 224
    {"first beat", nullptr, "sync mask:0001"},  // 225
    {"kick", nullptr, "sync mask:1111"},  // 226
    {"trong kick", "trống kick", "sync mask:1111"},  // 227
    {"trong cai", "trống cái", "sync mask:1111"},  // 228
    {"trong bass", "trống bass", "sync mask:1111"},  // 229
    {"bass drum", nullptr, "sync mask:1111"},  // 230
    {"bass", nullptr, "sync mask:1111"},  // 231
    {"four on the floor", nullptr, "sync mask:1111"},  // 232
    {"#4 on the floor", nullptr, "sync mask:1111"},  // 233
    {"bum bum", "bùm bùm", "sync mask:1111"},  // 234
    {"xxheart", nullptr, "sync mask:0505"},  // 235
    {"xxdownbeat", nullptr, "sync mask:0001"},  // 236
    {"nhip", "nhịp", "beatidx nextnum"},  // 237
    {"phach", "phách", "beatidx nextnum"},  // 238
    {"beat", nullptr, "beatidx nextnum"},  // 239
    {"nhip thu", "nhịp thứ", "beatidx nextnum"},  // 240
    {"phach thu", "phách thứ", "beatidx nextnum"},  // 241
    {"nhip", "nhịp", "sync"},  // 242
    {"phach", "phách", "sync"},  // 243
    {"beat", nullptr, "sync"},  // 244
    {"beats", nullptr, "sync"},  // 245
    {"rat rat nhe", "rất rất nhẹ", "str:0.2"},  // 246
    {"rat nhe", "rất nhẹ", "str:0.3"},  // 247
    {"very subtle", nullptr, "str:0.3"},  // 248
    {"very light", nullptr, "str:0.3"},  // 249
    {"very gentle", nullptr, "str:0.3"},  // 250
    {"very soft", nullptr, "str:0.3"},  // 251
    {"chut xiu", "chút xíu", "str:0.3"},  // 252
    {"ti xiu", "tí xíu", "str:0.3"},  // 253
    {"ti ti", "tí tí", "str:0.3"},  // 254
    {"tiny", nullptr, "str:0.3"},  // 255
    {"a little", nullptr, "str:0.55"},  // 256
    {"a bit", nullptr, "str:0.55"},  // 257
    {"little bit", nullptr, "str:0.55"},  // 258
    {"nhe nhang", "nhẹ nhàng", "str:0.55"},  // 259
    {"nhe nhe", "nhẹ nhẹ", "str:0.45"},  // 260
    {"nhe", "nhẹ", "str:0.55"},  // 261
    {"nhe", "nhé", "stop acconly"},  // 262
    {"chut", "chút", "str:0.55"},  // 263
    {"it", "ít", "str:0.55 acconly"},  // 264
    {"nho", "nhỏ", "str:0.6"},  // 265
    {"subtle", nullptr, "str:0.5"},  // 266
    {"slight", nullptr, "str:0.55"},  // 267
    {"slightly", nullptr, "str:0.55"},  // 268
    {"gentle", nullptr, "str:0.55"},  // 269
    {"gently", nullptr, "str:0.55"},  // 270
    {"soft", nullptr, "str:0.55"},  // 271
    {"softly", nullptr, "str:0.55"},  // 272
    {"light", nullptr, "str:0.55"},  // 273
    {"lightly", nullptr, "str:0.55"},  // 274
    {"mild", nullptr, "str:0.6"},  // 275
    {"small", nullptr, "str:0.6"},  // 276
    {"vua phai", "vừa phải", "str:1"},  // 277
    {"vua", "vừa", "str:1"},  // 278
    {"binh thuong", "bình thường", "str:1"},  // 279
    {"medium", nullptr, "str:1"},  // 280
    {"moderate", nullptr, "str:1"},  // 281
    {"normal", nullptr, "str:1"},  // 282
    {"rat manh", "rất mạnh", "str:2.4"},  // 283
    {"cuc manh", "cực mạnh", "str:2.4"},  // 284
    {"cuc ky manh", "cực kỳ mạnh", "str:2.5"},  // 285
    {"sieu manh", "siêu mạnh", "str:2.5"},  // 286
    {"manh me", "mạnh mẽ", "str:1.8"},  // 287
    {"very strong", nullptr, "str:2.4"},  // 288
    {"very hard", nullptr, "str:2.4"},  // 289
    {"extreme", nullptr, "str:2.4"},  // 290
    {"extremely", nullptr, "str:2.4"},  // 291
    {"insane", nullptr, "str:2.5"},  // 292
    {"crazy", nullptr, "str:2.4"},  // 293
    {"max", nullptr, "str:2.5"},  // 294
    {"maximum", nullptr, "str:2.5"},  // 295
    {"khung khiep", "khủng khiếp", "str:2.5"},  // 296
    {"khung", "khủng", "str:2.4 acconly"},  // 297
    {"dien cuong", "điên cuồng", "str:2.4"},  // 298
    {"manh", "mạnh", "str:1.7"},  // 299
    {"strong", nullptr, "str:1.7"},  // 300
    {"strongly", nullptr, "str:1.7"},  // 301
    {"hard", nullptr, "str:1.7"},  // 302
    {"heavy", nullptr, "str:1.7"},  // 303
    {"big", nullptr, "str:1.7"},  // 304
    {"intense", nullptr, "str:1.8"},  // 305
    {"deep", nullptr, "str:1.6"},  // 306
    {"lon", "lớn", "str:1.6"},  // 307
    {"to", nullptr, "stop"},  // 308
    {"nhieu", "nhiều", "str:1.6"},  // 309
    {"sau", "sâu", "str:1.6 acconly"},  // 310
    {"du doi", "dữ dội", "str:2.2"},  // 311
    {"gat", "gắt", "str:1.8"},  // 312
    {"manh hon", "mạnh hơn", "rel:1.35"},  // 313
    {"nhe hon", "nhẹ hơn", "rel:0.7"},  // 314
    {"stronger", nullptr, "rel:1.35"},  // 315
    {"weaker", nullptr, "rel:0.7"},  // 316
    {"more", nullptr, "rel:1.35"},  // 317
    {"less", nullptr, "rel:0.65"},  // 318
    {"them", "thêm", "rel:1.3"},  // 319
    {"bot", "bớt", "rel:0.6"},  // 320
    {"giam", "giảm", "rel:0.6"},  // 321
    {"rat", "rất", "boost"},  // 322
    {"cuc", "cực", "boost"},  // 323
    {"cuc ky", "cực kỳ", "boost"},  // 324
    {"sieu", "siêu", "boost"},  // 325
    {"qua", "quá", "boost acconly"},  // 326
    {"very", nullptr, "boost"},  // 327
    {"super", nullptr, "boost"},  // 328
    {"really", nullptr, "boost"},  // 329
    {"so", nullptr, "boost"},  // 330
    {"rat cham", "rất chậm", "rate:0.25"},  // 331
    {"cuc cham", "cực chậm", "rate:0.25"},  // 332
    {"sieu cham", "siêu chậm", "rate:0.25"},  // 333
    {"very slow", nullptr, "rate:0.25"},  // 334
    {"very slowly", nullptr, "rate:0.25"},  // 335
    {"cham rai", "chậm rãi", "rate:0.5"},  // 336
    {"cham", "chậm", "rate:0.5"},  // 337
    {"tu tu", "từ từ", "rate:0.5"},  // 338
    {"thong tha", "thong thả", "rate:0.5"},  // 339
    {"slow", nullptr, "rate:0.5"},  // 340
    {"slowly", nullptr, "rate:0.5"},  // 341
    {"lazy", nullptr, "rate:0.5"},  // 342
    {"chill", nullptr, "rate:0.5 str:0.7"},  // 343
    {"rat nhanh", "rất nhanh", "rate:4"},  // 344
    {"cuc nhanh", "cực nhanh", "rate:4"},  // 345
    {"sieu nhanh", "siêu nhanh", "rate:4"},  // 346
    {"very fast", nullptr, "rate:4"},  // 347
    {"very quick", nullptr, "rate:4"},  // 348
    {"hyper", nullptr, "rate:4"},  // 349
    {"turbo", nullptr, "rate:4"},  // 350
    {"nhanh", nullptr, "rate:2"},  // 351
    {"le", "lẹ", "rate:2 acconly"},  // 352
    {"fast", nullptr, "rate:2"},  // 353
    {"quick", nullptr, "rate:2"},  // 354
    {"quickly", nullptr, "rate:2"},  // 355
    {"rapid", nullptr, "rate:2"},  // 356
    {"rapidly", nullptr, "rate:2"},  // 357
    {"don dap", "dồn dập", "rate:2 rel:1.3"},  // 358
    {"frantic", nullptr, "rate:2 rel:1.3"},  // 359
    {"cham hon", "chậm hơn", "relrate:0.7"},  // 360
    {"nhanh hon", "nhanh hơn", "relrate:1.4"},  // 361
    {"slower", nullptr, "relrate:0.7"},  // 362
    {"faster", nullptr, "relrate:1.4"},  // 363
    {"muot ma", "mượt mà", "shape:smooth"},  // 364
    {"muot", "mượt", "shape:smooth"},  // 365
    {"em ai", "êm ái", "shape:smooth"},  // 366
    {"em", "êm", "shape:smooth"},  // 367
    {"mem mai", "mềm mại", "shape:smooth"},  // 368
    {"uyen chuyen", "uyển chuyển", "shape:smooth"},  // 369
    {"smooth", nullptr, "shape:smooth"},  // 370
    {"smoothly", nullptr, "shape:smooth"},  // 371
    {"fluid", nullptr, "shape:smooth"},  // 372
    {"silky", nullptr, "shape:smooth"},  // 373
    {"dut khoat", "dứt khoát", "shape:punch"},  // 374
    {"giat", "giật", "shape:punch"},  // 375
    {"snap", nullptr, "shape:punch"},  // 376
    {"snappy", nullptr, "shape:punch"},  // 377
    {"punchy", nullptr, "shape:punch"},  // 378
    {"sharp", nullptr, "shape:punch"},  // 379
    {"dan hoi", "đàn hồi", "shape:elastic"},  // 380
    {"lo xo", "lò xo", "shape:elastic"},  // 381
    {"elastic", nullptr, "shape:elastic"},  // 382
    {"springy", nullptr, "shape:elastic"},  // 383
    {"spring", nullptr, "shape:elastic"},  // 384
    {"deu deu", "đều đều", "shape:linear"},  // 385
    {"deu", "đều", "shape:linear"},  // 386
    {"linear", nullptr, "shape:linear"},  // 387
    {"steady", nullptr, "shape:linear"},  // 388
    {"constant", nullptr, "shape:linear"},  // 389
    {"nhanh dan", "nhanh dần", "shape:easein"},  // 390
    {"tang toc", "tăng tốc", "shape:easein"},  // 391
    {"accelerate", nullptr, "shape:easein"},  // 392
    {"accelerating", nullptr, "shape:easein"},  // 393
    {"ease in", nullptr, "shape:easein"},  // 394
    {"cham dan", "chậm dần", "shape:easeout"},  // 395
    {"giam toc", "giảm tốc", "shape:easeout"},  // 396
    {"decelerate", nullptr, "shape:easeout"},  // 397
    {"ease out", nullptr, "shape:easeout"},  // 398
    {"slow down", nullptr, "shape:easeout"},  // 399
    {"vuong", "vuông", "shape:square"},  // 400
    {"square", nullptr, "shape:square"},  // 401
    {"bat tat", "bật tắt", "shape:square"},  // 402
    {"on off", nullptr, "shape:square"},  // 403
    {"rang cua", "răng cưa", "shape:saw"},  // 404
    {"saw", nullptr, "shape:saw"},  // 405
    {"sawtooth", nullptr, "shape:saw"},  // 406
    {"tam giac", "tam giác", "shape:tri"},  // 407
    {"triangle", nullptr, "shape:tri"},  // 408
    {"tang dan", "tăng dần", "build:1"},  // 409
    {"manh dan", "mạnh dần", "build:1"},  // 410
    {"lon dan", "lớn dần", "build:1"},  // 411
    {"len dan", "lên dần", "build:1"},  // 412
    {"build up", nullptr, "build:1"},  // 413
    {"buildup", nullptr, "build:1"},  // 414
    {"build", nullptr, "build:1"},  // 415
    {"crescendo", nullptr, "build:1"},  // 416
    {"rising", nullptr, "build:1"},  // 417
    {"riser", nullptr, "build:1"},  // 418
    {"giam dan", "giảm dần", "build:-1"},  // 419
    {"yeu dan", "yếu dần", "build:-1"},  // 420
    {"nho dan", "nhỏ dần", "build:-1"},  // 421
    {"lang dan", "lắng dần", "build:-1"},  // 422
    {"die down", nullptr, "build:-1"},  // 423
    {"decay", nullptr, "build:-1"},  // 424
    {"diminuendo", nullptr, "build:-1"},  // 425
    {"ngau nhien", "ngẫu nhiên", "random"},  // 426
    {"bat ky", "bất kỳ", "random"},  // 427
    {"hon loan", "hỗn loạn", "random rel:1.3"},  // 428
    {"loan xa", "loạn xạ", "random rel:1.3"},  // 429
    {"random", nullptr, "random"},  // 430
    {"randomly", nullptr, "random"},  // 431
    {"chaos", nullptr, "random rel:1.3"},  // 432
    {"chaotic", nullptr, "random rel:1.3"},  // 433
    {"lien tuc", "liên tục", "cont"},  // 434
    {"mai mai", "mãi mãi", "cont"},  // 435
    {"vo han", "vô hạn", "cont"},  // 436
    {"vo tan", "vô tận", "cont"},  // 437
    {"khong dung", "không dừng", "cont"},  // 438
    {"continuous", nullptr, "cont"},  // 439
    {"continuously", nullptr, "cont"},  // 440
    {"constantly", nullptr, "cont"},  // 441
    {"forever", nullptr, "cont"},  // 442
    {"endless", nullptr, "cont"},  // 443
    {"endlessly", nullptr, "cont"},  // 444
    {"infinite", nullptr, "cont"},  // 445
    {"nonstop", nullptr, "cont"},  // 446
    {"non stop", nullptr, "cont"},  // 447
    {"qua lai", "qua lại", "pp"},  // 448
    {"vao ra", "vào ra", "pp"},  // 449
    {"ra vao", "ra vào", "pp"},  // 450
    {"toi lui", "tới lui", "pp"},  // 451
    {"tien lui", "tiến lùi", "pp"},  // 452
    {"len xuong", "lên xuống", "pp axis:v"},  // 453
    {"trai phai", "trái phải", "pp axis:h"},  // 454
    {"qua trai qua phai", "qua trái qua phải", "pp axis:h"},  // 455
    {"back and forth", nullptr, "pp"},  // 456
    {"in and out", nullptr, "pp"},  // 457
    {"in out", nullptr, "pp"},  // 458
    {"to and fro", nullptr, "pp"},  // 459
    {"yoyo", nullptr, "pp"},  // 460
    {"yo yo", nullptr, "pp"},  // 461
    {"ping pong", nullptr, "pp"},  // 462
    {"pingpong", nullptr, "pp"},  // 463
    {"up and down", nullptr, "pp axis:v"},  // 464
    {"up down", nullptr, "pp axis:v"},  // 465
    {"left and right", nullptr, "pp axis:h"},  // 466
    {"left right", nullptr, "pp axis:h"},  // 467
    {"side to side", nullptr, "pp axis:h"},  // 468
    {"tu trai sang phai", "từ trái sang phải", "dir:r"},  // 469
    {"tu phai sang trai", "từ phải sang trái", "dir:l"},  // 470
    {"tu duoi len tren", "từ dưới lên trên", "dir:u"},  // 471
    {"tu duoi len", "từ dưới lên", "dir:u"},  // 472
    {"tu tren xuong duoi", "từ trên xuống dưới", "dir:d"},  // 473
    {"tu tren xuong", "từ trên xuống", "dir:d"},  // 474
    {"tu xa toi gan", "từ xa tới gần", "sign:+"},  // 475
    {"tu xa vao gan", "từ xa vào gần", "sign:+"},  // 476
    {"tu xa lai gan", "từ xa lại gần", "sign:+"},  // 477
    {"tu gan ra xa", "từ gần ra xa", "sign:-"},  // 478
    {"tu trai den phai", "từ trái đến phải", "dir:r"},  // 479
    {"tu trai qua phai", "từ trái qua phải", "dir:r"},  // 480
    {"tu phai den trai", "từ phải đến trái", "dir:l"},  // 481
    {"tu phai qua trai", "từ phải qua trái", "dir:l"},  // 482
    {"tu tren xuong", "từ trên xuống", "dir:d"},  // 483
    {"left to right", nullptr, "dir:r"},  // 484
    {"right to left", nullptr, "dir:l"},  // 485
    {"bottom to top", nullptr, "dir:u"},  // 486
    {"top to bottom", nullptr, "dir:d"},  // 487
    {"theo chieu kim dong ho", "theo chiều kim đồng hồ", "rot:cw"},  // 488
    {"cung chieu kim dong ho", "cùng chiều kim đồng hồ", "rot:cw"},  // 489
    {"chieu kim dong ho", "chiều kim đồng hồ", "rot:cw"},  // 490
    {"nguoc chieu kim dong ho", "ngược chiều kim đồng hồ", "rot:ccw"},  // 491
    {"nguoc chieu", "ngược chiều", "rot:ccw"},  // 492
    {"thuan chieu", "thuận chiều", "rot:cw"},  // 493
    {"clockwise", nullptr, "rot:cw"},  // 494
    {"cw", nullptr, "rot:cw"},  // 495
    {"counterclockwise", nullptr, "rot:ccw"},  // 496
    {"counter clockwise", nullptr, "rot:ccw"},  // 497
    {"anticlockwise", nullptr, "rot:ccw"},  // 498
    {"anti clockwise", nullptr, "rot:ccw"},  // 499
    {"ccw", nullptr, "rot:ccw"},  // 500
    {"goc tren ben trai", "góc trên bên trái", "dir:ul corner"},  // 501
    {"goc tren ben phai", "góc trên bên phải", "dir:ur corner"},  // 502
    {"goc duoi ben trai", "góc dưới bên trái", "dir:dl corner"},  // 503
    {"goc duoi ben phai", "góc dưới bên phải", "dir:dr corner"},  // 504
    {"goc tren trai", "góc trên trái", "dir:ul corner"},  // 505
    {"goc tren phai", "góc trên phải", "dir:ur corner"},  // 506
    {"goc duoi trai", "góc dưới trái", "dir:dl corner"},  // 507
    {"goc duoi phai", "góc dưới phải", "dir:dr corner"},  // 508
    {"top left", nullptr, "dir:ul corner"},  // 509
    {"top right", nullptr, "dir:ur corner"},  // 510
    {"bottom left", nullptr, "dir:dl corner"},  // 511
    {"bottom right", nullptr, "dir:dr corner"},  // 512
    {"sang ben trai", "sang bên trái", "dir:l"},  // 513
    {"sang ben phai", "sang bên phải", "dir:r"},  // 514
    {"sang trai", "sang trái", "dir:l"},  // 515
    {"sang phai", "sang phải", "dir:r"},  // 516
    {"qua trai", "qua trái", "dir:l"},  // 517
    {"qua phai", "qua phải", "dir:r"},  // 518
    {"ve trai", "về trái", "dir:l"},  // 519
    {"ve phai", "về phải", "dir:r"},  // 520
    {"ben trai", "bên trái", "dir:l"},  // 521
    {"ben phai", "bên phải", "dir:r"},  // 522
    {"phia trai", "phía trái", "dir:l"},  // 523
    {"phia phai", "phía phải", "dir:r"},  // 524
    {"len tren", "lên trên", "dir:u"},  // 525
    {"phia tren", "phía trên", "dir:u"},  // 526
    {"xuong duoi", "xuống dưới", "dir:d"},  // 527
    {"phia duoi", "phía dưới", "dir:d"},  // 528
    {"to the left", nullptr, "dir:l"},  // 529
    {"to the right", nullptr, "dir:r"},  // 530
    {"trai", "trái", "dir:l"},  // 531
    {"phai", "phải", "dir:r"},  // 532
    {"len", "lên", "dir:u"},  // 533
    {"tren", "trên", "dir:u"},  // 534
    {"xuong", "xuống", "dir:d"},  // 535
    {"duoi", "dưới", "dir:d"},  // 536
    {"left", nullptr, "dir:l"},  // 537
    {"right", nullptr, "dir:r"},  // 538
    {"up", nullptr, "dir:u"},  // 539
    {"upward", nullptr, "dir:u"},  // 540
    {"upwards", nullptr, "dir:u"},  // 541
    {"down", nullptr, "dir:d"},  // 542
    {"downward", nullptr, "dir:d"},  // 543
    {"downwards", nullptr, "dir:d"},  // 544
    {"cheo", "chéo", "dir:diag"},  // 545
    {"diagonal", nullptr, "dir:diag"},  // 546
    {"diagonally", nullptr, "dir:diag"},  // 547
    {"vao", "vào", "sign:+"},  // 548
    {"toi", "tới", "sign:+ acconly"},  // 549
    {"gan", "gần", "sign:+"},  // 550
    {"lai gan", "lại gần", "sign:+"},  // 551
    {"in", nullptr, "sign:+"},  // 552
    {"into", nullptr, "sign:+"},  // 553
    {"closer", nullptr, "sign:+"},  // 554
    {"forward", nullptr, "sign:+"},  // 555
    {"ra", nullptr, "sign:-"},  // 556
    {"xa", nullptr, "sign:-"},  // 557
    {"lui", "lùi", "sign:-"},  // 558
    {"out", nullptr, "sign:-"},  // 559
    {"away", nullptr, "sign:-"},  // 560
    {"back", nullptr, "sign:-"},  // 561
    {"backward", nullptr, "sign:-"},  // 562
    {"backwards", nullptr, "sign:-"},  // 563
    {"ngang", nullptr, "axis:h"},  // 564
    {"chieu ngang", "chiều ngang", "axis:h"},  // 565
    {"horizontal", nullptr, "axis:h"},  // 566
    {"horizontally", nullptr, "axis:h"},  // 567
    {"doc", "dọc", "axis:v"},  // 568
    {"chieu doc", "chiều dọc", "axis:v"},  // 569
    {"vertical", nullptr, "axis:v"},  // 570
    {"vertically", nullptr, "axis:v"},  // 571
    {"#4 chieu", "4 chiều", "axis:q"},  // 572
    {"bon chieu", "bốn chiều", "axis:q"},  // 573
    {"#4 phia", "4 phía", "axis:q"},  // 574
    {"#4 goc", "4 góc", "axis:q"},  // 575
    {"quad", nullptr, "axis:q"},  // 576
    {"four way", nullptr, "axis:q"},  // 577
    {"#4 way", nullptr, "axis:q"},  // 578
    {"trung tam", "trung tâm", "center"},  // 579
    {"giua", "giữa", "center"},  // 580
    {"tam", "tâm", "center"},  // 581
    {"chu the", "chủ thể", "center"},  // 582
    {"nhan vat", "nhân vật", "center"},  // 583
    {"khuon mat", "khuôn mặt", "center"},  // 584
    {"mat", "mặt", "center acconly"},  // 585
    {"center", nullptr, "center"},  // 586
    {"centre", nullptr, "center"},  // 587
    {"middle", nullptr, "center"},  // 588
    {"subject", nullptr, "center"},  // 589
    {"face", nullptr, "center"},  // 590
    {"goc", "góc", "corner"},  // 591
    {"corner", nullptr, "corner"},  // 592
    {"xanh duong", "xanh dương", "col:0.15,0.4,1"},  // 593
    {"xanh bien", "xanh biển", "col:0.1,0.45,1"},  // 594
    {"xanh da troi", "xanh da trời", "col:0.35,0.7,1"},  // 595
    {"xanh la cay", "xanh lá cây", "col:0.2,1,0.3"},  // 596
    {"xanh la", "xanh lá", "col:0.2,1,0.3"},  // 597
    {"xanh luc", "xanh lục", "col:0.2,1,0.3"},  // 598
    {"xanh ngoc", "xanh ngọc", "col:0,1,0.85"},  // 599
    {"xanh lam", nullptr, "col:0.15,0.4,1"},  // 600
    {"xanh", nullptr, "col:0.15,0.45,1"},  // 601
    {"do", "đỏ", "col:1,0.12,0.1"},  // 602
    {"vang", "vàng", "col:1,0.85,0.15"},  // 603
    {"vang kim", "vàng kim", "col:1,0.75,0.3"},  // 604
    {"tim", "tím", "col:0.65,0.25,1"},  // 605
    {"hong", "hỏng", "act:glitch acconly"},  // 606
    {"hong", "hồng", "col:1,0.35,0.7"},  // 607
    {"cam", nullptr, "col:1,0.5,0.1"},  // 608
    {"trang", "trắng", "col:1,1,1"},  // 609
    {"den", "đen", "col:0,0,0"},  // 610
    {"nau", "nâu", "col:0.6,0.4,0.25"},  // 611
    {"bac", "bạc", "col:0.8,0.82,0.85"},  // 612
    {"red", nullptr, "col:1,0.12,0.1"},  // 613
    {"blue", nullptr, "col:0.15,0.4,1"},  // 614
    {"green", nullptr, "col:0.2,1,0.3"},  // 615
    {"yellow", nullptr, "col:1,0.85,0.15"},  // 616
    {"gold", nullptr, "col:1,0.75,0.3"},  // 617
    {"golden", nullptr, "col:1,0.75,0.3"},  // 618
    {"purple", nullptr, "col:0.65,0.25,1"},  // 619
    {"violet", nullptr, "col:0.6,0.3,1"},  // 620
    {"pink", nullptr, "col:1,0.35,0.7"},  // 621
    {"magenta", nullptr, "col:1,0.1,0.9"},  // 622
    {"orange", nullptr, "col:1,0.5,0.1"},  // 623
    {"white", nullptr, "col:1,1,1"},  // 624
    {"black", nullptr, "col:0,0,0"},  // 625
    {"cyan", nullptr, "col:0,1,1"},  // 626
    {"aqua", nullptr, "col:0,1,0.85"},  // 627
    {"teal", nullptr, "col:0,0.75,0.7"},  // 628
    {"brown", nullptr, "col:0.6,0.4,0.25"},  // 629
    {"silver", nullptr, "col:0.8,0.82,0.85"},  // 630
    {"sepia", nullptr, "act:tint col:0.75,0.55,0.35"},  // 631
    {"mau", "màu", "stop"},  // 632
    {"color", nullptr, "stop"},  // 633
    {"colour", nullptr, "stop"},  // 634
    {"vien guong", "viền gương", "edge:mirror"},  // 635
    {"tran guong", "tràn gương", "edge:mirror"},  // 636
    {"mirror edges", nullptr, "edge:mirror"},  // 637
    {"mirror edge", nullptr, "edge:mirror"},  // 638
    {"edge mirror", nullptr, "edge:mirror"},  // 639
    {"lap vien", "lặp viền", "edge:repeat"},  // 640
    {"repeat edges", nullptr, "edge:repeat"},  // 641
    {"wrap", nullptr, "edge:repeat"},  // 642
    {"nen trong suot", "nền trong suốt", "edge:transparent"},  // 643
    {"trong suot", "trong suốt", "edge:transparent"},  // 644
    {"transparent", nullptr, "edge:transparent"},  // 645
    {"alpha", nullptr, "edge:transparent"},  // 646
    {"logo", nullptr, "edge:transparent"},  // 647
    {"png", nullptr, "edge:transparent"},  // 648
    {"lap day", "lấp đầy", "edge:fill"},  // 649
    {"phu kin", "phủ kín", "edge:fill"},  // 650
    {"full khung", nullptr, "edge:fill"},  // 651
    {"fill", nullptr, "edge:fill"},  // 652
    {"cover", nullptr, "edge:fill"},  // 653
    {"zoom vao ra", "zoom vào ra", "act:zoom pp"},  // 654
    {"zoom ra vao", "zoom ra vào", "act:zoom pp"},  // 655
    {"zoom in out", nullptr, "act:zoom pp"},  // 656
    {"zoom in and out", nullptr, "act:zoom pp"},  // 657
    {"phong to thu nho", "phóng to thu nhỏ", "act:zoom pp"},  // 658
    {"zoom dap", "zoom đập", "act:zoom sync shape:punch"},  // 659
    {"zoom nhip", "zoom nhịp", "act:zoom sync"},  // 660
    {"zoom", nullptr, "act:zoom"},  // 661
    {"zooms", nullptr, "act:zoom"},  // 662
    {"zooming", nullptr, "act:zoom"},  // 663
    {"phong to", "phóng to", "act:zoom sign:+"},  // 664
    {"phong", "phóng", "act:zoom sign:+"},  // 665
    {"thu nho", "thu nhỏ", "act:zoom sign:-"},  // 666
    {"thu lai", "thu lại", "act:zoom sign:-"},  // 667
    {"keo gan", "kéo gần", "act:zoom sign:+"},  // 668
    {"keo ra", "kéo ra", "act:zoom sign:-"},  // 669
    {"day vao", "đẩy vào", "act:zoom sign:+"},  // 670
    {"tien vao", "tiến vào", "act:zoom sign:+"},  // 671
    {"tien toi", "tiến tới", "act:zoom sign:+"},  // 672
    {"lui ra", "lùi ra", "act:zoom sign:-"},  // 673
    {"can canh", "cận cảnh", "act:zoom sign:+"},  // 674
    {"push in", nullptr, "act:zoom sign:+"},  // 675
    {"push", nullptr, "act:zoom sign:+"},  // 676
    {"pull out", nullptr, "act:zoom sign:-"},  // 677
    {"pull back", nullptr, "act:zoom sign:-"},  // 678
    {"dolly in", nullptr, "act:zoom sign:+"},  // 679
    {"dolly out", nullptr, "act:zoom sign:-"},  // 680
    {"close up", nullptr, "act:zoom sign:+"},  // 681
    {"magnify", nullptr, "act:zoom sign:+"},  // 682
    {"nhip dap", "nhịp đập", "act:zoom sync shape:punch"},  // 683
    {"dap", "đập", "act:zoom sync shape:punch"},  // 684
    {"pulse", nullptr, "act:zoom sync shape:punch"},  // 685
    {"pulsing", nullptr, "act:zoom sync shape:punch"},  // 686
    {"pulsate", nullptr, "act:zoom sync shape:punch"},  // 687
    {"pump", nullptr, "act:zoom sync shape:punch"},  // 688
    {"pumping", nullptr, "act:zoom sync shape:punch"},  // 689
    {"bump", nullptr, "act:zoom sync shape:punch"},  // 690
    {"punch", nullptr, "act:zoom sync shape:punch"},  // 691
    {"thump", nullptr, "act:zoom sync shape:punch"},  // 692
    {"phap phong", "phập phồng", "act:breathe"},  // 693
    {"tho", "thở", "act:breathe"},  // 694
    {"breathe", nullptr, "act:breathe"},  // 695
    {"breathing", nullptr, "act:breathe"},  // 696
    {"lia", nullptr, "act:pan"},  // 697
    {"pan", nullptr, "act:pan"},  // 698
    {"panning", nullptr, "act:pan"},  // 699
    {"truot", "trượt", "act:pan"},  // 700
    {"di chuyen", "di chuyển", "act:pan"},  // 701
    {"dich chuyen", "dịch chuyển", "act:pan"},  // 702
    {"dich", "dịch", "act:pan"},  // 703
    {"move", nullptr, "act:pan"},  // 704
    {"moving", nullptr, "act:pan"},  // 705
    {"slide", nullptr, "act:pan"},  // 706
    {"sliding", nullptr, "act:pan"},  // 707
    {"track", nullptr, "act:pan"},  // 708
    {"truck", nullptr, "act:pan"},  // 709
    {"chay chu", "chạy chữ", "act:scroll dir:l"},  // 710
    {"bang chuyen", "băng chuyền", "act:scroll dir:l"},  // 711
    {"cuon", "cuộn", "act:scroll"},  // 712
    {"scroll", nullptr, "act:scroll"},  // 713
    {"scrolling", nullptr, "act:scroll"},  // 714
    {"conveyor", nullptr, "act:scroll dir:l"},  // 715
    {"marquee", nullptr, "act:scroll dir:l"},  // 716
    {"xoay qua lai", "xoay qua lại", "act:rotate pp"},  // 717
    {"quay qua lai", "quay qua lại", "act:rotate pp"},  // 718
    {"tich tac", "tích tắc", "act:rotate mode:alt sync"},  // 719
    {"tick tock", nullptr, "act:rotate mode:alt sync"},  // 720
    {"ticktock", nullptr, "act:rotate mode:alt sync"},  // 721
    {"xoay tron", "xoay tròn", "act:spin"},  // 722
    {"quay tron", "quay tròn", "act:spin"},  // 723
    {"xoay vong", "xoay vòng", "act:spin"},  // 724
    {"quay vong", "quay vòng", "act:spin"},  // 725
    {"xoay lien tuc", "xoay liên tục", "act:spin"},  // 726
    {"quay lien tuc", "quay liên tục", "act:spin"},  // 727
    {"con quay", nullptr, "act:spin"},  // 728
    {"spin", nullptr, "act:spin"},  // 729
    {"spinning", nullptr, "act:spin"},  // 730
    {"spins", nullptr, "act:spin"},  // 731
    {"xoay 3d lien tuc", "xoay 3d liên tục", "act:cardspin"},  // 732
    {"nghieng 3d", "nghiêng 3d", "act:tilt"},  // 733
    {"lat 3d", "lật 3d", "act:flip"},  // 734
    {"quay quanh 3d", nullptr, "act:orbit"},  // 735
    {"xoay quanh 3d", nullptr, "act:orbit"},  // 736
    {"orbit 3d", nullptr, "act:orbit"},  // 737
    {"3d orbit", nullptr, "act:orbit"},  // 738
    {"tilt 3d", nullptr, "act:tilt"},  // 739
    {"3d tilt", nullptr, "act:tilt"},  // 740
    {"flip 3d", nullptr, "act:flip"},  // 741
    {"3d flip", nullptr, "act:flip"},  // 742
    {"quay 3d lien tuc", "quay 3d liên tục", "act:cardspin"},  // 743
    {"spin 3d", nullptr, "act:cardspin"},  // 744
    {"3d spin", nullptr, "act:cardspin"},  // 745
    {"xoay 3d", nullptr, "act:tilt"},  // 746
    {"quay 3d", nullptr, "act:tilt"},  // 747
    {"3d rotate", nullptr, "act:tilt"},  // 748
    {"rotate 3d", nullptr, "act:tilt"},  // 749
    {"xoay quanh", nullptr, "act:orbit"},  // 750
    {"quay quanh", nullptr, "act:orbit"},  // 751
    {"vong quanh", "vòng quanh", "act:orbit"},  // 752
    {"orbit", nullptr, "act:orbit"},  // 753
    {"orbiting", nullptr, "act:orbit"},  // 754
    {"around", nullptr, "act:orbit"},  // 755
    {"xoay", "xoáy", "act:swirl acconly"},  // 756
    {"xoay", nullptr, "act:rotate"},  // 757
    {"quay", nullptr, "act:rotate"},  // 758
    {"rotate", nullptr, "act:rotate"},  // 759
    {"rotates", nullptr, "act:rotate"},  // 760
    {"rotating", nullptr, "act:rotate"},  // 761
    {"rotation", nullptr, "act:rotate"},  // 762
    {"turn", nullptr, "act:rotate"},  // 763
    {"turning", nullptr, "act:rotate"},  // 764
    {"roll", nullptr, "act:rotate"},  // 765
    {"lac lu", "lắc lư", "act:sway"},  // 766
    {"lac qua lac lai", "lắc qua lắc lại", "act:sway"},  // 767
    {"dung dua", "đung đưa", "act:sway"},  // 768
    {"du dua", "đu đưa", "act:sway"},  // 769
    {"nghieng qua lai", "nghiêng qua lại", "act:sway"},  // 770
    {"con lac", "con lắc", "act:sway"},  // 771
    {"sway", nullptr, "act:sway"},  // 772
    {"swaying", nullptr, "act:sway"},  // 773
    {"swing", nullptr, "act:sway"},  // 774
    {"swinging", nullptr, "act:sway"},  // 775
    {"rock", nullptr, "act:sway"},  // 776
    {"rocking", nullptr, "act:sway"},  // 777
    {"pendulum", nullptr, "act:sway"},  // 778
    {"wiggle", nullptr, "act:sway"},  // 779
    {"rung lac", "rung lắc", "act:shake"},  // 780
    {"rung cam", nullptr, "act:shake"},  // 781
    {"lac cam", "lắc cam", "act:shake"},  // 782
    {"rung", nullptr, "act:shake"},  // 783
    {"lac", "lắc", "act:shake"},  // 784
    {"run ray", "run rẩy", "act:shake str:0.6"},  // 785
    {"rung rinh", nullptr, "act:shake str:0.5"},  // 786
    {"shake", nullptr, "act:shake"},  // 787
    {"shakes", nullptr, "act:shake"},  // 788
    {"shaking", nullptr, "act:shake"},  // 789
    {"shaky", nullptr, "act:shake"},  // 790
    {"camera shake", nullptr, "act:shake"},  // 791
    {"jitter", nullptr, "act:shake str:0.6"},  // 792
    {"tremble", nullptr, "act:shake str:0.6"},  // 793
    {"vibrate", nullptr, "act:shake str:0.7"},  // 794
    {"vibration", nullptr, "act:shake str:0.7"},  // 795
    {"chan dong", "chấn động", "act:shake str:2.2"},  // 796
    {"dong dat", "động đất", "act:shake str:2.6"},  // 797
    {"earthquake", nullptr, "act:shake str:2.6"},  // 798
    {"quake", nullptr, "act:shake str:2.2"},  // 799
    {"troi", "trời", "stop acconly"},  // 800
    {"bong benh", "bồng bềnh", "act:drift"},  // 801
    {"lo lung", "lơ lửng", "act:drift"},  // 802
    {"bay bong", "bay bổng", "act:drift"},  // 803
    {"bay len", "bay lên", "act:drift dir:u"},  // 804
    {"troi", "trôi", "act:drift"},  // 805
    {"float", nullptr, "act:drift"},  // 806
    {"floating", nullptr, "act:drift"},  // 807
    {"floaty", nullptr, "act:drift"},  // 808
    {"drift", nullptr, "act:drift"},  // 809
    {"drifting", nullptr, "act:drift"},  // 810
    {"hover", nullptr, "act:drift"},  // 811
    {"hovering", nullptr, "act:drift"},  // 812
    {"bay", nullptr, "act:drift"},  // 813
    {"nay", "nảy", "act:bounce flatnext:theo,len,nhip,tung,beat,nhe,manh,nhanh,cham,lien"},  // 814
    {"nay", "này", "stop"},  // 815
    {"nhun nhay", "nhún nhảy", "act:bounce"},  // 816
    {"nhun", "nhún", "act:bounce"},  // 817
    {"nhay mua", "nhảy múa", "act:bounce"},  // 818
    {"nhap nhay", "nhấp nháy", "act:strobe"},  // 819
    {"nhay", "nháy", "act:flash acconly"},  // 820
    {"nhay", "nhảy", "act:bounce"},  // 821
    {"bounce", nullptr, "act:bounce"},  // 822
    {"bouncing", nullptr, "act:bounce"},  // 823
    {"bouncy", nullptr, "act:bounce"},  // 824
    {"jump", nullptr, "act:bounce"},  // 825
    {"jumping", nullptr, "act:bounce"},  // 826
    {"hop", nullptr, "act:bounce"},  // 827
    {"dance", nullptr, "act:bounce"},  // 828
    {"dancing", nullptr, "act:bounce"},  // 829
    {"nghieng", "nghiêng", "act:tilt"},  // 830
    {"phoi canh", "phối cảnh", "act:tilt"},  // 831
    {"tilt", nullptr, "act:tilt"},  // 832
    {"tilting", nullptr, "act:tilt"},  // 833
    {"perspective", nullptr, "act:tilt"},  // 834
    {"lat ngang", "lật ngang", "act:flip axis:h"},  // 835
    {"lat doc", "lật dọc", "act:flip axis:v"},  // 836
    {"lat bai", "lật bài", "act:flip"},  // 837
    {"lat", "lát", "stop acconly"},  // 838
    {"lat", "lật", "act:flip"},  // 839
    {"flip", nullptr, "act:flip"},  // 840
    {"flipping", nullptr, "act:flip"},  // 841
    {"card flip", nullptr, "act:flip"},  // 842
    {"chieu sau", "chiều sâu", "act:parallax"},  // 843
    {"thi sai", "thị sai", "act:parallax"},  // 844
    {"lap the", "lập thể", "act:parallax"},  // 845
    {"3d", nullptr, "act:parallax"},  // 846
    {"2.5d", nullptr, "act:parallax"},  // 847
    {"parallax", nullptr, "act:parallax"},  // 848
    {"depth", nullptr, "act:parallax"},  // 849
    {"dolly zoom", nullptr, "act:dolly"},  // 850
    {"vertigo", nullptr, "act:dolly"},  // 851
    {"hitchcock", nullptr, "act:dolly"},  // 852
    {"zoom nguoc", "zoom ngược", "act:dolly"},  // 853
    {"dolly", nullptr, "act:dolly"},  // 854
    {"co gian", "co giãn", "act:squash"},  // 855
    {"co dan", "co dãn", "act:squash"},  // 856
    {"bop meo", "bóp méo", "act:wobble"},  // 857
    {"squash", nullptr, "act:squash"},  // 858
    {"stretch", nullptr, "act:squash"},  // 859
    {"squeeze", nullptr, "act:squash"},  // 860
    {"squash and stretch", nullptr, "act:squash"},  // 861
    {"cao su", nullptr, "act:squash shape:elastic"},  // 862
    {"rubber", nullptr, "act:squash shape:elastic"},  // 863
    {"rubbery", nullptr, "act:squash shape:elastic"},  // 864
    {"giu nguyen", "giữ nguyên", "act:hold"},  // 865
    {"dung yen", "đứng yên", "act:hold"},  // 866
    {"dung im", "đứng im", "act:hold"},  // 867
    {"dung lai", "dừng lại", "act:hold"},  // 868
    {"dung", "dừng", "act:hold acconly"},  // 869
    {"dung", nullptr, "stop"},  // 870
    {"tinh", "tĩnh", "act:hold"},  // 871
    {"nghi", "nghỉ", "act:hold"},  // 872
    {"hold", nullptr, "act:hold"},  // 873
    {"pause", nullptr, "act:hold"},  // 874
    {"freeze", nullptr, "act:hold"},  // 875
    {"still", nullptr, "act:hold"},  // 876
    {"rest", nullptr, "act:hold"},  // 877
    {"gon song", "gợn sóng", "act:wave"},  // 878
    {"uon luon", "uốn lượn", "act:wave"},  // 879
    {"luon song", "lượn sóng", "act:wave"},  // 880
    {"co bay", "cờ bay", "act:wave"},  // 881
    {"la co", "lá cờ", "act:wave"},  // 882
    {"song nhiet", "sóng nhiệt", "act:heat"},  // 883
    {"song xung kich", "sóng xung kích", "act:ripple sync"},  // 884
    {"song", "sóng", "act:wave"},  // 885
    {"wave", nullptr, "act:wave"},  // 886
    {"waves", nullptr, "act:wave"},  // 887
    {"wavy", nullptr, "act:wave"},  // 888
    {"waving", nullptr, "act:wave"},  // 889
    {"undulate", nullptr, "act:wave"},  // 890
    {"flag", nullptr, "act:wave"},  // 891
    {"gon nuoc", "gợn nước", "act:ripple"},  // 892
    {"mat nuoc", "mặt nước", "act:ripple"},  // 893
    {"giot nuoc", "giọt nước", "act:ripple"},  // 894
    {"lan toa", "lan tỏa", "act:ripple"},  // 895
    {"nuoc", "nước", "act:ripple"},  // 896
    {"ripple", nullptr, "act:ripple"},  // 897
    {"ripples", nullptr, "act:ripple"},  // 898
    {"rippling", nullptr, "act:ripple"},  // 899
    {"water", nullptr, "act:ripple"},  // 900
    {"droplet", nullptr, "act:ripple"},  // 901
    {"shockwave", nullptr, "act:ripple sync"},  // 902
    {"shock wave", nullptr, "act:ripple sync"},  // 903
    {"xoay oc", "xoáy ốc", "act:swirl"},  // 904
    {"loc xoay", "lốc xoáy", "act:swirl str:1.6"},  // 905
    {"vong xoay", "vòng xoáy", "act:swirl"},  // 906
    {"xoan", "xoắn", "act:swirl"},  // 907
    {"vortex", nullptr, "act:swirl"},  // 908
    {"swirl", nullptr, "act:swirl"},  // 909
    {"swirling", nullptr, "act:swirl"},  // 910
    {"twirl", nullptr, "act:swirl"},  // 911
    {"twist", nullptr, "act:swirl"},  // 912
    {"whirlpool", nullptr, "act:swirl"},  // 913
    {"tornado", nullptr, "act:swirl str:1.6"},  // 914
    {"mat ca", "mắt cá", "act:bulge"},  // 915
    {"ong kinh mat ca", "ống kính mắt cá", "act:bulge"},  // 916
    {"kinh lup", "kính lúp", "act:bulge"},  // 917
    {"phinh", "phình", "act:bulge"},  // 918
    {"loi", "lồi", "act:bulge acconly"},  // 919
    {"bulge", nullptr, "act:bulge"},  // 920
    {"fisheye", nullptr, "act:bulge"},  // 921
    {"fish eye", nullptr, "act:bulge"},  // 922
    {"lom", "lõm", "act:bulge sign:-"},  // 923
    {"bop", "bóp", "act:bulge sign:-"},  // 924
    {"hut vao", "hút vào", "act:bulge sign:-"},  // 925
    {"pinch", nullptr, "act:bulge sign:-"},  // 926
    {"implode", nullptr, "act:bulge sign:-"},  // 927
    {"meo", "méo", "act:wobble"},  // 928
    {"thach", "thạch", "act:wobble"},  // 929
    {"tan chay", "tan chảy", "act:wobble str:1.5"},  // 930
    {"long", "lỏng", "act:wobble acconly"},  // 931
    {"deo", "dẻo", "act:wobble"},  // 932
    {"wobble", nullptr, "act:wobble"},  // 933
    {"wobbly", nullptr, "act:wobble"},  // 934
    {"jelly", nullptr, "act:wobble"},  // 935
    {"liquid", nullptr, "act:wobble"},  // 936
    {"liquify", nullptr, "act:wobble"},  // 937
    {"melt", nullptr, "act:wobble str:1.5"},  // 938
    {"melting", nullptr, "act:wobble str:1.5"},  // 939
    {"warp", nullptr, "act:wobble"},  // 940
    {"warping", nullptr, "act:wobble"},  // 941
    {"distort", nullptr, "act:wobble"},  // 942
    {"distortion", nullptr, "act:wobble"},  // 943
    {"ao anh", "ảo ảnh", "act:heat"},  // 944
    {"hoi nong", "hơi nóng", "act:heat"},  // 945
    {"heat haze", nullptr, "act:heat"},  // 946
    {"heat", nullptr, "act:heat"},  // 947
    {"haze", nullptr, "act:heat"},  // 948
    {"mirage", nullptr, "act:heat"},  // 949
    {"kinh van hoa", "kính vạn hoa", "act:kaleido"},  // 950
    {"van hoa", "vạn hoa", "act:kaleido"},  // 951
    {"kaleidoscope", nullptr, "act:kaleido"},  // 952
    {"kaleido", nullptr, "act:kaleido"},  // 953
    {"mandala", nullptr, "act:kaleido"},  // 954
    {"soi guong", "soi gương", "act:mirror"},  // 955
    {"guong", "gương", "act:mirror"},  // 956
    {"doi xung", "đối xứng", "act:mirror"},  // 957
    {"phan chieu", "phản chiếu", "act:mirror"},  // 958
    {"mirror", nullptr, "act:mirror"},  // 959
    {"mirrored", nullptr, "act:mirror"},  // 960
    {"symmetry", nullptr, "act:mirror"},  // 961
    {"symmetric", nullptr, "act:mirror"},  // 962
    {"reflect", nullptr, "act:mirror"},  // 963
    {"reflection", nullptr, "act:mirror"},  // 964
    {"nhan ban", "nhân bản", "act:tile"},  // 965
    {"luoi", "lưới", "act:tile"},  // 966
    {"lap hinh", "lặp hình", "act:tile"},  // 967
    {"chia o", "chia ô", "act:tile"},  // 968
    {"chia man hinh", "chia màn hình", "act:tile"},  // 969
    {"grid", nullptr, "act:tile"},  // 970
    {"tile", nullptr, "act:tile"},  // 971
    {"tiles", nullptr, "act:tile"},  // 972
    {"tiling", nullptr, "act:tile"},  // 973
    {"clone", nullptr, "act:tile"},  // 974
    {"clones", nullptr, "act:tile"},  // 975
    {"duplicate", nullptr, "act:tile"},  // 976
    {"split screen", nullptr, "act:tile"},  // 977
    {"duong ham", "đường hầm", "act:tunnel"},  // 978
    {"lo sau", "lỗ sâu", "act:tunnel"},  // 979
    {"zoom vo tan", "zoom vô tận", "act:tunnel"},  // 980
    {"zoom vo han", "zoom vô hạn", "act:tunnel"},  // 981
    {"infinite zoom", nullptr, "act:tunnel"},  // 982
    {"tunnel", nullptr, "act:tunnel"},  // 983
    {"wormhole", nullptr, "act:tunnel"},  // 984
    {"tach mau", "tách màu", "act:rgb"},  // 985
    {"tach rgb", "tách rgb", "act:rgb"},  // 986
    {"lech mau", "lệch màu", "act:rgb"},  // 987
    {"quang sai", nullptr, "act:rgb"},  // 988
    {"rgb split", nullptr, "act:rgb"},  // 989
    {"rgb shift", nullptr, "act:rgb"},  // 990
    {"color split", nullptr, "act:rgb"},  // 991
    {"chromatic aberration", nullptr, "act:rgb"},  // 992
    {"chromatic", nullptr, "act:rgb"},  // 993
    {"aberration", nullptr, "act:rgb"},  // 994
    {"rgb", nullptr, "act:rgb"},  // 995
    {"giat hinh", "giật hình", "act:glitch"},  // 996
    {"glitch", nullptr, "act:glitch"},  // 997
    {"glitches", nullptr, "act:glitch"},  // 998
    {"glitchy", nullptr, "act:glitch"},  // 999
    {"glitching", nullptr, "act:glitch"},  // 1000
    {"nhieu so", "nhiễu số", "act:glitch"},  // 1001
    {"nhieu hat", "nhiễu hạt", "act:grain"},  // 1002
    {"nhieu", "nhiễu", "act:glitch"},  // 1003
    {"loi", "lỗi", "act:glitch"},  // 1004
    {"datamosh", nullptr, "act:glitch"},  // 1005
    {"data mosh", nullptr, "act:glitch"},  // 1006
    {"corrupt", nullptr, "act:glitch"},  // 1007
    {"corrupted", nullptr, "act:glitch"},  // 1008
    {"digital", nullptr, "act:glitch str:0.6"},  // 1009
    {"error", nullptr, "act:glitch"},  // 1010
    {"broken", nullptr, "act:glitch"},  // 1011
    {"vo hat", "vỡ hạt", "act:pixel"},  // 1012
    {"vo pixel", "vỡ pixel", "act:pixel"},  // 1013
    {"kham", "khảm", "act:pixel"},  // 1014
    {"pixel", nullptr, "act:pixel"},  // 1015
    {"pixels", nullptr, "act:pixel"},  // 1016
    {"pixelate", nullptr, "act:pixel"},  // 1017
    {"pixelated", nullptr, "act:pixel"},  // 1018
    {"pixelation", nullptr, "act:pixel"},  // 1019
    {"mosaic", nullptr, "act:pixel"},  // 1020
    {"8bit", nullptr, "act:pixel"},  // 1021
    {"#8 bit", nullptr, "act:pixel"},  // 1022
    {"retro game", nullptr, "act:pixel"},  // 1023
    {"zoom blur", nullptr, "act:zoomblur"},  // 1024
    {"radial blur", nullptr, "act:zoomblur"},  // 1025
    {"mo zoom", "mờ zoom", "act:zoomblur"},  // 1026
    {"mo tam", "mờ tâm", "act:zoomblur"},  // 1027
    {"mo chuyen dong", "mờ chuyển động", "act:zoomblur"},  // 1028
    {"motion blur", nullptr, "act:zoomblur"},  // 1029
    {"speed lines", nullptr, "act:zoomblur"},  // 1030
    {"lay net", "lấy nét", "act:blur sign:-"},  // 1031
    {"rack focus", nullptr, "act:blur sign:-"},  // 1032
    {"focus pull", nullptr, "act:blur sign:-"},  // 1033
    {"mat net", "mất nét", "act:blur"},  // 1034
    {"out of focus", nullptr, "act:blur"},  // 1035
    {"defocus", nullptr, "act:blur"},  // 1036
    {"mo", "mở", "stop acconly"},  // 1037
    {"mo", "mờ", "act:blur"},  // 1038
    {"nhoe", "nhòe", "act:blur"},  // 1039
    {"blur", nullptr, "act:blur"},  // 1040
    {"blurry", nullptr, "act:blur"},  // 1041
    {"blurred", nullptr, "act:blur"},  // 1042
    {"phat sang", "phát sáng", "act:glow"},  // 1043
    {"toa sang", "tỏa sáng", "act:glow"},  // 1044
    {"ruc sang", "rực sáng", "act:glow"},  // 1045
    {"hao quang", "hào quang", "act:glow"},  // 1046
    {"glow", nullptr, "act:glow"},  // 1047
    {"glowing", nullptr, "act:glow"},  // 1048
    {"bloom", nullptr, "act:glow"},  // 1049
    {"aura", nullptr, "act:glow"},  // 1050
    {"neon", nullptr, "act:glow str:1.4"},  // 1051
    {"vhs", nullptr, "act:vhs"},  // 1052
    {"bang tu", "băng từ", "act:vhs"},  // 1053
    {"bang cu", "băng cũ", "act:vhs"},  // 1054
    {"analog", nullptr, "act:vhs"},  // 1055
    {"tape", nullptr, "act:vhs"},  // 1056
    {"camcorder", nullptr, "act:vhs"},  // 1057
    {"scanline", nullptr, "act:scan"},  // 1058
    {"scanlines", nullptr, "act:scan"},  // 1059
    {"duong quet", "đường quét", "act:scan"},  // 1060
    {"man hinh cu", "màn hình cũ", "act:scan"},  // 1061
    {"chop den", "chớp đen", "act:blackout"},  // 1062
    {"tat den", "tắt đèn", "act:blackout"},  // 1063
    {"blackout", nullptr, "act:blackout"},  // 1064
    {"black out", nullptr, "act:blackout"},  // 1065
    {"cut to black", nullptr, "act:blackout"},  // 1066
    {"chop tat", "chớp tắt", "act:strobe"},  // 1067
    {"chop lien tuc", "chớp liên tục", "act:strobe"},  // 1068
    {"chap chon", "chập chờn", "act:strobe str:0.6"},  // 1069
    {"strobe", nullptr, "act:strobe"},  // 1070
    {"strobing", nullptr, "act:strobe"},  // 1071
    {"flicker", nullptr, "act:strobe str:0.6"},  // 1072
    {"flickering", nullptr, "act:strobe str:0.6"},  // 1073
    {"chop sang", "chớp sáng", "act:flash"},  // 1074
    {"loe sang", "lóe sáng", "act:flash"},  // 1075
    {"nhay sang", "nháy sáng", "act:flash"},  // 1076
    {"chop", "chớp", "act:flash"},  // 1077
    {"loe", "lóe", "act:flash"},  // 1078
    {"flash", nullptr, "act:flash"},  // 1079
    {"flashes", nullptr, "act:flash"},  // 1080
    {"flashing", nullptr, "act:flash"},  // 1081
    {"blink", nullptr, "act:flash"},  // 1082
    {"am ban", "âm bản", "act:invert"},  // 1083
    {"dao mau", "đảo màu", "act:invert"},  // 1084
    {"nguoc mau", "ngược màu", "act:invert"},  // 1085
    {"invert", nullptr, "act:invert"},  // 1086
    {"inverted", nullptr, "act:invert"},  // 1087
    {"negative", nullptr, "act:invert"},  // 1088
    {"doi mau", "đổi màu", "act:hue"},  // 1089
    {"chuyen mau", "chuyển màu", "act:hue"},  // 1090
    {"cau vong", "cầu vồng", "act:hue"},  // 1091
    {"bay sac", "bảy sắc", "act:hue"},  // 1092
    {"nhieu mau", "nhiều màu", "act:hue"},  // 1093
    {"sac mau", "sắc màu", "act:hue"},  // 1094
    {"rainbow", nullptr, "act:hue"},  // 1095
    {"hue shift", nullptr, "act:hue"},  // 1096
    {"hue", nullptr, "act:hue"},  // 1097
    {"color cycle", nullptr, "act:hue"},  // 1098
    {"colour cycle", nullptr, "act:hue"},  // 1099
    {"colorful", nullptr, "act:hue"},  // 1100
    {"colourful", nullptr, "act:hue"},  // 1101
    {"den trang", "đen trắng", "act:gray"},  // 1102
    {"trang den", "trắng đen", "act:gray"},  // 1103
    {"black and white", nullptr, "act:gray"},  // 1104
    {"black white", nullptr, "act:gray"},  // 1105
    {"b w", nullptr, "act:gray"},  // 1106
    {"bw", nullptr, "act:gray"},  // 1107
    {"grayscale", nullptr, "act:gray"},  // 1108
    {"greyscale", nullptr, "act:gray"},  // 1109
    {"monochrome", nullptr, "act:gray"},  // 1110
    {"mono", nullptr, "act:gray"},  // 1111
    {"xam", "xám", "act:gray"},  // 1112
    {"gray", nullptr, "act:gray"},  // 1113
    {"grey", nullptr, "act:gray"},  // 1114
    {"ruc ro", "rực rỡ", "act:sat"},  // 1115
    {"dam mau", "đậm màu", "act:sat"},  // 1116
    {"tuoi", "tươi", "act:sat"},  // 1117
    {"vivid", nullptr, "act:sat"},  // 1118
    {"saturate", nullptr, "act:sat"},  // 1119
    {"saturated", nullptr, "act:sat"},  // 1120
    {"vibrant", nullptr, "act:sat"},  // 1121
    {"nhat mau", "nhạt màu", "act:sat sign:-"},  // 1122
    {"phai mau", "phai màu", "act:sat sign:-"},  // 1123
    {"bac mau", "bạc màu", "act:sat sign:-"},  // 1124
    {"desaturate", nullptr, "act:sat sign:-"},  // 1125
    {"desaturated", nullptr, "act:sat sign:-"},  // 1126
    {"muted", nullptr, "act:sat sign:-"},  // 1127
    {"faded", nullptr, "act:sat sign:-"},  // 1128
    {"tuong phan", "tương phản", "act:contrast"},  // 1129
    {"contrast", nullptr, "act:contrast"},  // 1130
    {"sang toi", "sáng tối", "act:bright sync"},  // 1131
    {"lam sang", "làm sáng", "act:bright"},  // 1132
    {"sang len", "sáng lên", "act:bright"},  // 1133
    {"sang hon", "sáng hơn", "act:bright"},  // 1134
    {"sang", "sáng", "act:bright flatnext:theo,len,hon,dan,nhip,nhe,manh,choi,ruc,moi"},  // 1135
    {"sang", nullptr, "stop"},  // 1136
    {"bright", nullptr, "act:bright"},  // 1137
    {"brighter", nullptr, "act:bright"},  // 1138
    {"brightness", nullptr, "act:bright"},  // 1139
    {"brighten", nullptr, "act:bright"},  // 1140
    {"lam toi", "làm tối", "act:bright sign:-"},  // 1141
    {"toi lai", "tối lại", "act:bright sign:-"},  // 1142
    {"toi hon", "tối hơn", "act:bright sign:-"},  // 1143
    {"u am", "u ám", "act:bright sign:-"},  // 1144
    {"toi", "tối", "act:bright sign:- acconly"},  // 1145
    {"toi", "tôi", "stop"},  // 1146
    {"dark", nullptr, "act:bright sign:-"},  // 1147
    {"darker", nullptr, "act:bright sign:-"},  // 1148
    {"darken", nullptr, "act:bright sign:-"},  // 1149
    {"moody", nullptr, "act:bright sign:- str:0.7"},  // 1150
    {"phu mau", "phủ màu", "act:tint"},  // 1151
    {"tong mau", "tông màu", "act:tint"},  // 1152
    {"tong", "tông", "act:tint"},  // 1153
    {"anh mau", "ánh màu", "act:tint"},  // 1154
    {"anh", "ánh", "act:tint acconly"},  // 1155
    {"tint", nullptr, "act:tint"},  // 1156
    {"tinted", nullptr, "act:tint"},  // 1157
    {"filter", nullptr, "act:tint"},  // 1158
    {"bong tuyet", "bông tuyết", "act:snow"},  // 1159
    {"tuyet", "tuyết", "act:snow"},  // 1160
    {"snow", nullptr, "act:snow"},  // 1161
    {"snowing", nullptr, "act:snow"},  // 1162
    {"snowfall", nullptr, "act:snow"},  // 1163
    {"snowflakes", nullptr, "act:snow"},  // 1164
    {"giot mua", "giọt mưa", "act:rain"},  // 1165
    {"mua", "mưa", "act:rain"},  // 1166
    {"rain", nullptr, "act:rain"},  // 1167
    {"raining", nullptr, "act:rain"},  // 1168
    {"rainy", nullptr, "act:rain"},  // 1169
    {"lap lanh", "lấp lánh", "act:sparkle"},  // 1170
    {"lung linh", nullptr, "act:sparkle"},  // 1171
    {"kim tuyen", "kim tuyến", "act:sparkle"},  // 1172
    {"ngoi sao", "ngôi sao", "act:sparkle"},  // 1173
    {"dom dom", "đom đóm", "act:sparkle"},  // 1174
    {"hat sang", "hạt sáng", "act:sparkle"},  // 1175
    {"bui sang", "bụi sáng", "act:sparkle"},  // 1176
    {"bui", "bụi", "act:sparkle str:0.7"},  // 1177
    {"sao", nullptr, "act:sparkle"},  // 1178
    {"phep thuat", "phép thuật", "act:sparkle"},  // 1179
    {"sparkle", nullptr, "act:sparkle"},  // 1180
    {"sparkles", nullptr, "act:sparkle"},  // 1181
    {"sparkling", nullptr, "act:sparkle"},  // 1182
    {"sparkly", nullptr, "act:sparkle"},  // 1183
    {"glitter", nullptr, "act:sparkle"},  // 1184
    {"stars", nullptr, "act:sparkle"},  // 1185
    {"starry", nullptr, "act:sparkle"},  // 1186
    {"twinkle", nullptr, "act:sparkle"},  // 1187
    {"fireflies", nullptr, "act:sparkle"},  // 1188
    {"firefly", nullptr, "act:sparkle"},  // 1189
    {"particles", nullptr, "act:sparkle"},  // 1190
    {"dust", nullptr, "act:sparkle str:0.7"},  // 1191
    {"magic", nullptr, "act:sparkle"},  // 1192
    {"bokeh", nullptr, "act:sparkle"},  // 1193
    {"light leak", nullptr, "act:leak"},  // 1194
    {"light leaks", nullptr, "act:leak"},  // 1195
    {"leak", nullptr, "act:leak"},  // 1196
    {"vet sang", "vệt sáng", "act:leak"},  // 1197
    {"chay phim", "cháy phim", "act:leak"},  // 1198
    {"film burn", nullptr, "act:leak"},  // 1199
    {"lens flare", nullptr, "act:leak"},  // 1200
    {"flare", nullptr, "act:leak"},  // 1201
    {"anh nang", "ánh nắng", "act:leak"},  // 1202
    {"nang", "nắng", "act:leak"},  // 1203
    {"sunlight", nullptr, "act:leak"},  // 1204
    {"quet sang", "quét sáng", "act:sweep"},  // 1205
    {"tia sang quet", "tia sáng quét", "act:sweep"},  // 1206
    {"luot sang", "lướt sáng", "act:sweep"},  // 1207
    {"anh kim", "ánh kim", "act:sweep"},  // 1208
    {"light sweep", nullptr, "act:sweep"},  // 1209
    {"sweep", nullptr, "act:sweep"},  // 1210
    {"shine", nullptr, "act:sweep"},  // 1211
    {"shimmer", nullptr, "act:sweep"},  // 1212
    {"glint", nullptr, "act:sweep"},  // 1213
    {"vien toi", "viền tối", "act:vignette"},  // 1214
    {"toi vien", "tối viền", "act:vignette"},  // 1215
    {"toi goc", "tối góc", "act:vignette"},  // 1216
    {"vignette", nullptr, "act:vignette"},  // 1217
    {"hat phim", "hạt phim", "act:grain"},  // 1218
    {"film grain", nullptr, "act:grain"},  // 1219
    {"grain", nullptr, "act:grain"},  // 1220
    {"grainy", nullptr, "act:grain"},  // 1221
    {"noise", nullptr, "act:grain"},  // 1222
    {"letterbox", nullptr, "act:letterbox"},  // 1223
    {"khung dien anh", "khung điện ảnh", "act:letterbox"},  // 1224
    {"vien den", "viền đen", "act:letterbox"},  // 1225
    {"black bars", nullptr, "act:letterbox"},  // 1226
    {"cinemascope", nullptr, "act:letterbox"},  // 1227
    {"hien dan", "hiện dần", "act:fadein"},  // 1228
    {"hien ra", "hiện ra", "act:fadein"},  // 1229
    {"xuat hien", "xuất hiện", "act:fadein"},  // 1230
    {"sang dan", "sáng dần", "act:fadein"},  // 1231
    {"mo ra", "mở ra", "act:fadein"},  // 1232
    {"mo man", "mở màn", "act:fadein"},  // 1233
    {"fade in", nullptr, "act:fadein"},  // 1234
    {"appear", nullptr, "act:fadein"},  // 1235
    {"reveal", nullptr, "act:fadein"},  // 1236
    {"tat dan", "tắt dần", "act:fadeout"},  // 1237
    {"mo dan", "mờ dần", "act:fadeout"},  // 1238
    {"toi dan", "tối dần", "act:fadeout"},  // 1239
    {"bien mat", "biến mất", "act:fadeout"},  // 1240
    {"fade out", nullptr, "act:fadeout"},  // 1241
    {"fade", nullptr, "act:fadeout"},  // 1242
    {"disappear", nullptr, "act:fadeout"},  // 1243
    {"vanish", nullptr, "act:fadeout"},  // 1244
    {"giat cuc", "giật cục", "act:stutter"},  // 1245
    {"khung", "khựng", "act:stutter acconly"},  // 1246
    {"stutter", nullptr, "act:stutter"},  // 1247
    {"stuttering", nullptr, "act:stutter"},  // 1248
    {"stop motion", nullptr, "act:stutter"},  // 1249
    {"choppy", nullptr, "act:stutter"},  // 1250
    {"robot", nullptr, "act:stutter"},  // 1251
    {"cho", nullptr, "stop"},  // 1252
    {"hinh", "hình", "stop"},  // 1253
    {"anh", "ảnh", "stop"},  // 1254
    {"hinh anh", "hình ảnh", "stop"},  // 1255
    {"clip", nullptr, "stop"},  // 1256
    {"video", nullptr, "stop"},  // 1257
    {"la", "là", "stop"},  // 1258
    {"va", "và", "stop"},  // 1259
    {"voi", "với", "stop"},  // 1260
    {"cung", "cùng", "stop"},  // 1261
    {"kem", "kèm", "stop"},  // 1262
    {"lam", "làm", "stop"},  // 1263
    {"tao", "tạo", "stop"},  // 1264
    {"hay", "hãy", "stop"},  // 1265
    {"di", "đi", "stop"},  // 1266
    {"mot", "một", "stop"},  // 1267
    {"cai", "cái", "stop"},  // 1268
    {"chiec", "chiếc", "stop"},  // 1269
    {"cac", "các", "stop"},  // 1270
    {"nhung", "những", "stop"},  // 1271
    {"cua", "của", "stop"},  // 1272
    {"de", "để", "stop"},  // 1273
    {"duoc", "được", "stop"},  // 1274
    {"thi", "thì", "stop"},  // 1275
    {"ma", "mà", "stop"},  // 1276
    {"nhu", "như", "stop"},  // 1277
    {"giong", "giống", "stop"},  // 1278
    {"kieu", "kiểu", "stop"},  // 1279
    {"hieu ung", "hiệu ứng", "stop"},  // 1280
    {"chuyen dong", "chuyển động", "stop"},  // 1281
    {"cam giac", "cảm giác", "stop"},  // 1282
    {"muon", "muốn", "stop"},  // 1283
    {"can", "cần", "stop"},  // 1284
    {"nen", "nên", "stop"},  // 1285
    {"hon", "hơn", "stop"},  // 1286
    {"phia", "phía", "stop"},  // 1287
    {"ben", "bên", "stop"},  // 1288
    {"huong", "hướng", "stop"},  // 1289
    {"chieu", "chiều", "stop"},  // 1290
    {"tu", "từ", "stop"},  // 1291
    {"den", "đến", "stop acconly"},  // 1292
    {"toi", "tới", "stop"},  // 1293
    {"len", "lên", "stop"},  // 1294
    {"theo", nullptr, "stop"},  // 1295
    {"nhac", "nhạc", "stop"},  // 1296
    {"bai", "bài", "stop"},  // 1297
    {"mau", "màu", "stop"},  // 1298
    {"lan", "lần", "stop"},  // 1299
    {"thu", "thứ", "stop"},  // 1300
    {"dan", "dần", "stop"},  // 1301
    {"lai", "lại", "stop"},  // 1302
    {"nao", "nào", "stop"},  // 1303
    {"day", "đây", "stop"},  // 1304
    {"do", "đó", "stop acconly"},  // 1305
    {"nha", nullptr, "stop"},  // 1306
    {"nhe", "nhé", "stop acconly"},  // 1307
    {"nhung ma", "nhưng mà", "stop"},  // 1308
    {"dong thoi", "đồng thời", "stop"},  // 1309
    {"cung luc", "cùng lúc", "stop"},  // 1310
    {"camera", nullptr, "stop"},  // 1311
    {"the", nullptr, "stop"},  // 1312
    {"a", nullptr, "stop"},  // 1313
    {"an", nullptr, "stop"},  // 1314
    {"of", nullptr, "stop"},  // 1315
    {"and", nullptr, "stop"},  // 1316
    {"with", nullptr, "stop"},  // 1317
    {"make", nullptr, "stop"},  // 1318
    {"it", nullptr, "stop"},  // 1319
    {"image", nullptr, "stop"},  // 1320
    {"picture", nullptr, "stop"},  // 1321
    {"photo", nullptr, "stop"},  // 1322
    {"please", nullptr, "stop"},  // 1323
    {"my", nullptr, "stop"},  // 1324
    {"this", nullptr, "stop"},  // 1325
    {"that", nullptr, "stop"},  // 1326
    {"some", nullptr, "stop"},  // 1327
    {"like", nullptr, "stop"},  // 1328
    {"style", nullptr, "stop"},  // 1329
    {"effect", nullptr, "stop"},  // 1330
    {"motion", nullptr, "stop"},  // 1331
    {"movement", nullptr, "stop"},  // 1332
    {"shot", nullptr, "stop"},  // 1333
    {"bit", nullptr, "stop"},  // 1334
    {"little", nullptr, "stop"},  // 1335
    {"while", nullptr, "stop"},  // 1336
    {"also", nullptr, "stop"},  // 1337
    {"plus", nullptr, "stop"},  // 1338
    {"by", nullptr, "stop"},  // 1339
    {"at", nullptr, "stop"},  // 1340
    {"on", nullptr, "stop"},  // 1341
    {"is", nullptr, "stop"},  // 1342
    {"are", nullptr, "stop"},  // 1343
    {"be", nullptr, "stop"},  // 1344
    {"lets", nullptr, "stop"},  // 1345
    {"let", nullptr, "stop"},  // 1346
    {"s", nullptr, "stop"},  // 1347
    {"music", nullptr, "stop"},  // 1348
    {"long", nullptr, "stop"},  // 1349
    {"frame", nullptr, "stop"},  // 1350
    {"screen", nullptr, "stop"},  // 1351
    {"toan", "toàn", "stop"},  // 1352
    {"man hinh", "màn hình", "stop"},  // 1353
    {"khung hinh", "khung hình", "stop"},  // 1354
    {"tempo", nullptr, "stop"},  // 1355
    {"nhip do", "nhịp độ", "stop"},  // 1356
    {"sau", nullptr, "stop"},  // 1357
    {"nam", nullptr, "stop"},  // 1358
    {"khung", nullptr, "stop"},  // 1359
    {"hat", "hạt", "act:sparkle str:0.7"},  // 1360
};
// The number of phrase rows, worked out from the array itself so it stays right as rows are added.
// lexicon() passes it with RAW to buildLexicon, which loads every row as an entry and files each
// one under its first word. Within a first word, longer phrases are tried first; at equal length
// extension rows come before these rows, and these rows keep their table order. For example, the
// three one-word rows for "nhip" are tried as the beats unit that needs a number before it (71),
// then the beat index that needs a number after it (237), and only then as plain sync (242).
const size_t RAW_COUNT = sizeof(RAW) / sizeof(RAW[0]);
// Ties the array to its trailing index comments, which run from 0 to 1360, so the count must be
// 1361. Adding or removing a row stops the build until this number is changed. The index comments
// after an inserted or removed row then no longer match their positions. Both the number and those
// comments have to be brought back in line with the array.
static_assert(sizeof(RAW) / sizeof(RAW[0]) == 1361, "phrase table size");

// {phrase, accented phrase, expansion}; the expansion uses unaccented phrase-table words only.
const MacroRow MACROS[] = {
    {"ken burns", nullptr, "zoom vao cham lia sang phai nhe"},  // 0
    {"nhip tim", "nhịp tim", "zoom dap xxheart"},  // 1
    {"tim dap", "tim đập", "zoom dap xxheart"},  // 2
    {"heartbeat", nullptr, "zoom dap xxheart"},  // 3
    {"heart beat", nullptr, "zoom dap xxheart"},  // 4
    {"the drop", nullptr, "zoom dap rat manh rung theo nhip tach mau theo nhip chop xxdownbeat"},  // 5
    {"drop", nullptr, "zoom dap rat manh rung theo nhip tach mau theo nhip chop xxdownbeat"},  // 6
    {"bung no", "bùng nổ", "zoom dap rat manh rung theo nhip tach mau theo nhip chop xxdownbeat"},  // 7
    {"no tung", "nổ tung", "zoom dap rat manh rung theo nhip tach mau theo nhip chop xxdownbeat"},  // 8
    {"hit", nullptr, "zoom dap manh rung theo nhip"},  // 9
    {"impact", nullptr, "zoom dap manh rung theo nhip"},  // 10
    {"va cham", "va chạm", "zoom dap manh rung theo nhip"},  // 11
    {"camera cam tay", "camera cầm tay", "rung nhe troi nhe"},  // 12
    {"cam tay", "cầm tay", "rung nhe troi nhe"},  // 13
    {"handheld", nullptr, "rung nhe troi nhe"},  // 14
    {"hand held", nullptr, "rung nhe troi nhe"},  // 15
    {"phim cu", "phim cũ", "hat phim vien toi nhat mau rung rat nhe"},  // 16
    {"phim xua", "phim xưa", "hat phim vien toi nhat mau rung rat nhe"},  // 17
    {"old film", nullptr, "hat phim vien toi nhat mau rung rat nhe"},  // 18
    {"retro film", nullptr, "hat phim vien toi nhat mau rung rat nhe"},  // 19
    {"mo mang", "mơ màng", "phat sang troi cham nhe"},  // 20
    {"huyen ao", "huyền ảo", "phat sang lap lanh nhe troi cham"},  // 21
    {"dreamy", nullptr, "phat sang troi cham nhe"},  // 22
    {"dream", nullptr, "phat sang troi cham nhe"},  // 23
    {"ao giac", "ảo giác", "doi mau lien tuc meo nhe"},  // 24
    {"psychedelic", nullptr, "doi mau lien tuc meo nhe"},  // 25
    {"trippy", nullptr, "doi mau lien tuc meo nhe"},  // 26
    {"phong cach dien anh", "phong cách điện ảnh", "letterbox vien toi nhe zoom vao rat cham"},  // 27
    {"dien anh", "điện ảnh", "letterbox vien toi nhe zoom vao rat cham"},  // 28
    {"cinematic", nullptr, "letterbox vien toi nhe zoom vao rat cham"},  // 29
    {"cinema", nullptr, "letterbox vien toi nhe zoom vao rat cham"},  // 30
    {"tivi cu", "tivi cũ", "scanline rung nhe hat phim"},  // 31
    {"tv cu", "tv cũ", "scanline rung nhe hat phim"},  // 32
    {"old tv", nullptr, "scanline rung nhe hat phim"},  // 33
    {"crt", nullptr, "scanline rung nhe hat phim"},  // 34
    {"sieu toc", "siêu tốc", "zoom vao nhanh zoom blur"},  // 35
    {"lao toi", "lao tới", "zoom vao nhanh zoom blur"},  // 36
    {"hyperspace", nullptr, "zoom vao nhanh zoom blur"},  // 37
    {"warp speed", nullptr, "zoom vao nhanh zoom blur"},  // 38
    {"retro", nullptr, "vhs nhe"},  // 39
    {"80s", nullptr, "vhs nhe"},  // 40
    {"90s", nullptr, "vhs nhe"},  // 41
    {"nhun nhay theo nhac", "nhún nhảy theo nhạc", "nay theo nhip co gian nhe theo nhip"},  // 42
};
// The number of macro rows, worked out from the array and passed with MACROS to buildLexicon.
// There each expansion string is tokenized once, at load, into Macro::expansion, so expanding a
// macro adds no tokenizing per prompt. An expansion may name phrase rows such as "xxheart" (sync
// mask:0505) or "xxdownbeat" (sync mask:0001), which the heartbeat and drop macros use for their
// rhythm. A long expansion repeated many times is bounded by the expansion pass: it stops at 6001
// tokens and keeps at most 1200.
const size_t MACRO_COUNT = sizeof(MACROS) / sizeof(MACROS[0]);
// Ties the macro array to its trailing index comments, which run from 0 to 42, so the count must
// be 43. Adding or removing a macro row stops the build until this number and the index comments
// agree with the array again.
static_assert(sizeof(MACROS) / sizeof(MACROS[0]) == 43, "macro table size");

}  // namespace knt
