// Clips from the content: WAV files decode to what they hold, bad ones are refused with one clear
// line and play nothing; sources come from scene files like any registered component.
#include "tests/engine/audio/audio_fixture.h"

#include "engine/core/registry.h"

namespace audiotest {
namespace {

namespace AudioClips = engine::AudioClips;
using engine::AudioSource;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class AudioClipTest : public AudioTest {};

// Builds one RIFF chunk: the id, the body's size as four bytes with the lowest first, then the
// body. The pad byte after an odd body is not counted in the size: "INFOabc" is written with size
// 7 but takes 8 bytes. The id must be four characters long, which is not checked.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string out = id;
    const uint32_t size = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
    out += body;
    if (body.size() % 2) out += '\0';
    return out;
}

std::string Riff(const std::string& chunks) {
    std::string out = "RIFF";
    // The 4 stands for the "WAVE" tag, which the size includes, while "RIFF" and the size field
    // itself are left out.
    const uint32_t size = static_cast<uint32_t>(4 + chunks.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
    return out + "WAVE" + chunks;
}

// The fmt chunk of a plain 16-bit PCM file, with one field changed by `patch`.
std::string Fmt(int channels, int frequency, int bits = 16, int format = 1) {
    // In the usual 44-byte WAV header the fmt body is the 16 bytes from offset 20, after 12 bytes
    // of RIFF header and 8 of chunk header.
    std::string f = EncodeWav({}, channels, frequency).substr(20, 16);
    f[0] = static_cast<char>(format & 0xFF);
    f[1] = static_cast<char>(format >> 8);
    // Only the format and the bit depth are overwritten; the fields derived from the depth, such
    // as the block size, keep their 16-bit values.
    f[14] = static_cast<char>(bits);
    return f;
}

TEST_F(AudioClipTest, WavFilesDecodeToTheirFormat) {
    // Stereo at 22 050 Hz with a LIST chunk of odd size before the data, as editors write them.
    std::vector<int16_t> stereo;
    // The right channel is the negative of the left, so swapped or merged channels cannot pass for
    // correct ones.
    for (int i = 0; i < 2205; ++i) {
        stereo.push_back(static_cast<int16_t>(i));
        stereo.push_back(static_cast<int16_t>(-i));
    }
    // Drops the 44-byte header and keeps the bare samples, to be wrapped again behind the extra
    // chunk.
    const std::string data = EncodeWav(stereo, 2, 22050).substr(44);
    WriteFile("stereo.wav",
              Riff(Chunk("fmt ", Fmt(2, 22050)) + Chunk("LIST", "INFOabc") + Chunk("data", data)));
    Clip("mono.wav", Tone(440, 0.25f));

    auto s = AudioClips::Get({"stereo.wav"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->frequency(), 22050);
    // Samples are counted per channel: 4410 values in stereo are 2205 samples, and at 22050 Hz
    // they last 0.1 s.
    EXPECT_EQ(s->samples(), 2205);
    EXPECT_FLOAT_EQ(s->length(), 0.1f);
    // The right-hand value of sample 100 in the interleaved data. A reader that forgot the pad
    // byte after the odd LIST chunk would not get this far.
    EXPECT_EQ(s->data()[2 * 100 + 1], -100);

    auto m = AudioClips::Get({"mono.wav"});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->channels(), 1);
    EXPECT_EQ(m->samples(), 12000);
    EXPECT_FLOAT_EQ(m->length(), 0.25f);
    // Compares the pointers, not the contents: the second request must return the very same clip.
    EXPECT_EQ(AudioClips::Get({"mono.wav"}), m) << "cached by path";
}

// Puts a tone on the left and zeros on the right, so any mixing down to mono would be heard on the
// silent side.
TEST_F(AudioClipTest, AStereoClipKeepsItsChannels) {
    std::vector<int16_t> leftOnly;
    for (int16_t v : Tone(440, 1.0f)) {
        leftOnly.push_back(v);
        leftOnly.push_back(0);
    }
    AudioSource* s = Source(Clip("left.wav", leftOnly, 2));
    s->Play();
    const Levels l = Hear(6);
    EXPECT_GT(l.left, 0.3);
    EXPECT_LT(l.right, kSilent);
}

TEST_F(AudioClipTest, MalformedWavIsRefusedWithOneLineAndPlaysNothing) {
    // A sound data chunk shared by the cases, so that each file is refused for the one thing that
    // is wrong with it.
    const std::string goodData = Chunk("data", EncodeWav(Tone(440, 0.01f), 1, kRate).substr(44));
    struct Case {
        const char* why;
        std::string bytes;
    };
    // The second text is given its length, 20, because a string built from the literal alone would
    // end at its first zero byte. The file cut to 60 bytes keeps 44 bytes of headers and 16 of
    // samples, less than its data chunk announces.
    const Case cases[] = {
        {"too short to be a WAV file (0 bytes)", ""},
        {"not a RIFF WAVE file", std::string("RIFF\x0c\0\0\0AVI LIST\0\0\0\0", 20)},
        {"the \"data\" chunk is cut short", Riff(Chunk("fmt ", Fmt(1, kRate)) + goodData).substr(0, 60)},
        {"no \"fmt \" chunk", Riff(goodData)},
        {"no \"data\" chunk", Riff(Chunk("fmt ", Fmt(1, kRate)))},
        {"the \"fmt \" chunk is 8 bytes", Riff(Chunk("fmt ", Fmt(1, kRate).substr(0, 8)) + goodData)},
        {"8-bit samples (16-bit PCM expected)", Riff(Chunk("fmt ", Fmt(1, kRate, 8)) + goodData)},
        {"floating-point samples", Riff(Chunk("fmt ", Fmt(1, kRate, 32, 3)) + goodData)},
        {"compressed samples, format 2", Riff(Chunk("fmt ", Fmt(1, kRate, 4, 2)) + goodData)},
        {"6 channels (mono or stereo expected)", Riff(Chunk("fmt ", Fmt(6, kRate)) + goodData)},
        {"a sample rate of 0 Hz", Riff(Chunk("fmt ", Fmt(1, 0)) + goodData)},
        {"no samples", Riff(Chunk("fmt ", Fmt(1, kRate)) + Chunk("data", ""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile("bad.wav", c.bytes);
        // All cases use the same file name, and clips are cached by path, so without this the
        // later files would not be read.
        AudioClips::Clear();
        // Made anew for each case, so the count below covers this file alone, which is asked for
        // by Get and again through a source.
        engine::LogCapture log;
        EXPECT_FALSE(AudioClips::Get({"bad.wav"}));
        AudioSource* s = Source({"bad.wav"});
        s->Play();
        EXPECT_FALSE(s->isPlaying());
        ASSERT_EQ(log.Lines().size(), 1u) << "one line, however often it is asked for";
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        // rfind with position 0 tests whether the message starts with this text; more may follow
        // it.
        EXPECT_EQ(log.Lines()[0].message.rfind("Audio clip \"bad.wav\" refused: " + std::string(c.why), 0),
                  0u)
            << log.Lines()[0].message;
    }
    engine::LogCapture log;
    // A missing file is reported in other words than a refused one, so the two can be told apart
    // in the log.
    EXPECT_FALSE(AudioClips::Get({"absent.wav"}));
    EXPECT_TRUE(log.Contains("Audio clip \"absent.wav\" is not in the content"));
}

TEST_F(AudioClipTest, SourcesComeFromSceneContent) {
    Clip("tone.wav", Tone(440, 2.0f));
    ASSERT_TRUE(harness_.LoadSceneText(R"({"objects": [
        {"name": "Camera", "components": [{"type": "AudioListener"}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "tone.wav", "loop": true, "volume": 0.5}]},
        {"name": "Door", "transform": {"position": [4, 0, 0]},
         "components": [{"type": "AudioSource", "clip": "tone.wav", "playOnAwake": false, "spatialBlend": 1,
                         "minDistance": 1, "maxDistance": 20}]}]})"))
        << harness_.lastError();
    auto* music = engine::GameObject::Find("Music")->GetComponent<AudioSource>();
    auto* door = engine::GameObject::Find("Door")->GetComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying()) << "play on awake";
    EXPECT_FALSE(door->isPlaying());
    // Only the music sounds at this point, as the door is set not to play on awake.
    EXPECT_NEAR(Hear(3).both(), 0.122, 0.01) << "half volume, flat";

    // Play and Stop are looked up by name in the reflected type, so this also fails if either is
    // no longer registered there.
    const engine::MethodInfo* play = AudioSource::StaticType().FindMethod("Play");
    ASSERT_TRUE(play);
    ASSERT_TRUE(play->invoke(door, {}, nullptr));
    EXPECT_TRUE(door->isPlaying());
    const engine::MethodInfo* stop = AudioSource::StaticType().FindMethod("Stop");
    ASSERT_TRUE(stop && stop->invoke(music, {}, nullptr));
    const Levels l = Hear(3);
    // The door stands 4 units to the right of the listener, between its distances of 1 and 20, and
    // is fully spatial; the flat music would have sounded alike on both sides.
    EXPECT_GT(l.right, 2 * l.left) << "only the door, on the right";
}

TEST_F(AudioClipTest, ContentWithImpossibleSettingsIsRefused) {
    Clip("tone.wav", Tone(440, 0.1f));
    struct Case {
        const char* settings;
        const char* field;
    };
    // Each entry is one step outside what is accepted. In the first, maxDistance equals
    // minDistance, so it has to be strictly greater.
    const Case cases[] = {
        {R"("minDistance": 5, "maxDistance": 5)", "maxDistance"},
        {R"("volume": 1.5)", "volume"},
        {R"("spatialBlend": -0.5)", "spatialBlend"},
        {R"("pitch": -1)", "pitch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string scene =
            std::string(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", )") +
            c.settings + "}]}]}";
        // The whole scene fails to load, not just the source, and the error names the component
        // and its field, such as AudioSource.volume.
        EXPECT_FALSE(harness_.LoadSceneText(scene));
        EXPECT_NE(harness_.lastError().find(std::string("AudioSource.") + c.field), std::string::npos)
            << harness_.lastError();
    }
}

}  // namespace
}  // namespace audiotest
