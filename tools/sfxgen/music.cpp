// Music: one loop per kind of page, a few bars long. Notes that ring past the end of the loop wrap to
// its start, so the loop repeats without a seam.
#include "tools/sfxgen/catalogue.h"

namespace sfxgen {

namespace {

// Turns a small table of songs, each a chord list plus step patterns, into looping clips made from
// the synthesiser's tones and noise. AddMusic queues one entry per song, whose callback runs
// Render with the random source it is handed. Render walks the chords bar by bar, lays down a pad,
// then steps through the patterns and adds each hit to one shared buffer. The layers are summed
// first and saturated together once at the end.
struct Chord {
    int root;  // semitones above the song's key
    bool minor;
};

// Each pattern needs at least sixteen characters, because Render reads indexes 0 to 15; a
// character other than 'x' is a rest. The patterns repeat in every bar while the chord changes.
struct Song {
    const char* name;
    float bpm;
    // Pitch of semitone 0 for the pad. The bass sits two octaves lower and the arpeggio one octave
    // higher, so 220 gives 55 Hz and 440 Hz for a root of 0.
    float keyHz;
    std::vector<Chord> chords;  // one per bar
    const char* kick;           // sixteen steps per bar: 'x' plays
    const char* snare;
    const char* hat;
    const char* bass;  // steps where the bass plays the chord's root
    const char* arp;   // steps where the arpeggio moves on
    // Render scales this by 0.25 for each of six saws, two per chord tone: 0.5 becomes 0.125 each,
    // or about 0.75 if a chord's saws all peak together.
    float padLevel;
    Wave arpWave;
};

const Song kSongs[] = {
    // Calm and wide for the main menu.
    {"music_menu",
     100,
     220.0f,
     {{0, true}, {-4, false}, {3, false}, {-2, false}},
     "x...............",
     "................",
     "................",
     "x.......x.......",
     "x..x..x..x..x.x.",
     0.5f,
     Wave::Triangle},
    // Brighter and moving for the shop and the mission list.
    {"music_shop",
     120,
     261.6f,
     {{0, false}, {-3, true}, {5, false}, {7, false}},
     "x.......x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x..x..x.x..x..x.",
     "x.x.x.x.x.x.x.x.",
     0.35f,
     Wave::Sine},
    // Driving and tense in the field.
    {"music_mission",
     136,
     164.8f,
     {{0, true}, {0, true}, {-4, false}, {-2, false}},
     "x...x...x...x...",
     "....x.......x...",
     "xxxxxxxxxxxxxxxx",
     "x.xxx.xxx.xxx.xx",
     "x...x...x...x..x",
     0.25f,
     Wave::Square},
};

// Twelve steps double the frequency and negative steps go down: 220 Hz with 3 gives about 261.6,
// with -4 about 174.6. The divisor must stay a float, or the fraction of an octave is lost.
float Semitones(float hz, int steps) {
    return hz * std::pow(2.0f, steps / 12.0f);
}

Sound Render(const Song& song, Rng& rng) {
    // A beat holds four steps, so at 120 bpm a step lasts 0.125 s, a bar 2 s and four chords 8 s.
    const float step = 60.0f / song.bpm / 4.0f;  // a sixteenth
    const float bar = step * 16;
    // Holds exactly the bars, with no room for tails, so each layer below has to pass wrap or the
    // last bar's ringing notes would be cut.
    Sound s(bar * song.chords.size());
    constexpr bool wrap = true;
    for (size_t b = 0; b < song.chords.size(); ++b) {
        const Chord c = song.chords[b];
        const float t0 = bar * b;
        // The fifth is 7 semitones up for both kinds of chord. {-4, false} gives the tones -4, 0
        // and 3.
        const int third = c.minor ? 3 : 4;
        const int tones[3] = {c.root, c.root + third, c.root + 7};
        // Pad: two detuned saws per chord tone, soft and filtered.
        for (int tone : tones)
            for (float detune : {0.997f, 1.003f})
                AddTone(s,
                        {.start = t0,
                         .length = bar * 1.1f,
                         .attack = bar * 0.3f,
                         .level = song.padLevel * 0.25f,
                         .hzStart = Semitones(song.keyHz, tone) * detune,
                         .hzEnd = Semitones(song.keyHz, tone) * detune,
                         .wave = Wave::Saw,
                         .lowPass = 1400,
                         .release = bar * 0.35f},
                        wrap);
        // Restarts in every bar, so each chord's arpeggio begins on its own root.
        int arpIndex = 0;
        for (int i = 0; i < 16; ++i) {
            const float t = t0 + step * i;
            if (song.kick[i] == 'x') {
                AddTone(s,
                        {.start = t,
                         .length = 0.25f,
                         .attack = 0.001f,
                         .decay = 0.18f,
                         .level = 0.9f,
                         .hzStart = 150,
                         .hzEnd = 45},
                        wrap);
            }
            if (song.snare[i] == 'x') {
                // Snare and hat draw from the same rng, one value per sample, so adding or
                // lengthening a hit also changes the noise of the hits after it.
                AddNoise(s, rng,
                         {.start = t,
                          .length = 0.2f,
                          .attack = 0.001f,
                          .decay = 0.12f,
                          .level = 0.45f,
                          .lpStart = 7000,
                          .lpEnd = 3000,
                          .hp = 400},
                         wrap);
                AddTone(s,
                        {.start = t,
                         .length = 0.1f,
                         .attack = 0.001f,
                         .decay = 0.06f,
                         .level = 0.3f,
                         .hzStart = 200,
                         .hzEnd = 160},
                        wrap);
            }
            if (song.hat[i] == 'x') {
                AddNoise(s, rng,
                         {.start = t,
                          .length = 0.05f,
                          .attack = 0.0005f,
                          .decay = 0.03f,
                          .level = i % 4 == 0 ? 0.2f : 0.12f,
                          .lpStart = 11000,
                          .lpEnd = 11000,
                          .hp = 6000},
                         wrap);
            }
            if (song.bass[i] == 'x') {
                const float hz = Semitones(song.keyHz / 4, c.root);
                AddTone(s,
                        {.start = t,
                         .length = step * 2.5f,
                         .attack = 0.005f,
                         .decay = step * 2.5f,
                         .level = 0.55f,
                         .hzStart = hz,
                         .hzEnd = hz,
                         .wave = Wave::Saw,
                         .lowPass = 500},
                        wrap);
            }
            if (song.arp[i] == 'x') {
                // Three hits climb the chord, the next three repeat it an octave up, then it drops
                // back. Hit 4 gives 4 / 3 = 1, so tones[1] + 12.
                const int octave = (arpIndex / 3) % 2 ? 12 : 0;
                const float hz = Semitones(song.keyHz * 2, tones[arpIndex % 3] + octave);
                AddTone(s,
                        {.start = t,
                         .length = step * 3,
                         .attack = 0.003f,
                         .decay = step * 2.5f,
                         .level = 0.3f,
                         .hzStart = hz,
                         .hzEnd = hz,
                         .wave = song.arpWave,
                         .lowPass = 3000},
                        wrap);
                ++arpIndex;
            }
        }
    }
    // Has to follow the last layer: tanh is not linear, so saturating layers separately would
    // sound different and their sum could still pass 1.
    Drive(s, 1.2f);
    return s;
}

}  // namespace

void AddMusic(std::vector<Entry>& out) {
    // The callback keeps a reference to the song, which stays valid after this loop because kSongs
    // lives as long as the program. A reference to a local copy would dangle.
    for (const Song& song : kSongs)
        out.push_back({std::string(song.name) + ".wav", song.name, true, 0.7f,
                       [&song](Rng& r) { return Render(song, r); }});
}

}  // namespace sfxgen
