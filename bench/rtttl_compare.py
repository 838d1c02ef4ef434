#!/usr/bin/env python3
"""Compares pctune-import's ticks of RTTTL ringtones with an independent
reading of them.

This reader follows the RTTTL definition (name:d=..,o=..,b=..:notes, a
beat a quarter note, a4 440 Hz, unknown settings passed over) with the
forms common players take ('_' for '#', the dot on either side of the
octave, octaves 0 to 9, 64th notes, upper case, spaces), and puts each
note on ticks of 65536/1193180 s: from the tick nearest its start to the
tick nearest its end, after the one-tick rest every tune starts with.

For each ringtone it reports the share of ticks whose pitch agrees (a
rest with a rest, a tone within 50 cents, pitches out of the speaker's
range moved by octaves first), the notes whose first tick is more than
half a tick from their start (of those that round to a tick at all), and
the length difference in ticks.

usage: rtttl_compare.py PCTUNE_IMPORT FILE...   (one ringtone a line)
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile

TICK = 65536 / 1193180
CLOCK = 1193180


def read_ringtone(line):
    name, settings, notes = line.split(":", 2)
    duration, octave, beat = 4, 6, 63
    for setting in settings.split(","):
        if "=" not in setting:
            continue
        key, value = (part.strip().lower() for part in setting.split("=", 1))
        if key == "d":
            duration = int(value)
        elif key == "o":
            octave = int(value)
        elif key == "b":
            beat = int(value)
    whole = 4 * 60 / beat
    time, melody = 0.0, []
    for token in notes.split(","):
        token = token.strip().lower()
        if not token:
            continue
        k = 0
        while token[k].isdigit():
            k += 1
        length = whole / (int(token[:k]) if k else duration)
        letter = token[k]
        rest = token[k + 1:]
        sharp = rest[:1] in ("#", "_")
        if sharp:
            rest = rest[1:]
        dotted = "." in rest
        digits = rest.replace(".", "")
        note_octave = int(digits) if digits else octave
        if dotted:
            length *= 1.5
        if letter != "p":
            semitone = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11, "h": 11}[letter] + sharp
            frequency = 440 * 2 ** ((12 * (note_octave + 1) + semitone - 69) / 12)
            melody.append((frequency, time, time + length))
        time += length
    return melody, time


def into_range(frequency):
    while CLOCK / frequency > 32767:
        frequency *= 2
    while CLOCK / frequency < 59.5:
        frequency /= 2
    return frequency


def span_of(start, end):
    return 1 + round(start / TICK), 1 + round(end / TICK)


# A note shorter than half a tick may round to no tick at all; the first of
# two equal notes in a row gives its last tick to a rest where it has two,
# so that they sound as two (the importer's documented rule).
def expected_ticks(melody, total):
    ticks = [None] * (1 + round(total / TICK))
    spans = [(into_range(f), *span_of(start, end)) for f, start, end in melody]
    spans = [span for span in spans if span[2] > span[1]]
    for k, (frequency, first, past) in enumerate(spans):
        following = spans[k + 1] if k + 1 < len(spans) else None
        if following and following[1] == past and agrees(following[0], frequency) and past - first >= 2:
            past -= 1
        for tick in range(first, past):
            ticks[tick] = frequency
    return ticks


def imported_ticks(importer, line):
    with tempfile.NamedTemporaryFile("w", suffix=".rtttl", delete=False) as file:
        file.write(line + "\n")
    try:
        music = subprocess.run([importer, file.name, "-"], capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(file.name)
    head, body = music.split("music:", 1)
    divisors = {}
    for variable in head.splitlines()[1:]:
        if "=" in variable:
            name, value = variable.split("=")
            divisors[name.strip()] = int(value)
    ticks = []
    for row in body.split():
        for token in row.split(","):
            divisor = divisors[token]
            ticks.append(CLOCK / divisor if divisor > 1 else None)
    return ticks


def agrees(a, b):
    if a is None or b is None:
        return a is b
    return abs(1200 * math.log2(a / b)) <= 50


def compare(importer, line):
    melody, total = read_ringtone(line)
    expected = expected_ticks(melody, total)
    actual = imported_ticks(importer, line)
    span = max(len(expected), len(actual))
    padded = lambda ticks: ticks + [None] * (span - len(ticks))
    share = sum(agrees(a, b) for a, b in zip(padded(expected), padded(actual))) / span
    onsets = [t for t in range(len(actual)) if actual[t] is not None and (t == 0 or not agrees(actual[t - 1], actual[t]) or actual[t - 1] is None)]
    late, sounding = 0, 0
    for frequency, start, end in melody:
        first, past = span_of(start, end)
        if past == first:
            continue  # on no tick
        sounding += 1
        wanted = into_range(frequency)
        starts = [t for t in onsets if agrees(actual[t], wanted)]
        off = min((abs((t - 1) * TICK - start) for t in starts), default=math.inf)
        late += off > TICK / 2
    return share, late, sounding, len(melody) - sounding, abs(len(actual) - 1 - total / TICK)


def main():
    importer, files = sys.argv[1], sys.argv[2:]
    shares, late_notes, notes, dropped, worst_length = [], 0, 0, 0, 0.0
    for path in files:
        with open(path, encoding="utf-8-sig") as file:
            for line in file:
                line = line.strip()
                if not line:
                    continue
                share, late, count, short, length = compare(importer, line)
                shares.append(share)
                late_notes += late
                notes += count
                dropped += short
                worst_length = max(worst_length, length)
                print(f"{line.split(':')[0][:16]:16}  ticks agreeing {100 * share:6.2f} %  "
                      f"late notes {late}/{count}  on no tick {short}  length off {length:.2f} ticks")
    print(f"{len(shares)} ringtones: median ticks agreeing {100 * statistics.median(shares):.2f} % "
          f"(lowest {100 * min(shares):.2f} %), notes more than half a tick off {late_notes}/{notes} "
          f"({100 * late_notes / notes:.2f} %), notes on no tick {dropped}, "
          f"largest length difference {worst_length:.2f} ticks")


if __name__ == "__main__":
    main()
