// The effects: weapons, steps, impacts, voices, explosions, the interface, the energy cell and the
// world's small sounds. Families of clips (guns, surfaces, voices) are tables of parameters over one
// recipe, so a new surface or weapon class is one line.
#include <fstream>

#include "tools/sfxgen/catalogue.h"

namespace sfxgen {

namespace {

// Appends one entry. Variant 0 keeps the bare group name, a positive one gets a suffix:
// "step_dirt" with variant 3 becomes step_dirt_3.wav in the group step_dirt. `make` is stored and
// runs later, in GenerateAll, so whatever it captures must still exist then.
void Add(std::vector<Entry>& out, std::string group, int variant, float peak, std::function<Sound(Rng&)> make,
         bool loop = false) {
    // The file name is built while `group` still holds its text; the next line moves it away.
    std::string file = variant > 0 ? group + "_" + std::to_string(variant) + ".wav" : group + ".wav";
    out.push_back({std::move(file), std::move(group), loop, peak, std::move(make)});
}

// Tiny clicks scattered over `span` seconds: gravel crunch, debris, chain links.
void Grains(Sound& s, Rng& rng, float start, float span, int count, float level, float hp) {
    // Each grain draws its own start and level. A grain may start right at the end of `span`, so
    // the sound can run 6 ms past it; a count of zero adds nothing.
    for (int i = 0; i < count; ++i)
        AddNoise(s, rng,
                 {.start = start + rng.Range(0, span),
                  .length = 0.006f,
                  .attack = 0.0005f,
                  .decay = 0.004f,
                  .level = level * rng.Range(0.3f, 1.0f),
                  .lpStart = 9000,
                  .lpEnd = 9000,
                  .hp = hp});
}

// Rising sine chirps: bubbles in water.
void Bubbles(Sound& s, Rng& rng, float start, float span, int count, float level) {
    for (int i = 0; i < count; ++i) {
        // Drawn once and kept, because both ends of the chirp depend on it: a bubble at 400 Hz
        // rises to 880 Hz within 40 ms.
        const float hz = rng.Range(250, 700);
        AddTone(s, {.start = start + rng.Range(0, span),
                    .length = 0.04f,
                    .attack = 0.002f,
                    .decay = 0.035f,
                    .level = level * rng.Range(0.4f, 1.0f),
                    .hzStart = hz,
                    .hzEnd = hz * 2.2f});
    }
}

// A struck metal body: a few inharmonic partials ringing down.
void Ring(Sound& s, float start, float hz, float decay, float level) {
    // The ratios are not whole numbers, which makes the result sound like struck metal instead of
    // a musical note. Higher partials are quieter and die sooner: with level 1 and decay 0.2 s,
    // the third gets level 0.33 and decay 0.083 s. The longest lasts 1.2 times `decay`, which
    // callers need to fit in their clip.
    const float partials[] = {1.0f, 2.76f, 5.4f};
    for (int i = 0; i < 3; ++i)
        AddTone(s, {.start = start,
                    .length = decay * 1.2f,
                    .attack = 0.001f,
                    .decay = decay / (1.0f + i * 0.7f),
                    .level = level / (1.0f + i),
                    .hzStart = hz * partials[i],
                    .hzEnd = hz * partials[i] * 0.995f});
}

// A burst of noise that gets duller as it fades, with bubbles following 30 ms later. `size`
// stretches the times and the number of bubbles but not the level. The count is cut to a whole
// number: size 0.6 gives 3 bubbles, 1.6 gives 9.
void Splash(Sound& s, Rng& rng, float start, float size) {
    AddNoise(s, rng,
             {.start = start,
              .length = 0.35f * size,
              .attack = 0.005f,
              .decay = 0.25f * size,
              .level = 0.8f,
              .lpStart = 5000,
              .lpEnd = 700,
              .hp = 150});
    Bubbles(s, rng, start + 0.03f, 0.2f * size, static_cast<int>(6 * size), 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Guns.

struct Gun {
    // Becomes part of the file name, as in shot_rifle.wav. Since the file name also seeds the
    // random numbers, renaming a gun changes its sound a little.
    const char* name;
    // Seconds for the whole clip, tail included. It has to exceed twice bodyDecay and 2.5 times
    // blastDecay: for the rifle these are 0.18 s and 0.325 s, out of 0.7 s.
    float length;
    // The boom falls through bodyHz, from 1.8 times to 0.6 times its value: 120 Hz runs from 216
    // down to 72 Hz.
    float bodyHz, bodyDecay;    // the boom
    // blastLp is where the low-pass starts; it closes to 15 percent of that, so 3800 Hz ends at
    // 570 Hz.
    float blastLp, blastDecay;  // the muzzle blast's noise
    float crack;                // the supersonic snap
    float room;                 // the tail
    float drive;
};

// Rows are filled by position, so a field added in the middle of Gun shifts the numbers after it
// in each row. The clips' lambdas keep references to these rows, which works because the table
// lives as long as the program.
const Gun kGuns[] = {
    {"rifle", 0.7f, 120, 0.09f, 3800, 0.13f, 0.7f, 0.5f, 2.5f},
    {"shotgun", 0.9f, 75, 0.16f, 2400, 0.26f, 0.4f, 0.6f, 3.0f},
    {"sniper", 1.6f, 95, 0.14f, 4200, 0.2f, 1.0f, 1.4f, 2.5f},
    {"machinegun", 0.4f, 140, 0.06f, 4200, 0.08f, 0.6f, 0.25f, 2.2f},
    {"pistol", 0.45f, 210, 0.05f, 5200, 0.08f, 0.5f, 0.3f, 1.8f},
    {"revolver", 0.8f, 110, 0.11f, 3400, 0.17f, 0.8f, 0.7f, 2.8f},
    {"smg", 0.35f, 240, 0.04f, 5600, 0.06f, 0.4f, 0.2f, 1.6f},
};

// Layers three sounds that all start at zero: a falling tone for the body, a noise blast that
// darkens, and a very short snap. The gun's row sets their weight, so the recipe has no case for a
// particular gun.
Sound Shot(const Gun& g, Rng& rng) {
    Sound s(g.length);
    AddTone(s, {.length = g.bodyDecay * 2,
                .attack = 0.001f,
                .decay = g.bodyDecay,
                .level = 1.0f,
                .hzStart = g.bodyHz * 1.8f,
                .hzEnd = g.bodyHz * 0.6f});
    AddNoise(s, rng,
             {.length = g.blastDecay * 2.5f,
              .attack = 0.001f,
              .decay = g.blastDecay,
              .level = 1.2f,
              .lpStart = g.blastLp,
              .lpEnd = g.blastLp * 0.15f,
              .hp = 60});
    // The high-pass at 3000 Hz keeps the snap clear of the boom. Its shape is the same for all
    // guns; just the level comes from the row.
    AddNoise(s, rng,
             {.length = 0.012f,
              .attack = 0.0003f,
              .decay = 0.006f,
              .level = g.crack,
              .lpStart = 11000,
              .lpEnd = 11000,
              .hp = 3000});
    // Drive shapes the three layers as one sound, and Reverb follows so that the tail is not
    // distorted itself. Swapping the two would change the character of all the shots.
    Drive(s, g.drive);
    Reverb(s, 0.35f, g.room);
    return s;
}

// A recipe of its own, with no row in kGuns: two falling sweeps, a square one with a fast vibrato
// and a shorter saw above it, plus a puff of noise. Its signature already matches Entry::make, so
// AddEffects passes it without a lambda.
Sound Plasma(Rng& rng) {
    Sound s(0.6f);
    AddTone(s, {.length = 0.35f,
                .attack = 0.002f,
                .decay = 0.3f,
                .level = 0.8f,
                .hzStart = 1900,
                .hzEnd = 180,
                .wave = Wave::Square,
                .vibratoHz = 60,
                .vibratoDepth = 0.05f,
                .lowPass = 4000});
    AddTone(s, {.length = 0.25f,
                .attack = 0.001f,
                .decay = 0.2f,
                .level = 0.5f,
                .hzStart = 3200,
                .hzEnd = 400,
                .wave = Wave::Saw,
                .lowPass = 6000});
    AddNoise(s, rng,
             {.length = 0.1f,
              .attack = 0.001f,
              .decay = 0.06f,
              .level = 0.5f,
              .lpStart = 9000,
              .lpEnd = 2000,
              .hp = 800});
    // Applied to the dry mix, before the reverb, for the same reason as Drive in Shot: the tail
    // stays untouched by it.
    Crush(s, 3);
    Reverb(s, 0.3f, 0.4f);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Steps, landings and impacts by surface.

struct Surface {
    // Makes both the step_ and the land_ file names.
    const char* name;
    float thumpHz;
    // The scuff's low-pass starts near gritLp and falls to half of it, while gritHp stays fixed.
    // gritDecay is doubled for a landing.
    float gritLp, gritHp, gritDecay;
    // A ringLevel of 0 leaves the ring out, and the other two values are then not read.
    float ringHz, ringDecay, ringLevel;  // metal rings, wood knocks
    // Counted per hit, and a step has two hits, so gravel's 28 makes 56 grains in one clip.
    int grains;                          // gravel and sand crunch
    bool wet;
};

// Each row yields five clips: four numbered steps and one landing.
const Surface kSurfaces[] = {
    {"dirt", 90, 1400, 80, 0.06f, 0, 0, 0, 6, false},
    {"metal", 110, 7000, 400, 0.04f, 1700, 0.2f, 0.35f, 0, false},
    {"wood", 150, 2600, 150, 0.05f, 420, 0.07f, 0.6f, 0, false},
    {"stone", 130, 6000, 500, 0.03f, 0, 0, 0, 4, false},
    {"water", 70, 3000, 200, 0.12f, 0, 0, 0, 0, true},
    {"grass", 80, 5000, 900, 0.09f, 0, 0, 0, 3, false},
    {"gravel", 95, 7000, 900, 0.07f, 0, 0, 0, 28, false},
    {"sand", 70, 2800, 400, 0.1f, 0, 0, 0, 14, false},
};

Sound Step(const Surface& f, Rng& rng, float weight) {
    Sound s(0.25f + 0.3f * weight);
    // One factor for both hits, so that heel and toe sound like the same foot on the same ground.
    // Together with the other draws it is what sets the four variants of a surface apart.
    const float vary = rng.Range(0.9f, 1.1f);
    for (int hit = 0; hit < 2; ++hit) {  // heel, then toe
        // The heel lands at 0 and the toe 45 to 70 ms later. The heel takes a random number too,
        // though it is multiplied by zero; skipping that draw would shift the later ones and alter
        // the clips.
        const float at = hit * rng.Range(0.045f, 0.07f);
        const float level = hit ? 0.55f : 1.0f;
        AddTone(s, {.start = at,
                    .length = 0.1f + 0.2f * weight,
                    .attack = 0.002f,
                    .decay = 0.05f + 0.12f * weight,
                    .level = level * (0.8f + 0.6f * weight),
                    .hzStart = f.thumpHz * vary * 1.4f,
                    .hzEnd = f.thumpHz * vary * 0.7f});
        // Length and decay grow together with weight: on dirt the scuff lasts 0.18 s in a step and
        // 0.36 s in a landing.
        AddNoise(s, rng,
                 {.start = at,
                  .length = f.gritDecay * 3 * (1 + weight),
                  .attack = 0.002f,
                  .decay = f.gritDecay * (1 + weight),
                  .level = level * 0.7f,
                  .lpStart = f.gritLp * vary,
                  .lpEnd = f.gritLp * vary * 0.5f,
                  .hp = f.gritHp});
        // The row decides which extra layers are heard, and zero or false leaves one out. A new
        // surface therefore needs no change here.
        if (f.ringLevel > 0) Ring(s, at, f.ringHz * vary, f.ringDecay, f.ringLevel * level);
        if (f.grains) Grains(s, rng, at, 0.08f + 0.1f * weight, f.grains, 0.35f * level, 1500);
        if (f.wet) Splash(s, rng, at, 0.6f + weight);
    }
    return s;
}

// What a surface sounds like when struck. Layers are switched off by a zero thumpLevel, ringLevel,
// shards or grains, or by a false flag; the noise is the one layer that is always there.
struct Impact {
    const char* name;
    float thumpHz, thumpLevel;
    float noiseLp, noiseHp, noiseDecay;
    float ringHz, ringDecay, ringLevel;
    // Each shard is a separate small Ring. A count above zero also gives the clip its longer,
    // fixed length in Hit.
    int shards;  // glass
    int grains;  // debris
    bool splash, squelch;
};

// The order matters: break_wood, break_glass and squish take rows 2, 5 and 6 by index. Add new
// rows at the end, or change those indexes as well.
const Impact kImpacts[] = {
    {"dirt", 80, 0.9f, 1500, 60, 0.08f, 0, 0, 0, 0, 10, false, false},
    {"metal", 0, 0, 9000, 2000, 0.03f, 2600, 0.35f, 0.8f, 0, 0, false, false},
    {"wood", 160, 0.6f, 2200, 300, 0.05f, 340, 0.07f, 0.8f, 0, 4, false, false},
    {"stone", 120, 0.4f, 9000, 1500, 0.04f, 0, 0, 0, 0, 14, false, false},
    {"water", 70, 0.4f, 4000, 200, 0.1f, 0, 0, 0, 0, 0, true, false},
    {"glass", 0, 0, 10000, 2500, 0.09f, 0, 0, 0, 14, 0, false, false},
    {"flesh", 100, 0.8f, 700, 80, 0.1f, 0, 0, 0, 0, 0, false, true},
};

// `weight` is 0 for a bullet and 1 for a melee blow or a breaking object. It makes the thump
// louder, longer and deeper, and lets the noise fade more slowly.
Sound Hit(const Impact& k, Rng& rng, float weight) {
    // A shard may start as late as 0.25 s and ring for up to 0.36 s, so 0.7 s leaves room for the
    // last one. Without shards the clip lasts 0.45 s, or 0.65 s at weight 1.
    Sound s(k.shards ? 0.7f : 0.45f + 0.2f * weight);
    // Weight lowers the end of the fall, not its start: dirt drops from 120 Hz to 64 Hz for a
    // bullet, but to 48 Hz for a melee blow, at twice the level.
    if (k.thumpLevel > 0)
        AddTone(s, {.length = 0.2f + 0.1f * weight,
                    .attack = 0.001f,
                    .decay = 0.07f + 0.08f * weight,
                    .level = k.thumpLevel * (1 + weight),
                    .hzStart = k.thumpHz * 1.5f,
                    .hzEnd = k.thumpHz * (0.8f - 0.2f * weight)});
    // Here weight stretches the decay but not the length, unlike the scuff in Step. Stone at
    // weight 1 decays over 0.08 s within the same 0.12 s burst, so the blow sounds denser without
    // lasting longer.
    AddNoise(s, rng,
             {.length = k.noiseDecay * 3,
              .attack = 0.0005f,
              .decay = k.noiseDecay * (1 + weight),
              .level = 1.0f,
              .lpStart = k.noiseLp,
              .lpEnd = k.noiseLp * 0.4f,
              .hp = k.noiseHp});
    if (k.ringLevel > 0) Ring(s, 0, k.ringHz * rng.Range(0.85f, 1.15f), k.ringDecay, k.ringLevel);
    for (int i = 0; i < k.shards; ++i)
        Ring(s, rng.Range(0, 0.25f), rng.Range(2800, 7500), rng.Range(0.08f, 0.3f), rng.Range(0.15f, 0.4f));
    if (k.grains) Grains(s, rng, 0.01f, 0.2f, k.grains, 0.3f, 1200);
    if (k.splash) Splash(s, rng, 0, 0.8f);
    // Noise held in a band around 450 Hz, starting 10 ms late so that the thump is heard before
    // the wet part.
    if (k.squelch)
        AddNoise(s, rng,
                 {.start = 0.01f,
                  .length = 0.18f,
                  .attack = 0.01f,
                  .decay = 0.12f,
                  .level = 0.6f,
                  .lpStart = 1200,
                  .lpEnd = 500,
                  .hp = 100,
                  .bandHz = 450,
                  .bandQ = 3});
    // Bullets stay as mixed; a heavy blow is driven as a whole. Whatever a caller adds afterwards,
    // such as the falling pieces of break_glass, is not driven.
    if (weight > 0) Drive(s, 1.5f);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Voices: the commando's, the aliens' and the allies'.

constexpr Vowel kA{800, 1150, 2900}, kU{350, 600, 2400}, kE{400, 1700, 2600}, kO{450, 800, 2830},
    kI{300, 2200, 3000};

// One spoken sound as data for Speak: syllables with their own start times, and two optional
// layers laid over the whole phrase.
struct Utterance {
    const char* group;
    // With 1 the file has the bare group name (jump.wav); with 2 the files are numbered
    // (alien_pain_1.wav, alien_pain_2.wav).
    int variants;
    std::vector<VoiceShape> syllables;
    // The number of bubbles spread over the phrase; 0 leaves them out.
    int bubbles;        // a drowning voice gurgles
    float breathNoise;  // an unvoiced breath over it (gasps)
};

// Finds how long the phrase lasts, adds the syllables with a common random pitch shift, then lays
// bubbles and breath over them.
Sound Speak(const Utterance& u, Rng& rng) {
    float end = 0.0f;
    // Takes the latest end, not that of the last item, so syllables may overlap. In "death" they
    // end at 0.3 and 1.15 s, which gives a clip of 1.3 s.
    for (const VoiceShape& v : u.syllables) end = std::max(end, v.start + v.length);
    Sound s(end + 0.15f);
    // One shift for the whole phrase keeps the melody between its syllables intact, while the
    // numbered variants still differ by up to 5 percent either way.
    const float shift = rng.Range(0.95f, 1.05f);
    // Works on a copy, because the table is shared by the variants and must keep its original
    // pitches.
    for (VoiceShape v : u.syllables) {
        v.hzStart *= shift;
        v.hzEnd *= shift;
        AddVoice(s, rng, v);
    }
    if (u.bubbles) Bubbles(s, rng, 0.0f, end, u.bubbles, 0.5f);
    // The breath swells during the first 40 percent of the phrase, so it is heard as air drawn in
    // and not as a burst.
    if (u.breathNoise > 0)
        AddNoise(s, rng,
                 {.length = end,
                  .attack = end * 0.4f,
                  .decay = end * 0.8f,
                  .level = u.breathNoise,
                  .lpStart = 5000,
                  .lpEnd = 2500,
                  .hp = 500,
                  .bandHz = 1800,
                  .bandQ = 0.8f});
    return s;
}

// Builds the table of voices. The helpers take a finished syllable and return it changed, so they
// can be wrapped around `syl`, as in breath(syl(...), 0.4f).
std::vector<Utterance> Utterances() {
    // Pitch slides from hz0 to hz1 while the mouth moves from vowel `a` to `b`. The release is 40
    // percent of the length, so a 0.5 s syllable gets 0.2 s.
    auto syl = [](float start, float length, float hz0, float hz1, Vowel a, Vowel b, float level = 1.0f) {
        return VoiceShape{.start = start,
                          .length = length,
                          .attack = 0.02f,
                          .release = length * 0.4f,
                          .level = level,
                          .hzStart = hz0,
                          .hzEnd = hz1,
                          .from = a,
                          .to = b};
    };
    // Makes a syllable inhuman. The table uses a shift of 1.6 with rings of 190 to 240 Hz for the
    // common aliens, and 0.8 with 30 Hz for the brute.
    auto alien = [](VoiceShape v, float ring, float shift) {
        v.ringHz = ring;
        v.formantShift = shift;
        v.jitter = 0.12f;
        return v;
    };
    // This breath belongs to a single syllable, whereas Utterance::breathNoise covers the whole
    // phrase. "gasp" and "catch_breath" use both.
    auto breath = [](VoiceShape v, float amount) {
        v.breath = amount;
        return v;
    };
    // Columns are group, variants, syllables, bubbles and breath noise. Times are seconds from the
    // start of the phrase: the three breaths of "catch_breath" start at 0, 0.55 and 1.15 s, which
    // leaves pauses of 0.2 s between them.
    return {
        {"pain_little", 1, {syl(0, 0.22f, 150, 120, kU, kA)}, 0, 0},
        {"pain_big", 1, {syl(0, 0.6f, 170, 115, kA, kO, 1.2f)}, 0, 0},
        {"pain_drown", 1, {breath(syl(0, 0.5f, 140, 100, kU, kO), 0.4f)}, 12, 0},
        {"death", 1, {syl(0, 0.3f, 180, 150, kA, kA, 1.2f), syl(0.25f, 0.9f, 150, 70, kA, kU)}, 0, 0},
        {"death_drowned", 1, {breath(syl(0, 1.0f, 130, 60, kO, kU), 0.5f)}, 30, 0},
        {"gasp", 1, {breath(syl(0.1f, 0.45f, 220, 260, kA, kE, 0.4f), 0.8f)}, 0, 0.6f},
        {"catch_breath",
         1,
         {breath(syl(0, 0.35f, 120, 110, kA, kA, 0.3f), 0.9f),
          breath(syl(0.55f, 0.4f, 120, 100, kA, kU, 0.3f), 0.9f),
          breath(syl(1.15f, 0.45f, 115, 100, kA, kU, 0.25f), 0.9f)},
         0,
         0.4f},
        {"jump", 1, {syl(0, 0.16f, 160, 190, kU, kA, 0.8f)}, 0, 0},
        {"alien_alert",
         2,
         {alien(syl(0, 0.25f, 300, 420, kE, kI), 230, 1.6f),
          alien(syl(0.22f, 0.35f, 420, 260, kI, kA), 230, 1.6f)},
         0,
         0},
        {"alien_pain", 2, {alien(syl(0, 0.35f, 480, 340, kA, kE, 1.2f), 210, 1.6f)}, 0, 0},
        {"alien_death", 2, {alien(syl(0, 1.0f, 460, 110, kI, kU, 1.2f), 190, 1.6f)}, 0, 0},
        {"alien_brute_alert", 1, {alien(syl(0, 0.6f, 85, 70, kO, kA, 1.3f), 30, 0.8f)}, 0, 0},
        {"ally_follow", 2, {syl(0, 0.18f, 135, 140, kO, kO), syl(0.2f, 0.28f, 140, 115, kE, kA)}, 0, 0},
        {"alien_taunt",
         2,
         {alien(syl(0, 0.18f, 360, 520, kA, kI), 240, 1.6f),
          alien(syl(0.16f, 0.22f, 520, 380, kI, kE), 240, 1.6f)},
         0,
         0},
        {"alien_brute_death", 1, {alien(syl(0, 1.3f, 90, 45, kO, kU, 1.3f), 30, 0.8f)}, 0, 0},
        {"ally_stay", 2, {syl(0, 0.22f, 130, 122, kE, kE), syl(0.24f, 0.3f, 125, 105, kA, kU)}, 0, 0},
        {"ally_alert",
         2,
         {syl(0, 0.16f, 165, 175, kA, kA, 1.1f), syl(0.18f, 0.3f, 175, 130, kA, kE, 1.1f)},
         0,
         0},
    };
}

// ---------------------------------------------------------------------------------------------
// Explosions, the interface, handling, the cell and small world sounds.

Sound Explosion(Rng& rng, float size) {
    // `size` stretches time and not pitch: 0.8 lasts 2 s and 1.4 lasts 2.6 s. The noise ends 0.2 s
    // before the clip does.
    Sound s(1.2f + size);
    AddTone(s, {.length = 0.8f * size,
                .attack = 0.002f,
                .decay = 0.5f * size,
                .level = 1.2f,
                .hzStart = 110,
                .hzEnd = 32});
    AddNoise(s, rng,
             {.length = 1.0f + size,
              .attack = 0.003f,
              .decay = 0.6f + 0.5f * size,
              .level = 1.4f,
              .lpStart = 3500,
              .lpEnd = 180,
              .hp = 25});
    // Added before Drive, so the debris is pressed into the same sound as the blast. Size 1 gives
    // 40 grains.
    Grains(s, rng, 0.05f, 0.6f * size, static_cast<int>(40 * size), 0.25f, 1800);  // debris raining down
    Drive(s, 2.5f);
    Reverb(s, 0.4f, 1.5f);
    return s;
}

// A short melody of plucked tones: notes as semitones above `rootHz`.
Sound Jingle(const std::vector<int>& notes, float step, float rootHz, Wave wave, float noteDecay,
             float room) {
    // The last note starts one step before step * size, so there is always a step to spare, plus
    // half of `room` for the tail. Two notes with step 0.07 s, decay 0.12 s and no room give 0.32
    // s, though the second note is over at 0.25 s.
    Sound s(step * notes.size() + noteDecay * 1.5f + room * 0.5f);
    for (size_t i = 0; i < notes.size(); ++i) {
        // Twelve semitones double the frequency: from 392 Hz, note 7 is about 587 Hz and note 12
        // is 784 Hz. Negative notes go below the root.
        const float hz = rootHz * std::pow(2.0f, notes[i] / 12.0f);
        AddTone(s, {.start = step * i,
                    .length = noteDecay * 1.5f,
                    .attack = 0.004f,
                    .decay = noteDecay,
                    .level = 0.7f,
                    .hzStart = hz,
                    .hzEnd = hz,
                    .wave = wave,
                    .lowPass = 3500});
        // A quieter octave that dies sooner than the note, which gives the bright start of a
        // plucked string.
        AddTone(s, {.start = step * i,
                    .length = noteDecay,
                    .attack = 0.004f,
                    .decay = noteDecay * 0.6f,
                    .level = 0.3f,
                    .hzStart = hz * 2,
                    .hzEnd = hz * 2});
    }
    // Chimes that are mixed into another sound pass 0 here and stay dry.
    if (room > 0) Reverb(s, 0.4f, room);
    return s;
}

Sound Whoosh(Rng& rng, float length, float fromHz, float toHz, float level = 1.0f) {
    // The last slice starts at 11/12 of the length and lasts 1.6 slices, so it ends 5 percent
    // late. The extra 0.05 s holds that for lengths up to 1 s.
    Sound s(length + 0.05f);
    const int slices = 12;  // a band-pass sweeping through the noise, slice by slice
    for (int i = 0; i < slices; ++i) {
        const float k = static_cast<float>(i) / slices;
        // Moves by equal ratios, which the ear takes as an even sweep: from 300 to 2200 Hz the
        // middle slice sits at 812 Hz, not at 1250. Both ends must be above zero.
        const float hz = fromHz * std::pow(toHz / fromHz, k);
        // A half sine taken at the centre of each slice, so the first and last are faint (0.13)
        // but not silent, and the middle ones are near full level.
        const float env = std::sin(kPi * (k + 0.5f / slices));
        // Slices last longer than the gap between them, so neighbours overlap and the steps of the
        // sweep are not heard.
        AddNoise(s, rng,
                 {.start = length * k,
                  .length = length / slices * 1.6f,
                  .attack = length / slices * 0.5f,
                  .decay = length / slices * 1.2f,
                  .level = level * env,
                  .lpStart = 12000,
                  .lpEnd = 12000,
                  .hp = 30,
                  .bandHz = hz,
                  .bandQ = 1.5f});
    }
    return s;
}

// An 8 ms tick of noise gives the contact, and a tone at half its level gives the pitch by which
// the buttons and triggers differ. The tone runs for the whole clip.
Sound Click(Rng& rng, float hz, float level, float length = 0.05f) {
    Sound s(length);
    AddNoise(s, rng,
             {.length = 0.008f,
              .attack = 0.0003f,
              .decay = 0.005f,
              .level = level,
              .lpStart = 10000,
              .lpEnd = 10000,
              .hp = 1500});
    AddTone(s, {.length = length,
                .attack = 0.0005f,
                .decay = length * 0.5f,
                .level = level * 0.5f,
                .hzStart = hz,
                .hzEnd = hz * 0.9f});
    return s;
}

// Metal parts of a gun: clicks and slides at the given times.
Sound Mechanism(Rng& rng, std::vector<float> clicks, float slide, float ringHz, float length) {
    // The length comes from the caller and is not worked out from the clicks. It must reach past
    // the last one by 0.072 s, the time its ring lasts: the rifle's last click at 1.32 s needs
    // 1.392 of its 1.5 s.
    Sound s(length);
    for (float at : clicks) {
        AddNoise(s, rng,
                 {.start = at,
                  .length = 0.02f,
                  .attack = 0.0003f,
                  .decay = 0.012f,
                  .level = 1.0f,
                  .lpStart = 9000,
                  .lpEnd = 6000,
                  .hp = 1200});
        // The pitch moves by up to 10 percent per click, so a row of clicks does not sound like
        // one sample repeated.
        Ring(s, at, ringHz * rng.Range(0.9f, 1.1f), 0.06f, 0.35f);
        AddTone(s, {.start = at,
                    .length = 0.05f,
                    .attack = 0.001f,
                    .decay = 0.03f,
                    .level = 0.4f,
                    .hzStart = 300,
                    .hzEnd = 200});
    }
    // There is one slide at most, and it follows the first click by 20 ms wherever the others
    // fall. A slide of 0 leaves it out.
    if (slide > 0)
        AddNoise(s, rng,
                 {.start = clicks.empty() ? 0 : clicks[0] + 0.02f,
                  .length = slide,
                  .attack = slide * 0.3f,
                  .decay = slide,
                  .level = 0.35f,
                  .lpStart = 7000,
                  .lpEnd = 3000,
                  .hp = 2000});
    return s;
}

// A hum that repeats seamlessly: every partial and the wobble make whole cycles over the loop.
Sound Hum(float seconds, float rootHz, float wobbleHz, Rng& rng) {
    // Extra sound rendered beyond the loop and handed to Seamless below; both must use the same
    // value.
    constexpr float kFold = 0.25f;
    Sound s(seconds + kFold);
    // Rounds a frequency to a whole number of cycles in the loop. For 2 s, 331.1 Hz would make
    // 662.2 cycles, so it becomes 331 Hz with 662. Anything under half a cycle per loop rounds to
    // 0, so a very slow wobble would stop.
    auto whole = [seconds](float hz) { return std::round(hz * seconds) / seconds; };
    const float partials[][2] = {{1.0f, 1.0f}, {2.0f, 0.5f}, {3.01f, 0.25f}, {4.5f, 0.12f}};
    const float wobble = whole(wobbleHz);
    for (const auto& p : partials) {
        const float hz = whole(rootHz * p[0]);
        for (size_t i = 0; i < s.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            // The level swings between 0.5 and 1. Using the partial's ratio as the phase keeps the
            // partials from swelling all at once.
            const float mod = 0.75f + 0.25f * std::sin(2 * kPi * wobble * t + p[0]);
            s.samples[i] += p[1] * mod * std::sin(2 * kPi * hz * t);
        }
    }
    // Noise has no cycle to round, so its join depends on Seamless. The huge decay keeps its level
    // practically flat over the loop.
    AddNoise(s, rng,
             {.length = seconds + kFold,
              .attack = 0.001f,
              .decay = 1e6f,
              .level = 0.05f,
              .lpStart = 6000,
              .lpEnd = 6000,
              .hp = 2000});
    Seamless(s, kFold);
    return s;
}

}  // namespace

// Appends the effects to the catalogue without making any sound yet: the lambdas run later, in
// GenerateAll. They may hold references to rows of static tables, but loop counters and locals
// must be captured by value. File names must be unique, as a repeated one would overwrite the
// earlier clip.
void AddEffects(std::vector<Entry>& out) {
    // Interface and page arrivals.
    Add(out, "ui_press", 0, 0.5f, [](Rng& r) { return Click(r, 1300, 0.8f, 0.06f); });
    Add(out, "ui_panel_open", 0, 0.5f, [](Rng& r) {
        Sound s = Whoosh(r, 0.25f, 500, 4000, 0.5f);
        const Sound chime = Jingle({0, 7}, 0.07f, 880, Wave::Triangle, 0.12f, 0);
        // Stops at the shorter of the two. The sweep has 0.30 s and the chime 0.32 s, but the
        // chime's last note is over by 0.25 s, so nothing audible is cut.
        for (size_t i = 0; i < std::min(s.size(), chime.size()); ++i) s.samples[i] += chime.samples[i];
        return s;
    });
    Add(out, "ui_panel_close", 0, 0.5f, [](Rng& r) {
        // The opening sound turned round: the sweep falls and the two notes swap places.
        Sound s = Whoosh(r, 0.22f, 3500, 400, 0.5f);
        const Sound chime = Jingle({7, 0}, 0.07f, 660, Wave::Triangle, 0.12f, 0);
        for (size_t i = 0; i < std::min(s.size(), chime.size()); ++i) s.samples[i] += chime.samples[i];
        return s;
    });
    Add(out, "page_complete", 0, 0.7f, [](Rng&) {
        return Jingle({0, 4, 7, 12, 16, 19, 24}, 0.11f, 392, Wave::Square, 0.35f, 1.2f);
    });
    Add(out, "page_failed", 0, 0.7f, [](Rng&) {
        return Jingle({7, 3, 0, -5, -12}, 0.22f, 220, Wave::Saw, 0.5f, 1.0f);
    });
    Add(out, "mission_start", 0, 0.8f, [](Rng& r) {
        Sound s = Jingle({0, 5, 0, 5, 12}, 0.16f, 330, Wave::Square, 0.2f, 0.8f);
        // The boom and the noise below start at 0.64 s, together with the fifth and last note (4
        // steps of 0.16 s). Change the step and these must move too.
        AddTone(s, {.start = 0.64f,
                    .length = 0.5f,
                    .attack = 0.002f,
                    .decay = 0.35f,
                    .level = 1.0f,
                    .hzStart = 120,
                    .hzEnd = 45});
        AddNoise(s, r,
                 {.start = 0.64f,
                  .length = 0.4f,
                  .attack = 0.002f,
                  .decay = 0.25f,
                  .level = 0.5f,
                  .lpStart = 6000,
                  .lpEnd = 800});
        return s;
    });
    Add(out, "wave_start", 0, 0.7f, [](Rng&) {
        return Jingle({0, 0, 7}, 0.18f, 196, Wave::Saw, 0.4f, 0.8f);
    });
    Add(out, "wave_end", 0, 0.7f, [](Rng&) {
        return Jingle({0, 4, 7, 12}, 0.12f, 523, Wave::Triangle, 0.4f, 0.8f);
    });
    Add(out, "hit_marker", 0, 0.5f, [](Rng& r) { return Click(r, 2400, 0.7f, 0.04f); });
    Add(out, "headshot", 0, 0.7f, [](Rng&) {
        Sound s(0.8f);
        // Rings for 0.72 s, 1.2 times its decay, which fits in the 0.8 s clip.
        Ring(s, 0, 1400, 0.6f, 1.0f);
        return s;
    });

    // Weapons.
    for (const Gun& g : kGuns)
        Add(out, std::string("shot_") + g.name, 0, 0.95f, [&g](Rng& r) { return Shot(g, r); });
    Add(out, "shot_plasma", 0, 0.9f, Plasma);
    Add(out, "melee_swing", 0, 0.7f, [](Rng& r) { return Whoosh(r, 0.3f, 300, 2200); });
    Add(out, "melee_block", 0, 0.85f, [](Rng& r) {
        Sound s = Mechanism(r, {0.0f}, 0, 900, 0.8f);
        // The click gives the contact; this longer and lower ring is the blade or barrel sounding
        // on after it.
        Ring(s, 0, 620, 0.5f, 1.0f);
        return s;
    });
    Add(out, "reload_mag_out", 0, 0.7f, [](Rng& r) { return Mechanism(r, {0.0f}, 0.12f, 2100, 0.3f); });
    Add(out, "reload_mag_in", 0, 0.75f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.06f}, 0.05f, 1600, 0.3f);
    });
    Add(out, "reload_bolt", 0, 0.75f, [](Rng& r) { return Mechanism(r, {0.0f, 0.18f}, 0.15f, 1200, 0.45f); });
    Add(out, "reload_shell_insert", 0, 0.7f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.05f}, 0.04f, 2500, 0.25f);
    });
    // Whole reloads per weapon kind: the magazine out, the new one in, then the bolt or slide.
    Add(out, "reload_rifle", 0, 0.75f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.55f, 0.62f, 1.2f, 1.32f}, 0.18f, 1500, 1.5f);
    });
    Add(out, "reload_pistol", 0, 0.75f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.45f, 0.5f, 0.95f}, 0.1f, 2300, 1.1f);
    });
    Add(out, "reload_lmg", 0, 0.75f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.3f, 1.1f, 1.5f, 1.9f, 2.6f, 2.75f}, 0.25f, 1100, 3.0f);
    });
    Add(out, "reload_sniper", 0, 0.75f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.25f, 0.9f, 1.6f, 1.85f}, 0.2f, 1300, 2.2f);
    });
    Add(out, "reload_plasma", 0, 0.7f, [](Rng& r) {
        Sound s = Mechanism(r, {0.0f, 0.8f}, 0.1f, 2600, 1.6f);
        // The ring follows the second click by 50 ms and ends at 1.45 s, within the clip's 1.6 s.
        Ring(s, 0.85f, 880, 0.5f, 0.35f);
        return s;
    });
    Add(out, "reload_revolver", 0, 0.75f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.4f, 1.2f, 1.3f, 1.75f}, 0.12f, 2600, 2.0f);
    });
    Add(out, "reload_pump", 0, 0.8f, [](Rng& r) { return Mechanism(r, {0.0f, 0.22f}, 0.2f, 900, 0.55f); });
    // Spent casings landing: brass rings, plastic hulls thud.
    for (int i = 1; i <= 2; ++i) {
        // The variant number shapes the sound: the second bounce comes after 0.07 or 0.14 s and
        // the ring is at 4700 or 5200 Hz. `i` is captured by value because the loop is over when
        // this runs.
        Add(out, "shell_brass", i, 0.35f, [i](Rng& r) {
            Sound s = Mechanism(r, {0.0f, 0.07f * static_cast<float>(i)}, 0, 3800, 0.35f);
            Ring(s, 0, 4200.0f + 500.0f * static_cast<float>(i), 0.15f, 0.4f);
            return s;
        });
        Add(out, "shell_shotgun", i, 0.35f, [i](Rng& r) {
            return Mechanism(r, {0.0f, 0.09f * static_cast<float>(i)}, 0, 700, 0.3f);
        });
    }
    Add(out, "empty_click", 0, 0.6f, [](Rng& r) { return Click(r, 3000, 0.9f, 0.05f); });
    Add(out, "weapon_switch", 0, 0.6f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.09f, 0.16f}, 0.2f, 1400, 0.4f);
    });
    Add(out, "weapon_ready", 0, 0.65f, [](Rng& r) { return Mechanism(r, {0.0f, 0.1f}, 0.08f, 1800, 0.3f); });
    Add(out, "sights_up", 0, 0.4f, [](Rng& r) { return Whoosh(r, 0.12f, 1500, 4000, 0.6f); });
    Add(out, "sights_down", 0, 0.4f, [](Rng& r) { return Whoosh(r, 0.12f, 4000, 1500, 0.6f); });
    Add(out, "grenade_pull", 0, 0.65f, [](Rng& r) {
        Sound s = Mechanism(r, {0.0f, 0.15f}, 0.05f, 3200, 0.4f);
        // Starts with the second click, at 0.15 s; the two times belong together.
        Ring(s, 0.15f, 2400, 0.2f, 0.5f);
        return s;
    });
    Add(out, "grenade_bounce", 0, 0.6f, [](Rng& r) {
        Sound s = Mechanism(r, {0.0f}, 0, 700, 0.35f);
        Ring(s, 0, 520, 0.2f, 0.6f);
        return s;
    });

    // Explosions.
    const float sizes[] = {0.8f, 1.0f, 1.4f};
    // The size is copied into the lambda, since this array is gone by the time GenerateAll calls
    // it.
    for (int i = 0; i < 3; ++i)
        Add(out, "explosion", i + 1, 0.98f, [size = sizes[i]](Rng& r) { return Explosion(r, size); });

    // Steps and landings by surface; the prone crawl and the ladder.
    for (const Surface& f : kSurfaces) {
        // The four variants share the same recipe and weight; they differ because GenerateAll
        // seeds the random numbers from the file name.
        for (int i = 1; i <= 4; ++i)
            Add(out, std::string("step_") + f.name, i, 0.5f, [&f](Rng& r) { return Step(f, r, 0.0f); });
        Add(out, std::string("land_") + f.name, 0, 0.75f, [&f](Rng& r) { return Step(f, r, 1.0f); });
    }
    for (int i = 1; i <= 2; ++i)
        Add(out, "step_prone", i, 0.4f, [](Rng& r) {
            Sound s(0.5f);
            // The slow attack of 0.12 s makes this a body dragged over the ground instead of a
            // foot striking it.
            AddNoise(s, r,
                     {.length = 0.45f,
                      .attack = 0.12f,
                      .decay = 0.3f,
                      .level = 1.0f,
                      .lpStart = 3000,
                      .lpEnd = 1500,
                      .hp = 300,
                      .bandHz = 1200,
                      .bandQ = 0.7f});
            Grains(s, r, 0.05f, 0.3f, 10, 0.3f, 1000);
            return s;
        });
    for (int i = 1; i <= 3; ++i)
        Add(out, "step_climb", i, 0.55f, [](Rng& r) {
            Sound s = Mechanism(r, {0.0f}, 0, 900, 0.35f);
            // The random pitch tells the rungs apart.
            Ring(s, 0, r.Range(500, 650), 0.25f, 0.7f);
            return s;
        });

    // Bullet and melee impacts by surface.
    for (const Impact& k : kImpacts)
        for (int i = 1; i <= 2; ++i)
            Add(out, std::string("impact_") + k.name, i, 0.75f, [&k](Rng& r) { return Hit(k, r, 0.0f); });
    // Five of the seven surfaces get a melee clip; water and glass do not. Rows are found by name,
    // so their order does not matter here, but a name that is not in kImpacts adds no clip and
    // gives no error. Variant 1 puts a number in the file name: melee_hit_dirt_1.wav.
    for (const char* name : {"dirt", "metal", "wood", "stone", "flesh"})
        for (const Impact& k : kImpacts)
            if (std::string(k.name) == name)
                Add(out, std::string("melee_hit_") + name, 1, 0.8f, [&k](Rng& r) { return Hit(k, r, 1.0f); });

    // Voices.
    static const std::vector<Utterance> utterances = Utterances();
    // The lambdas refer to elements of `utterances`, which is static for that reason: a plain
    // local would be destroyed before they run.
    for (const Utterance& u : utterances)
        for (int i = 1; i <= u.variants; ++i)
            Add(out, u.group, u.variants > 1 ? i : 0, 0.8f, [&u](Rng& r) { return Speak(u, r); });
    for (int i = 1; i <= 4; ++i)
        Add(out, "alien_step", i, 0.5f, [](Rng& r) {
            Sound s(0.3f);
            AddTone(s, {.length = 0.15f,
                        .attack = 0.002f,
                        .decay = 0.08f,
                        .level = 0.8f,
                        .hzStart = 70,
                        .hzEnd = 45});
            AddNoise(s, r,
                     {.length = 0.2f,
                      .attack = 0.005f,
                      .decay = 0.1f,
                      .level = 0.6f,
                      .lpStart = 1000,
                      .lpEnd = 400,
                      .hp = 80,
                      .bandHz = 350,
                      .bandQ = 2.5f});  // a wet squelch
            // The first claw comes at 10 ms, the second between 25 and 40 ms, the third between 40
            // and 70 ms, so they stay in order however the draws fall.
            for (int claw = 0; claw < 3; ++claw)
                AddNoise(s, r,
                         {.start = 0.01f + claw * r.Range(0.015f, 0.03f),
                          .length = 0.01f,
                          .attack = 0.0005f,
                          .decay = 0.006f,
                          .level = 0.5f,
                          .lpStart = 9000,
                          .lpEnd = 9000,
                          .hp = 3500});
            return s;
        });

    // The energy cell and bullet time.
    Add(out, "cell_charge", 0, 0.7f, [](Rng& r) {
        Sound s(2.5f);
        // Three voices a fifth and an octave apart, each climbing two octaves (the lowest from 180
        // to 720 Hz). The higher ones are quieter: 0.5, 0.33 and 0.25. The attack fills 2 of the
        // 2.5 s, so the sound swells almost to its end.
        for (float k : {1.0f, 1.5f, 2.0f})
            AddTone(s, {.length = 2.5f,
                        .attack = 2.0f,
                        .level = 0.5f / k,
                        .hzStart = 180 * k,
                        .hzEnd = 720 * k,
                        .wave = Wave::Saw,
                        .vibratoHz = 7,
                        .vibratoDepth = 0.01f,
                        .lowPass = 2500,
                        .release = 0.3f});
        // Hiss that grows along with the tones, its low-pass opening from 3000 to 9000 Hz so that
        // the charge also gets brighter.
        AddNoise(s, r,
                 {.length = 2.5f,
                  .attack = 2.2f,
                  .decay = 1e6f,
                  .level = 0.15f,
                  .lpStart = 3000,
                  .lpEnd = 9000,
                  .hp = 2000});
        return s;
    });
    // At 2 s both frequencies already fit the loop: 110 Hz makes 220 cycles and the wobble 3. The
    // final `true` marks the clip as a loop for Finish and for the index.
    Add(
        out, "cell_loop", 0, 0.5f, [](Rng& r) { return Hum(2.0f, 110, 1.5f, r); }, true);
    Add(out, "cell_ready", 0, 0.75f, [](Rng&) {
        return Jingle({0, 7, 12, 19}, 0.05f, 660, Wave::Triangle, 0.6f, 1.0f);
    });
    Add(out, "cell_collect", 0, 0.75f, [](Rng&) {
        return Jingle({0, 4, 7, 11, 12, 16, 19, 24}, 0.06f, 784, Wave::Sine, 0.25f, 0.6f);
    });
    Add(out, "bullettime_in", 0, 0.7f, [](Rng& r) {
        Sound s = Whoosh(r, 0.9f, 3000, 200, 0.6f);
        // Lasts 0.95 s, the full length of the clip Whoosh returns (0.9 s plus its spare 0.05 s);
        // change the two together.
        AddTone(s, {.length = 0.95f,
                    .attack = 0.02f,
                    .level = 0.6f,
                    .hzStart = 700,
                    .hzEnd = 90,
                    .wave = Wave::Saw,
                    .lowPass = 1500,
                    .release = 0.4f});
        return s;
    });
    Add(out, "bullettime_out", 0, 0.7f, [](Rng& r) {
        Sound s = Whoosh(r, 0.7f, 200, 3000, 0.6f);
        // Rises where bullettime_in falls, with a slower attack and a short release, so the weight
        // of the sound lies at its end.
        AddTone(s, {.length = 0.75f,
                    .attack = 0.3f,
                    .level = 0.6f,
                    .hzStart = 90,
                    .hzEnd = 700,
                    .wave = Wave::Saw,
                    .lowPass = 1500,
                    .release = 0.1f});
        return s;
    });

    // Pickups and the world's small sounds.
    Add(out, "pickup_ammo", 0, 0.7f, [](Rng& r) {
        return Mechanism(r, {0.0f, 0.05f, 0.1f}, 0.1f, 1500, 0.35f);
    });
    Add(out, "pickup_health", 0, 0.65f, [](Rng&) {
        return Jingle({0, 5, 9, 12}, 0.07f, 523, Wave::Sine, 0.3f, 0.5f);
    });
    Add(out, "pickup_weapon", 0, 0.7f, [](Rng& r) {
        Sound s = Mechanism(r, {0.0f, 0.12f}, 0.1f, 1300, 0.7f);
        const Sound chime = Jingle({0, 7, 12}, 0.06f, 660, Wave::Triangle, 0.2f, 0);
        // The chime is mixed in at 60 percent, under the mechanical clicks. It lasts 0.48 s, so
        // all of it fits in the 0.7 s clip.
        for (size_t i = 0; i < std::min(s.size(), chime.size()); ++i) s.samples[i] += chime.samples[i] * 0.6f;
        return s;
    });
    Add(out, "pickup_full", 0, 0.5f, [](Rng&) {
        Sound s(0.3f);
        AddTone(s, {.length = 0.25f,
                    .attack = 0.005f,
                    .level = 1.0f,
                    .hzStart = 150,
                    .hzEnd = 140,
                    .wave = Wave::Square,
                    .lowPass = 1200,
                    .release = 0.05f});
        return s;
    });
    Add(out, "mine_beep", 0, 0.6f, [](Rng&) {
        Sound s(0.15f);
        AddTone(s, {.length = 0.12f,
                    .attack = 0.002f,
                    .level = 1.0f,
                    .hzStart = 1760,
                    .hzEnd = 1760,
                    .wave = Wave::Square,
                    .lowPass = 5000,
                    .release = 0.01f});
        return s;
    });
    Add(out, "break_glass", 0, 0.85f, [](Rng& r) {
        // Row 5 is glass. Its clip lasts 0.7 s, so the pieces, which start between 0.1 and 0.6 s,
        // still fit.
        Sound s = Hit(kImpacts[5], r, 1.0f);
        Grains(s, r, 0.1f, 0.5f, 20, 0.3f, 3000);  // pieces falling
        return s;
    });
    Add(out, "break_wood", 0, 0.85f, [](Rng& r) {
        // Row 2 is wood.
        Sound s = Hit(kImpacts[2], r, 1.0f);
        Grains(s, r, 0.02f, 0.3f, 25, 0.4f, 600);  // splinters
        return s;
    });
    // Row 6 is flesh, with the same recipe as melee_hit_flesh; the different file name gives it
    // other random values.
    Add(out, "squish", 0, 0.8f, [](Rng& r) { return Hit(kImpacts[6], r, 1.0f); });
    Add(
        out, "underwater_loop", 0, 0.5f,
        [](Rng& r) {
            // The last 0.3 s is the part given to Seamless below, so the two numbers go together.
            Sound s(4.3f);
            AddNoise(s, r,
                     {.length = 4.3f,
                      .attack = 0.001f,
                      .decay = 1e6f,
                      .level = 1.0f,
                      .lpStart = 400,
                      .lpEnd = 400,
                      .hp = 30});
            // Slower and softer than what Bubbles makes: from 200 to 500 Hz up to double that,
            // scattered over the first 4 s.
            for (int i = 0; i < 12; ++i) {
                const float hz = r.Range(200, 500);
                AddTone(s, {.start = r.Range(0, 4.0f),
                            .length = 0.05f,
                            .attack = 0.003f,
                            .decay = 0.04f,
                            .level = 0.15f,
                            .hzStart = hz,
                            .hzEnd = hz * 2});
            }
            Seamless(s, 0.3f);
            return s;
        },
        true);
    for (int i = 1; i <= 2; ++i) {
        Add(out, "fence_rustle", i, 0.6f, [](Rng& r) {
            Sound s(0.6f);
            Grains(s, r, 0, 0.45f, 60, 0.6f, 2500);
            // A link starts by 0.4 s and rings for about 0.1 s, so it ends inside the 0.6 s clip.
            for (int k = 0; k < 5; ++k) Ring(s, r.Range(0, 0.4f), r.Range(1800, 3200), 0.08f, 0.2f);
            return s;
        });
        Add(out, "foliage_rustle", i, 0.5f, [](Rng& r) {
            Sound s(0.7f);
            // Six overlapping brushes, each in its own band. The 40 ms attack keeps them soft, and
            // the latest ends at 0.6 s of 0.7.
            for (int k = 0; k < 6; ++k)
                AddNoise(s, r,
                         {.start = r.Range(0, 0.45f),
                          .length = 0.15f,
                          .attack = 0.04f,
                          .decay = 0.1f,
                          .level = r.Range(0.4f, 1.0f),
                          .lpStart = 7000,
                          .lpEnd = 5000,
                          .hp = 1500,
                          .bandHz = r.Range(2500, 5000),
                          .bandQ = 0.9f});
            return s;
        });
    }
}

// Collects the whole catalogue, renders and writes the clips one by one, then writes the index. It
// stops at the first failed write, with the reason in `error`; `clips` then holds the clips
// written before it, and their files stay on disk.
bool GenerateAll(const std::filesystem::path& outDir, std::vector<ClipInfo>& clips, std::string& error) {
    std::vector<Entry> entries;
    AddMusic(entries);
    AddEffects(entries);

    std::error_code ec;
    // The result is not checked here: if the folder cannot be made, writing the first clip fails
    // and reports it.
    std::filesystem::create_directories(outDir, ec);
    clips.clear();
    // The JSON is put together by hand with no escaping, so file and group names must not contain
    // quotes or backslashes.
    std::string index = "{\n  \"sampleRate\": " + std::to_string(kSampleRate) + ",\n  \"clips\": [\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A new generator per clip, seeded by its file name. A clip then depends on its own name
        // and recipe alone, and adding, removing or reordering entries leaves the others as they
        // were.
        Rng rng(e.file);
        Sound s = e.make(rng);
        // Runs before the encoding and before seconds() is read, so the index gives the length of
        // the clip as it was written.
        Finish(s, e.peak, e.loop);
        const std::filesystem::path file = outDir / e.file;
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << EncodeWav(s);
        // Also catches a file that could not be opened, because such a stream stays in the failed
        // state.
        if (!f) {
            error = "cannot write " + file.string();
            return false;
        }
        ClipInfo info{"audio/" + e.file, e.group, s.seconds(), e.loop};
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.4f", info.seconds);
        // JSON allows no comma after the last item, hence the test on the index.
        index += "    {\"path\": \"" + info.path + "\", \"group\": \"" + info.group +
                 "\", \"seconds\": " + seconds + ", \"loop\": " + (info.loop ? "true" : "false") + "}" +
                 (i + 1 < entries.size() ? ",\n" : "\n");
        // Moved last, since the line for the index above still reads it.
        clips.push_back(std::move(info));
    }
    index += "  ]\n}\n";
    // The index goes last: the build takes it as the sign that every clip is there.
    std::ofstream f(outDir / "index.json", std::ios::binary | std::ios::trunc);
    f << index;
    if (!f) {
        error = "cannot write " + (outDir / "index.json").string();
        return false;
    }
    return true;
}

}  // namespace sfxgen
