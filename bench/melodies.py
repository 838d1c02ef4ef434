#!/usr/bin/python3
"""Writes, with mido, the MIDI files the melody comparison reads: melodies
long in the public domain, written out here by hand with accompaniments of
our own, and the shapes the importer's tests use.

usage: melodies.py DIRECTORY

  twinkle.mid      "Ah! vous dirai-je, maman" (French, 18th century), the
                   tune of Twinkle, Twinkle: a piano's block chords struck
                   2 ms before each melody note of the bar
  odejoy.mid       Ode to Joy (Beethoven, 1824): melody, a bass track and a
                   drum track on channel 10
  frere.mid        Frere Jacques (French, 18th century) as a round of three
                   voices, each entering two bars after the last
  korobeiniki.mid  Korobeiniki (Russian, 19th century) at 160 a minute,
                   staccato eighths over a walking bass
  elise.mid        the opening of Fur Elise (Beethoven, 1810): sixteenths
                   over left-hand arpeggios, with grace notes of 15 ms
  early_chords.mid, three_tracks.mid, short_notes.mid: the tests' shapes
"""
import sys

import mido

PPQN = 480


class Track:
    def __init__(self, midi, channel=0):
        self.track = mido.MidiTrack()
        midi.tracks.append(self.track)
        self.channel = channel
        self.events = []  # (pulse, order, message)

    def note(self, key, start, length, velocity=90):
        self.events.append((start, 1, mido.Message("note_on", channel=self.channel, note=key, velocity=velocity)))
        self.events.append((start + length, 0, mido.Message("note_off", channel=self.channel, note=key)))

    def meta(self, pulse, message):
        self.events.append((pulse, -1, message))

    def close(self):
        pulse = 0
        for at, _, message in sorted(self.events, key=lambda e: (e[0], e[1])):
            self.track.append(message.copy(time=at - pulse))
            pulse = at


def melody(track, notes, start=0, gap=0, velocity=100):
    """notes: (key or None, beats); a gap in pulses before each note ends."""
    pulse = start
    for key, beats in notes:
        length = round(beats * PPQN)
        if key is not None:
            track.note(key, pulse, length - gap, velocity)
        pulse += length
    return pulse


def midi_file(tempo_bpm, numerator=4):
    midi = mido.MidiFile(type=1, ticks_per_beat=PPQN)
    conductor = Track(midi)
    conductor.meta(0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(tempo_bpm)))
    conductor.meta(0, mido.MetaMessage("time_signature", numerator=numerator, denominator=4))
    return midi, conductor


C4, D4, E4, F4, G4, A4, B4 = 60, 62, 64, 65, 67, 69, 71
C5, D5, E5, F5, G5, A5, B5 = 72, 74, 76, 77, 79, 81, 83


def twinkle():
    midi, conductor = midi_file(100)
    top, chords = Track(midi, 0), Track(midi, 1)
    line = [C5, C5, G5, G5, A5, A5, (G5, 2), F5, F5, E5, E5, D5, D5, (C5, 2)]
    line += [G5, G5, F5, F5, E5, E5, (D5, 2)] * 2 + line
    notes = [(n, 1) if isinstance(n, int) else n for n in line]
    end = melody(top, notes, start=PPQN, gap=20)
    harmony = {C5: (48, 52, 55), G5: (43, 47, 50), A5: (45, 48, 52), F5: (41, 45, 48), E5: (48, 52, 55),
               D5: (43, 47, 50)}
    # A chord a bar, struck 2 ms (about 2 pulses at 100 a minute) early.
    pulse = PPQN
    for key, beats in notes[::2]:
        for low in harmony.get(key, (48, 52, 55)):
            chords.note(low, pulse - 2, 2 * PPQN, 70)
        pulse += 2 * PPQN
    for track in (conductor, top, chords):
        track.close()
    return midi, end


def odejoy():
    midi, conductor = midi_file(120)
    top, bass, drums = Track(midi, 0), Track(midi, 1), Track(midi, 9)
    phrase = [E5, E5, F5, G5, G5, F5, E5, D5, C5, C5, D5, E5]
    first = [(k, 1) for k in phrase] + [(E5, 1.5), (D5, 0.5), (D5, 2)]
    second = [(k, 1) for k in phrase] + [(D5, 1.5), (C5, 0.5), (C5, 2)]
    end = melody(top, first + second, gap=30)
    for bar, root in enumerate([48, 43, 48, 43, 48, 43, 43, 48]):
        bass.note(root, bar * 4 * PPQN, 2 * PPQN)
        bass.note(root + 7, bar * 4 * PPQN + 2 * PPQN, 2 * PPQN)
    for beat in range(32):
        drums.note(36 if beat % 2 == 0 else 38, beat * PPQN, PPQN // 4)
        drums.note(42, beat * PPQN, PPQN // 8)
    for track in (conductor, top, bass, drums):
        track.close()
    return midi, end


def frere():
    midi, conductor = midi_file(110)
    tune = [C5, D5, E5, C5] * 2 + [E5, F5, (G5, 2)] * 2
    tune += [(G5, 0.5), (A5, 0.5), (G5, 0.5), (F5, 0.5), (E5, 1), (C5, 1)] * 2 + [C5, G4, (C5, 2)] * 2
    notes = [(n, 1) if isinstance(n, int) else n for n in tune]
    voices = [Track(midi, channel) for channel in range(3)]
    end = 0
    for number, voice in enumerate(voices):
        end = melody(voice, notes, start=number * 8 * PPQN, gap=40)
    for track in [conductor] + voices:
        track.close()
    return midi, end


def korobeiniki():
    midi, conductor = midi_file(160)
    top, bass = Track(midi, 0), Track(midi, 1)
    line = [(E5, 1), (B4, 0.5), (C5, 0.5), (D5, 1), (C5, 0.5), (B4, 0.5), (A4, 1), (A4, 0.5), (C5, 0.5),
            (E5, 1), (D5, 0.5), (C5, 0.5), (B4, 1.5), (C5, 0.5), (D5, 1), (E5, 1), (C5, 1), (A4, 1), (A4, 2),
            (None, 0.5), (D5, 1), (F5, 0.5), (A5, 1), (G5, 0.5), (F5, 0.5), (E5, 1.5), (C5, 0.5), (E5, 1),
            (D5, 0.5), (C5, 0.5), (B4, 1), (B4, 0.5), (C5, 0.5), (D5, 1), (E5, 1), (C5, 1), (A4, 1), (A4, 2)]
    end = melody(top, line * 2, gap=PPQN // 4)
    for k in range(end // (PPQN // 2)):
        bass.note([45, 52, 40, 52][k % 4], k * (PPQN // 2), PPQN // 2 - 10, 70)
    for track in (conductor, top, bass):
        track.close()
    return midi, end


def elise():
    midi, conductor = midi_file(70, numerator=3)
    top, left = Track(midi, 0), Track(midi, 1)
    s = 0.25  # a sixteenth at 70 a minute: 214 ms
    motif = [(E5, s), (75, s), (E5, s), (75, s), (E5, s), (B4, s), (D5, s), (C5, s), (A4, 2 * s)]
    answer = [(None, s), (C4, s), (E4, s), (A4, s), (B4, 2 * s), (None, s), (E4, s), (68, s), (B4, s), (C5, 2 * s)]
    tune = motif + answer + [(None, s), (E4, s)] + motif + answer[:5] + [(None, s), (E4, s), (C5, s), (B4, s),
                                                                          (A4, 4 * s)]
    end = melody(top, tune, start=PPQN // 2, gap=10)
    # Grace notes of about 15 ms before two of the long notes: too short
    # for a tick.
    for pulse in (PPQN // 2 + round(8 * s * PPQN), PPQN // 2 + round(30 * s * PPQN)):
        top.note(B5, pulse - 50, 50)
    for start, keys in ((PPQN // 2 + round(8 * s * PPQN), (45, 52, 57)), (PPQN // 2 + round(14 * s * PPQN),
                                                                             (40, 52, 56))):
        for k, key in enumerate(keys):
            left.note(key, start + round(k * s * PPQN), round(s * PPQN) - 10, 60)
    for track in (conductor, top, left):
        track.close()
    return midi, end


def early_chords():
    midi = mido.MidiFile(type=1, ticks_per_beat=500)
    conductor, top, chords = Track(midi), Track(midi, 0), Track(midi, 1)
    conductor.meta(0, mido.MetaMessage("set_tempo", tempo=500000))
    top.note(72, 500, 500)
    top.note(74, 1000, 490)
    for key in (48, 52, 55):
        chords.note(key, 498, 500)
    for key in (53, 57, 60):
        chords.note(key, 998, 500)
    chords.meta(1600, mido.MetaMessage("text", text=""))
    for track in (conductor, top, chords):
        track.close()
    return midi, 1600


def three_tracks():
    midi = mido.MidiFile(type=1, ticks_per_beat=96)
    conductor, second, third = Track(midi), Track(midi, 0), Track(midi, 1)
    conductor.meta(0, mido.MetaMessage("set_tempo", tempo=500000))
    second.meta(0, mido.MetaMessage("time_signature", numerator=4, denominator=4))
    second.meta(0, mido.MetaMessage("track_name", name="x"))
    second.note(72, 0, 96)
    second.note(60, 96, 96)
    third.meta(0, mido.MetaMessage("track_name", name="y"))
    third.meta(192, mido.MetaMessage("set_tempo", tempo=250000))
    third.note(76, 192, 96)
    for track in (conductor, second, third):
        track.close()
    return midi, 288


def short_notes():
    midi = mido.MidiFile(type=0, ticks_per_beat=500)
    track = Track(midi, 0)
    track.meta(0, mido.MetaMessage("set_tempo", tempo=500000))
    track.note(72, 0, 500)
    track.note(74, 500, 10)
    track.note(76, 510, 10)
    track.note(77, 520, 480)
    track.close()
    return midi, 1000


def main():
    directory = sys.argv[1]
    for make in (twinkle, odejoy, frere, korobeiniki, elise, early_chords, three_tracks, short_notes):
        midi, _ = make()
        midi.save(f"{directory}/{make.__name__}.mid")


if __name__ == "__main__":
    main()
