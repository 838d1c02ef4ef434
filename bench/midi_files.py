#!/usr/bin/python3
"""Writes the large MIDI files the import benchmark reads, byte by byte.

usage: midi_files.py KIND NOTES OUT.mid
  melody  NOTES notes: a melody of sixteenth notes over chords of three,
          one every quarter note, at 120 a minute (a type 1 file of three
          tracks, running status throughout)
  chords  NOTES notes in chords of eight, a sixteenth note each
  pulses  NOTES notes of one pulse each, one after another
"""
import struct
import sys

from mido.midifiles.midifiles import encode_variable_int

PPQN = 96


def track(events):
    data = bytearray()
    for delta, event in events:
        data += bytes(encode_variable_int(delta)) + event
    data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def midi(tracks):
    header = b"MThd" + struct.pack(">IHHH", 6, 1 if len(tracks) > 1 else 0, len(tracks), PPQN)
    return header + b"".join(track(t) for t in tracks)


def melody(notes):
    # A pattern of pitches that wanders over two octaves.
    steps = [0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2]
    sixteenth = PPQN // 4
    chords = notes // 7  # a chord of three every four melody notes
    tune_notes = notes - 3 * chords
    conductor = [(0, b"\xff\x51\x03\x07\xa1\x20"), (0, b"\xff\x58\x04\x04\x02\x18\x08")]
    top = []
    for k in range(tune_notes):
        key = 72 + steps[k % len(steps)]
        top.append((0, bytes([0x90, key, 100]) if k == 0 else bytes([key, 100])))
        top.append((sixteenth, bytes([key, 0])))
    low = []
    for k in range(chords):
        root = 48 + steps[k % len(steps)] % 12
        low.append((0, bytes([0x91, root, 80]) if k == 0 else bytes([root, 80])))
        low.append((0, bytes([root + 4, 80])))
        low.append((0, bytes([root + 7, 80])))
        low.append((4 * sixteenth, bytes([root, 0])))
        low.append((0, bytes([root + 4, 0])))
        low.append((0, bytes([root + 7, 0])))
    return midi([conductor, top, low])


def chords(notes):
    sixteenth = PPQN // 4
    events = []
    for k in range(notes // 8):
        keys = [40 + (k + 5 * j) % 48 for j in range(8)]
        for j, key in enumerate(keys):
            events.append((0, bytes([0x90, key, 90]) if k == 0 and j == 0 else bytes([key, 90])))
        for j, key in enumerate(keys):
            events.append((sixteenth if j == 0 else 0, bytes([key, 0])))
    return midi([events])


def pulses(notes):
    events = []
    for k in range(notes):
        key = 60 + k % 24
        events.append((0, bytes([0x90, key, 90]) if k == 0 else bytes([key, 90])))
        events.append((1, bytes([key, 0])))
    return midi([events])


def main():
    kind, notes, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    data = {"melody": melody, "chords": chords, "pulses": pulses}[kind](notes)
    with open(out, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main()
