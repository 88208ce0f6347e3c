#!/usr/bin/env node
// Essentia's RhythmExtractor2013 (multifeature) on one WAV file, through essentia.js; prints
// {"bpm", "beats", "confidence"} like `kinetra beats --json`. The file must be 44.1 kHz PCM
// (16, 24 or 32 bit) or 32-bit float; its channels are averaged to mono.
//
//     node essentia_beats.js SONG.wav
"use strict";

const fs = require("fs");
const path = require("path");

const RATE = 44100;

// The samples of a RIFF/WAVE file as one mono Float32Array in [-1, 1], and its rate.
function readWav(file) {
  const data = fs.readFileSync(file);
  if (data.toString("ascii", 0, 4) !== "RIFF" || data.toString("ascii", 8, 12) !== "WAVE") {
    throw new Error(file + ": not a WAV file");
  }
  let format = null;
  let pos = 12;
  while (pos + 8 <= data.length) {
    const id = data.toString("ascii", pos, pos + 4);
    const size = data.readUInt32LE(pos + 4);
    const body = pos + 8;
    if (id === "fmt ") {
      let code = data.readUInt16LE(body);
      if (code === 0xfffe) code = data.readUInt16LE(body + 24);  // WAVE_FORMAT_EXTENSIBLE: its sub-format
      format = {
        code,
        channels: data.readUInt16LE(body + 2),
        rate: data.readUInt32LE(body + 4),
        bits: data.readUInt16LE(body + 14),
      };
    } else if (id === "data") {
      if (!format) throw new Error(file + ": data before fmt");
      // A writer that streamed the file may leave the size at 0 or past the end.
      const end = size === 0 || body + size > data.length ? data.length : body + size;
      return { rate: format.rate, samples: toMono(data, body, end, format, file) };
    }
    pos = body + size + (size & 1);
  }
  throw new Error(file + ": no audio data");
}

function toMono(data, begin, end, f, file) {
  const bytes = f.bits / 8;
  const frames = Math.floor((end - begin) / (bytes * f.channels));
  let read;
  if (f.code === 1 && f.bits === 16) read = (o) => data.readInt16LE(o) / 32768;
  else if (f.code === 1 && f.bits === 24) read = (o) => data.readIntLE(o, 3) / 8388608;
  else if (f.code === 1 && f.bits === 32) read = (o) => data.readInt32LE(o) / 2147483648;
  else if (f.code === 3 && f.bits === 32) read = (o) => data.readFloatLE(o);
  else throw new Error(file + ": unsupported sample format " + f.code + "/" + f.bits + " bit");
  const mono = new Float32Array(frames);
  for (let i = 0, o = begin; i < frames; i++) {
    let sum = 0;
    for (let c = 0; c < f.channels; c++, o += bytes) sum += read(o);
    mono[i] = sum / f.channels;
  }
  return mono;
}

function main() {
  const file = process.argv[2];
  if (!file) {
    console.error("usage: node " + path.basename(process.argv[1]) + " SONG.wav");
    process.exit(2);
  }
  const { rate, samples } = readWav(file);
  if (rate !== RATE) throw new Error(file + ": " + rate + " Hz; RhythmExtractor2013 wants " + RATE);
  const { EssentiaWASM, Essentia } = require("essentia.js");
  const essentia = new Essentia(EssentiaWASM);
  const signal = essentia.arrayToVector(samples);
  const rhythm = essentia.RhythmExtractor2013(signal, 208, "multifeature", 40);
  const beats = Array.from(essentia.vectorToArray(rhythm.ticks), (t) => Math.round(t * 1e4) / 1e4);
  process.stdout.write(JSON.stringify({
    bpm: Math.round(rhythm.bpm * 100) / 100,
    beats,
    confidence: Math.round(rhythm.confidence * 1000) / 1000,
    tracker: "essentia.js RhythmExtractor2013 multifeature " + essentia.version,
  }) + "\n");
}

try {
  main();
} catch (e) {
  console.error(e.message || String(e));
  process.exit(1);
}
