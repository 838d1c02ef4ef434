#!/usr/bin/python3
"""Compares a music file made by pctune-import with its input, read here on
its own (MIDI with mido, RTTTL by its definition), tick by tick.

usage: melody_compare.py INPUT MUSIC-FILE [--channel N ...]

The input's melody is worked out here without the importer's code, by the
rule pctune-import's manual gives: the highest note sounding at each moment
(channel 10 left out unless chosen), each of its notes on the ticks of
65536/1193180 s from the one nearest its start to the one nearest its end,
a note shorter than half a tick keeping its tick only if it sounds for the
largest part of it. The music file starts with a tick of rest, as the
importer writes it.

It prints one line: the share of ticks whose pitch agrees (to within half
a semitone, an octave move of an out-of-range pitch counted as a
disagreement), the share of the melody's notes (a tick or longer) whose
start in the music file is more than half a tick from the input's, and the
difference of the lengths in ticks.
"""
import argparse
import math
import re
import sys

TICK = 65536 / 1193180
LEAD = 1  # the music file's leading rest


def midi_notes(path, channels):
    import mido

    midi = mido.MidiFile(path)
    tracks = midi.tracks
    if midi.type == 2:  # patterns one after another
        merged = []
        for track in tracks:
            merged.extend(track)
        tracks = [merged]
    # Absolute pulses per event, all tracks merged, then seconds from the
    # tempo map.
    events = []
    for number, track in enumerate(tracks):
        pulse = 0
        for order, message in enumerate(track):
            pulse += message.time
            events.append((pulse, number, order, message))
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    seconds = 0.0
    last_pulse = 0
    tempo = 500000
    open_notes = {}
    notes = []
    end = 0.0
    for pulse, number, _, message in events:
        seconds += (pulse - last_pulse) * tempo / 1e6 / midi.ticks_per_beat
        last_pulse = pulse
        end = max(end, seconds)
        if message.type == "set_tempo":
            tempo = message.tempo
        if message.type not in ("note_on", "note_off"):
            continue
        channel = message.channel + 1
        if channels and channel not in channels or not channels and channel == 10:
            continue
        voice = (number, channel, message.note)
        on = message.type == "note_on" and message.velocity > 0
        if voice in open_notes:
            start = open_notes.pop(voice)
            if seconds > start:
                notes.append((start, seconds, message.note))
        if on:
            open_notes[voice] = seconds
    for (_, _, key), start in open_notes.items():
        if end > start:
            notes.append((start, end, key))
    return notes, end


RTTTL_STEPS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11, "h": 11}


def rtttl_notes(path):
    """Each ringtone 'name:d=4,o=6,b=63:notes' of the file, a second apart."""
    notes = []
    offset = 0.0
    end = 0.0
    first = True
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.strip()
        if line.count(":") < 2:
            continue
        _, settings, body = line.split(":", 2)
        values = {"d": 4, "o": 6, "b": 63}
        for setting in settings.split(","):
            name, _, value = setting.strip().partition("=")
            if name.strip().lower() in values and value.strip().isdigit():
                values[name.strip().lower()] = int(value)
        if not first:
            offset = end + 1.0
        first = False
        whole = 4 * 60.0 / values["b"]
        time = offset
        for token in body.split(","):
            token = token.strip().lower()
            m = re.fullmatch(r"(\d*)([a-hp])([#_]?)(\.?)(\d*)(\.?)", token)
            if not m:
                continue
            length = whole / int(m.group(1) or values["d"])
            if m.group(4) or m.group(6):
                length *= 1.5
            if m.group(2) != "p":
                octave = int(m.group(5) or values["o"])
                key = 12 * (octave + 1) + RTTTL_STEPS[m.group(2)] + (1 if m.group(3) else 0)
                notes.append((time, time + length, key))
            time += length
        end = time
    return notes, end


def highest_voice(notes):
    """Segments (start, end, key, note) where one note is the highest."""
    moments = sorted({t for n in notes for t in n[:2]})
    segments = []
    order = sorted(range(len(notes)), key=lambda k: notes[k][0])
    rank = {k: r for r, k in enumerate(order)}
    for a, b in zip(moments, moments[1:]):
        middle = (a + b) / 2
        sounding = [k for k in order if notes[k][0] <= middle < notes[k][1]]
        if not sounding:
            continue
        top = max(sounding, key=lambda k: (notes[k][2], rank[k]))
        if segments and segments[-1][3] == top and segments[-1][1] == a:
            segments[-1][1] = b
        else:
            segments.append([a, b, notes[top][2], top])
    return segments


def nearest(x):
    return math.floor(x + 0.5)


def most_of_tick(notes, segments, tick):
    """(key, note) sounding for the largest part of the tick, a rest (None)
    counting as a key and a tie going to the one heard first."""
    lo, hi = (tick - LEAD) * TICK, (tick - LEAD + 1) * TICK
    shares = {}  # key -> [length, first heard, {note: length}]
    cursor, first_gap = lo, None
    for a, b, key, note in segments:
        if b <= lo or a >= hi:
            continue
        s, e = max(a, lo), min(b, hi)
        if s > cursor and first_gap is None:
            first_gap = cursor
        cursor = max(cursor, e)
        share = shares.setdefault(key, [0.0, s, {}])
        share[0] += e - s
        # Of the key's notes, one struck before the tick's middle first.
        early = notes[note][0] <= lo + TICK / 2
        share[2][note] = (early, share[2].get(note, (early, 0.0))[1] + e - s)
    if cursor < hi and first_gap is None:
        first_gap = cursor
    rest = TICK - sum(share[0] for share in shares.values())
    rest_first = hi if first_gap is None else first_gap
    best = max(shares.items(), key=lambda kv: (kv[1][0], -kv[1][1]), default=None)
    if best and (best[1][0] > rest + 1e-12 or abs(best[1][0] - rest) <= 1e-12 and best[1][1] < rest_first):
        return best[0], max(best[1][2].items(), key=lambda kv: kv[1])[0]
    return None


def input_ticks(notes, segments, end):
    """The key (or None) of each tick, as pctune-import's manual defines it:
    each note of the melody from the tick nearest its start to the tick
    nearest its end; one shorter than half a tick keeps its tick only if
    it sounds for most of it; equal keys of two notes in a row parted by a
    tick of rest taken from the first where it has two."""
    length = max(LEAD, nearest(end / TICK + LEAD))
    ticks = [None] * length
    sources = [None] * length
    contested = []
    for a, b, key, note in segments:
        first, last = nearest(a / TICK + LEAD), nearest(b / TICK + LEAD)
        if last > first and (b - a) < TICK / 2:
            contested.append(first)
            continue
        for tick in range(first, min(last, length)):
            ticks[tick], sources[tick] = key, note
    for tick in contested:
        if tick < length:
            winner = most_of_tick(notes, segments, tick)
            if winner:
                ticks[tick], sources[tick] = winner
    run_start = LEAD
    for tick in range(LEAD + 1, length):
        if sources[tick] == sources[tick - 1]:
            continue
        if (sources[tick] is not None and sources[tick - 1] is not None and ticks[tick] == ticks[tick - 1]
                and tick - run_start >= 2):
            ticks[tick - 1] = None
        run_start = tick
    return ticks


def music_ticks(path):
    text = open(path, "rb").read().decode("ascii", "replace")
    lines = text.replace("\r\n", "\n").split("\n")
    variables = {}
    at = 1
    while lines[at].strip().lower() != "music:":
        name, _, value = lines[at].partition("=")
        variables[name.strip()] = int(value)
        at += 1
    ticks = []
    for line in lines[at + 1:]:
        for token in filter(None, (t.strip() for t in line.split(","))):
            divisor = variables[token] if token in variables else int(token)
            ticks.append(None if divisor <= 1 else 1193180 / divisor)
    return ticks


def same_pitch(frequency, key):
    if frequency is None or key is None:
        return frequency is None and key is None
    expected = 440 * 2 ** ((key - 69) / 12)
    return abs(1200 * math.log2(frequency / expected)) < 50


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("input")
    parser.add_argument("music")
    parser.add_argument("--channel", type=int, action="append", default=[])
    arguments = parser.parse_args()
    if arguments.input.lower().endswith((".rtttl", ".rtx", ".txt")):
        notes, end = rtttl_notes(arguments.input)
    else:
        notes, end = midi_notes(arguments.input, set(arguments.channel))
    segments = highest_voice(notes)
    expected = input_ticks(notes, segments, end)
    made = music_ticks(arguments.music)
    length = max(len(expected), len(made))
    agree = sum(
        same_pitch(made[k] if k < len(made) else None, expected[k] if k < len(expected) else None)
        for k in range(LEAD, length)
    )
    # The melody's notes of a tick or longer, and where a note of theirs
    # starts in the music file.
    starts = {}
    for k in range(LEAD, len(made)):
        if made[k] is not None and (made[k - 1] != made[k] or k == LEAD):
            starts.setdefault(round(12 * math.log2(made[k] / 440)) + 69, []).append(k)
    # A melody note is the run of segments of one input note.
    melody = []
    for a, b, key, note in segments:
        if melody and melody[-1][3] == note and melody[-1][1] == a:
            melody[-1][1] = b
        else:
            melody.append([a, b, key, note])
    long_notes = [m for m in melody if m[1] - m[0] >= TICK]
    off = 0
    for a, _, key, _ in long_notes:
        wanted = a / TICK + LEAD
        nearest = min((abs(s - wanted) for s in starts.get(key, [])), default=math.inf)
        off += nearest > 0.5 + 1e-9
    print(
        f"{arguments.input}: {100 * agree / max(1, length - LEAD):.1f} % of {length - LEAD} ticks agree, "
        f"{off} of {len(long_notes)} notes start more than half a tick off, "
        f"length {len(made) - len(expected):+d} ticks"
    )


if __name__ == "__main__":
    sys.exit(main())
