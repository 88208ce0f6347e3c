"""The beats and bar starts a MIDI file plays, from its tempo map and time signatures.

A small reader of Standard MIDI Files: it needs the note times (where the music starts and
ends), the tempo changes and the time signatures, nothing else.
"""
import struct

DEFAULT_TEMPO = 500000  # microseconds per quarter note, the standard's default (120 bpm)


class MidiError(Exception):
    pass


def _varlen(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def read_events(path):
    """(division, notes, tempos, meters): ticks per quarter note; note-on and note-off ticks
    as (start, end) pairs; (tick, microseconds per quarter) and (tick, numerator, denominator),
    each sorted by tick."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise MidiError("not a MIDI file")
    length, _format, tracks, division = struct.unpack(">IHHH", data[4:14])
    if division & 0x8000:
        raise MidiError("SMPTE time division")
    pos = 8 + length
    notes, tempos, meters = [], [], []
    for _ in range(tracks):
        if data[pos:pos + 4] != b"MTrk":
            raise MidiError("bad track chunk")
        (size,) = struct.unpack(">I", data[pos + 4:pos + 8])
        pos += 8
        end = pos + size
        tick, status, sounding = 0, 0, {}
        while pos < end:
            delta, pos = _varlen(data, pos)
            tick += delta
            byte = data[pos]
            if byte >= 0x80:
                status = byte
                pos += 1
            if status == 0xFF:
                kind = data[pos]
                size_meta, pos = _varlen(data, pos + 1)
                body = data[pos:pos + size_meta]
                pos += size_meta
                if kind == 0x51 and size_meta == 3:
                    tempos.append((tick, (body[0] << 16) | (body[1] << 8) | body[2]))
                elif kind == 0x58 and size_meta >= 2:
                    meters.append((tick, body[0], 2 ** body[1]))
                elif kind == 0x2F:
                    break
            elif status in (0xF0, 0xF7):
                size_sysex, pos = _varlen(data, pos)
                pos += size_sysex
            else:
                kind = status & 0xF0
                args = 1 if kind in (0xC0, 0xD0) else 2
                body = data[pos:pos + args]
                pos += args
                key = (status & 0x0F, body[0])
                if kind == 0x90 and body[1] > 0:
                    sounding.setdefault(key, []).append(tick)
                elif kind == 0x80 or (kind == 0x90 and body[1] == 0):
                    if sounding.get(key):
                        notes.append((sounding[key].pop(0), tick))
        pos = end
    tempos.sort()
    meters.sort()
    return division, sorted(notes), tempos, meters


class TempoMap:
    def __init__(self, division, tempos):
        self.division = division
        self.points = [(0, 0.0, DEFAULT_TEMPO)]  # (tick, seconds, microseconds per quarter)
        for tick, tempo in tempos:
            last_tick, last_seconds, last_tempo = self.points[-1]
            seconds = last_seconds + (tick - last_tick) * last_tempo / 1e6 / division
            if tick == last_tick:
                self.points[-1] = (tick, last_seconds, tempo)
            else:
                self.points.append((tick, seconds, tempo))

    def seconds(self, tick):
        point = self.points[0]
        for p in self.points:
            if p[0] <= tick:
                point = p
        return point[1] + (tick - point[0]) * point[2] / 1e6 / self.division

    def bpm_at(self, tick):
        tempo = self.points[0][2]
        for p in self.points:
            if p[0] <= tick:
                tempo = p[2]
        return 60e6 / tempo


def beat_ticks(numerator, denominator, division):
    """Ticks per beat a listener taps and beats per bar: compound meters (6/8, 9/8, 12/8) are
    tapped on the dotted quarter."""
    unit = division * 4 // denominator
    if denominator == 8 and numerator in (6, 9, 12):
        return unit * 3, numerator // 3
    return unit, numerator


def truth(path):
    """The song's beats, bar starts, tempo stretches and meter, in seconds, over the span its
    notes sound."""
    division, notes, tempos, meters = read_events(path)
    if not notes:
        raise MidiError("no notes")
    tempo_map = TempoMap(division, tempos)
    first_note = min(start for start, _ in notes)
    last_end = max(end for _, end in notes)
    if not meters or meters[0][0] > 0:
        meters.insert(0, (0, 4, 4))
    beats, downbeats, tempo_list = [], [], []
    for i, (tick0, numerator, denominator) in enumerate(meters):
        tick_end = meters[i + 1][0] if i + 1 < len(meters) else last_end
        step, per_bar = beat_ticks(numerator, denominator, division)
        n, tick = 0, tick0
        while tick < tick_end or (i + 1 == len(meters) and tick <= last_end):
            if tick >= first_note - step // 2:
                t = tempo_map.seconds(tick)
                beats.append(round(t, 4))
                if n % per_bar == 0:
                    downbeats.append(round(t, 4))
                bpm = tempo_map.bpm_at(tick) * (division / step)
                if not tempo_list or abs(tempo_list[-1]["bpm"] - bpm) > 0.005:
                    tempo_list.append({"time": round(t, 4), "bpm": round(bpm, 4)})
            n += 1
            tick += step
    signatures = sorted({"%d/%d" % (m[1], m[2]) for m in meters})
    return {
        "beats": beats,
        "downbeats": downbeats,
        "tempos": tempo_list,
        "meters": signatures,
        "start": round(tempo_map.seconds(first_note), 4),
        "end": round(tempo_map.seconds(last_end), 4),
    }
