#!/usr/bin/env python3
"""Writes jingle.mid: the chorus of Jingle Bells (J. Pierpont, 1857) as a
type 1 Standard MIDI File, the melody over a bass line and a drum track,
slowing down at the end."""

import struct

PPQN = 96


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (time in pulses, bytes), any order; ends with end of track."""
    data, now = b"", 0
    for time, event in sorted(events, key=lambda e: e[0]):
        data += vlq(time - now) + event
        now = time
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def notes(channel, line, start=0):
    """line: (key, quarters) pairs, key 0 a rest."""
    events, now = [], start
    for key, quarters in line:
        length = int(quarters * PPQN)
        if key:
            events.append((now, bytes([0x90 | channel, key, 100])))
            events.append((now + length, bytes([0x80 | channel, key, 64])))
        now += length
    return events


E, F, G, C6, D, B = 76, 77, 79, 84, 74, 71
C = 72
melody = [
    (E, 1), (E, 1), (E, 2), (E, 1), (E, 1), (E, 2), (E, 1), (G, 1), (C, 1.5), (D, 0.5), (E, 4),
    (F, 1), (F, 1), (F, 1.5), (F, 0.5), (F, 1), (E, 1), (E, 1), (E, 0.5), (E, 0.5),
    (E, 1), (D, 1), (D, 1), (E, 1), (D, 2), (G, 2),
    (E, 1), (E, 1), (E, 2), (E, 1), (E, 1), (E, 2), (E, 1), (G, 1), (C, 1.5), (D, 0.5), (E, 4),
    (F, 1), (F, 1), (F, 1), (F, 1), (F, 1), (E, 1), (E, 1), (E, 0.5), (E, 0.5),
    (G, 1), (G, 1), (F, 1), (D, 1), (C, 4),
]
# A bar of bass for each bar of the melody, always below it.
bass_roots = [48, 48, 48, 48, 53, 48, 50, 55, 48, 48, 48, 48, 53, 48, 55, 48]
bass = [(root, 2) for root in bass_roots for _ in range(2)]
# Drums on channel 10: high notes that the melody must not lose to.
drums = [(81, 0.5), (0, 0.5)] * 64

tempo_map = [(0, b"\xff\x58\x04\x04\x02\x18\x08"), (0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")),
             (14 * 4 * PPQN, b"\xff\x51\x03" + (600000).to_bytes(3, "big")),
             (15 * 4 * PPQN, b"\xff\x51\x03" + (750000).to_bytes(3, "big"))]

with open("jingle.mid", "wb") as out:
    out.write(b"MThd" + struct.pack(">IHHH", 6, 1, 4, PPQN))
    out.write(track(tempo_map))
    out.write(track(notes(0, melody)))
    out.write(track(notes(1, bass)))
    out.write(track(notes(9, drums)))
