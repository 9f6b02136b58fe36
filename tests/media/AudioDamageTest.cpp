// Sounds made here and then damaged as disks, downloads and copies damage them: bytes flipped, a
// stretch zeroed (a hole), the end cut off. A damaged sound is never replaced by a repair that keeps
// the damage; a cut one is repaired with all it still holds, and a backup of it is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "media/AudioFile.h"
#include "media/AudioStream.h"
#include "media/AudioTones.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::ReadBytes;
using test::ReadSound;
using test::TempDir;
using test::WriteBytes;

// A tone with noise, so that every frame of a compressed stream carries its own bits.
std::string MakeSound(const std::string& path, int format, int rate, int channels, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return {};
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / rate;
        samples[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 440.0 * t) + 0.2 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return ReadBytes(path);
}

std::string Flipped(std::string bytes, std::size_t from, std::size_t count, std::size_t step = 1) {
    for (std::size_t at = from; at < from + count * step && at < bytes.size(); at += step) bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
    return bytes;
}

std::string Holed(std::string bytes, std::size_t from, std::size_t count) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), std::min(count, bytes.size() - from), '\0');
    return bytes;
}

// Where the frames of an MPEG-1 layer III stream begin (the encoder's record first).
std::vector<std::size_t> FrameStarts(const std::string& b) {
    static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 4 <= b.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[at + i]); };
        if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA || kbps[byte(2) >> 4] == 0 || rates[(byte(2) >> 2) & 3] == 0) break;
        starts.push_back(at);
        at += static_cast<std::size_t>(144 * kbps[byte(2) >> 4] * 1000 / rates[(byte(2) >> 2) & 3] + ((byte(2) >> 1) & 1));
    }
    return starts;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

struct Damaged {
    std::string name;
    std::string bytes;
    const char* says;  // a part of the reason the refusal must give
};

TEST(AudioDamage, EveryRepairOfADamagedSoundRefusesWithTheReasonAndKeepsTheSource) {
    TempDir made;
    const std::string mp3 = MakeSound(made / "t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 5.0);
    const std::string mono = MakeSound(made / "m.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1, 3.0);
    const std::string ogg = MakeSound(made / "t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 5.0);
    std::string wav = MakeSound(made / "t.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, 2.0);
    ASSERT_GT(mp3.size(), 20000u);
    ASSERT_GT(mono.size(), 4000u);
    ASSERT_GT(ogg.size(), 20000u);
    ASSERT_EQ(wav.substr(36, 4), "data");
    // Editors put chunks of their own after the sound.
    const std::string list = "INFOISFT" + std::string("\x0F\0\0\0", 4) + "Kelvarn tester" + std::string(2, '\0');
    const std::string tagged = wav + "LIST" + std::string{static_cast<char>(list.size()), 0, 0, 0} + list;
    const std::size_t soundEnd = wav.size();
    const std::vector<std::size_t> frames = FrameStarts(mp3);
    ASSERT_GT(frames.size(), 150u);
    std::string smaller = tagged;  // the data chunk's size one bit smaller: the rest of the sound is no chunk
    smaller[42] = static_cast<char>(smaller[42] ^ 0x02);

    const Damaged cases[] = {
        // MPEG: flipped bytes inside the music (the decoder conceals them), a hole it stops at, a hole
        // it finds its way past, a frame header flipped.
        {"flipped.mp3", Flipped(mp3, mp3.size() * 6 / 10, 8, 8), "checksum its encoder wrote"},
        {"hole.mp3", Holed(mp3, mp3.size() / 2, 2048), "where no MPEG frame follows the one before"},
        {"small hole.mp3", Holed(mp3, mp3.size() * 3 / 10, 300), "its sound data is damaged"},
        {"flipped header.mp3", Flipped(mp3, frames[80] + 2, 1), "where no MPEG frame follows the one before"},
        {"mono flipped.mp3", Flipped(mono, mono.size() / 2, 4, 16), "checksum its encoder wrote"},
        {"zeroed end.mp3", Holed(mp3, mp3.size() - 3000, 3000), "the file holds only zeros"},
        // Ogg: each page carries a checksum and a sequence number.
        {"flipped.ogg", Flipped(ogg, ogg.size() * 8 / 10, 8, 8), "fails its checksum"},
        {"hole.ogg", Holed(ogg, ogg.size() / 2, 4096), "its sound data is damaged"},
        {"page gone.ogg", ogg.substr(0, ogg.size() / 2 - 6000) + ogg.substr(ogg.size() / 2), "its sound data is damaged"},
        // WAVE: the header must agree with itself, and the chunks must account for the file.
        {"block.wav", Flipped(wav, 32, 1), "its header is damaged"},
        {"rate.wav", Flipped(wav, 29, 1), "its header is damaged"},
        {"size.wav", smaller, "where no chunk follows the one before"},
        {"hole.wav", Holed(tagged, soundEnd - 100, 120), "where no chunk follows the one before"},
    };
    TempDir dir;
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        WriteBytes(path, c.bytes);
        const std::string message = RepairAudioFile(path);
        EXPECT_EQ(message.rfind("Cannot repair " + ShownPath(path) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find("The file is kept as it is."), std::string::npos) << message;
        EXPECT_TRUE(ReadBytes(path) == c.bytes);
        EXPECT_EQ(Names(dir.Path()).count(ExtractFileName(ChangeFileExt(path, ".wav"))), ExtractFileExt(path) == ".wav" ? 1u : 0u);
    }
    EXPECT_EQ(Names(dir.Path()).size(), std::size(cases));
    // The same sounds undamaged repair.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"whole.mp3", mp3}, {"mono.mp3", mono}, {"whole ogg.ogg", ogg},
                                      {"whole wave.wav", wav}, {"tagged.wav", tagged}}) {
        WriteBytes(dir / name, bytes);
        EXPECT_EQ(RepairAudioFile(dir / name), "") << name;
    }
}

// Tags around an MPEG stream are no damage: ID3v2 before it; APEv2, Lyrics3 and ID3v1 after it.
TEST(AudioDamage, TagsAroundAnMpegStreamAreNoDamage) {
    TempDir dir;
    const std::string mp3 = MakeSound(dir / "t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 1.0);
    ASSERT_GT(mp3.size(), 1000u);
    const std::string id3v2 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, '\0');
    std::string ape = "APETAGEX" + std::string{'\xD0', '\x07', 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} + std::string(8, '\0');
    const std::string lyrics = "LYRICSBEGININDyy" + std::string("000016") + "LYRICS200";
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    const std::string tagged = id3v2 + mp3 + ape + lyrics + id3v1;
    EXPECT_EQ(CheckAudioStream(tagged, TSoundKind::Mpeg).damage, "");
    EXPECT_EQ(CheckAudioStream(tagged, TSoundKind::Mpeg).frames, CheckAudioStream(mp3, TSoundKind::Mpeg).frames);
    EXPECT_FALSE(CheckAudioStream(tagged, TSoundKind::Mpeg).cut);
    // Junk where a tag would be is no tag.
    EXPECT_NE(CheckAudioStream(mp3 + "LYRICS200", TSoundKind::Mpeg).damage, "");
}

// A VBR stream without its encoder's record: libsndfile guesses its length from its first frame and
// stops there. Repaired, the file would lose most of its sound; the repair says so and keeps it.
TEST(AudioDamage, AnMpegStreamThatDecodesShortOfItsFramesIsKept) {
    TempDir dir;
    const std::string mp3 = MakeSound(dir / "t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 5.0);
    const std::vector<std::size_t> frames = FrameStarts(mp3);
    ASSERT_GT(frames.size(), 2u);
    const std::string bare = mp3.substr(frames[1]);  // without the record the first frame held
    WriteBytes(dir / "bare.mp3", bare);
    const std::string message = RepairAudioFile(dir / "bare.mp3");
    EXPECT_EQ(message.rfind("Cannot repair " + ShownPath(dir / "bare.mp3") + ": only ", 0), 0u) << message;
    char whole[64];  // every frame it holds, none of them the encoder's record
    std::snprintf(whole, sizeof whole, " of its %.2f seconds decode. The file is kept as it is.",
                  static_cast<double>((frames.size() - 1) * 1152) / 44100);
    EXPECT_NE(message.find(whole), std::string::npos) << message;
    EXPECT_TRUE(ReadBytes(dir / "bare.mp3") == bare);
    EXPECT_FALSE(std::filesystem::exists(dir / "bare.wav"));
}

// A file cut short holds less than its stream once did; what it holds is no damage. The repair keeps
// every frame there is, says how many seconds that is, and (through every door) a backup of the source
// exists.
TEST(AudioDamage, ACutSoundIsRepairedWithAllItStillHolds) {
    TempDir made;
    const std::string mp3 = MakeSound(made / "t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 5.0);
    const std::string ogg = MakeSound(made / "t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 5.0);
    const std::string wav = MakeSound(made / "t.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 5.0);
    const std::vector<std::size_t> frames = FrameStarts(mp3);
    ASSERT_GT(frames.size(), 150u);
    struct Cut {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"inside a frame.mp3", mp3.substr(0, mp3.size() / 2 + 77)},
        {"at a frame.mp3", mp3.substr(0, frames[61])},
        {"inside a page.ogg", ogg.substr(0, ogg.size() / 2)},
        {"inside a block.wav", wav.substr(0, wav.size() / 2 + 3)},
    };
    TempDir dir;
    TProgramState state;
    state.ProgramFolder = dir.Path() + "/program/";
    test::FakeClock clock;
    state.Clock = &clock;
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        WriteBytes(path, c.bytes);
        // What the cut file holds, decoded to its end: the repair must keep all of it.
        const std::int64_t held = ReadSound(path).Frames();
        ASSERT_GT(held, 0);
        const std::string message = RepairAudioFileWithBackup(state, path);
        ASSERT_EQ(message.rfind(".The sound in " + ShownPath(path) + " was shorter than its header said", 0), 0u) << message;
        const test::DecodedSound repaired = ReadSound(ChangeFileExt(path, ".wav"));
        EXPECT_EQ(repaired.rate, 44100);
        EXPECT_EQ(repaired.Frames(), held);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "(%.2f seconds) that were there", static_cast<double>(repaired.Frames()) / 44100);
        EXPECT_NE(message.find(seconds), std::string::npos) << message;
        // About half of the five seconds, or the first 60 frames of 1152 samples.
        EXPECT_NEAR(static_cast<double>(repaired.Frames()) / 44100, c.name[0] == 'a' ? 60 * 1152 / 44100.0 : 2.5, 0.4);
        // The source is in the backup folder as it was.
        std::vector<std::string> backups;
        ListEntries(dir / "program/backup/*.*", backups);
        std::size_t found = 0;
        for (const std::string& backup : backups)
            if (EndsWith(backup, c.name) && ReadBytes(backup) == c.bytes) ++found;
        EXPECT_EQ(found, 1u);
    }
}

// A streamed WAVE file that never went back to write its data size leaves 0 there, with all its sound
// after it: every reader takes the sound to the file's end, and the repair keeps it.
TEST(AudioDamage, AWaveWhoseDataSizeIsZeroIsReadAsStreamed) {
    TempDir dir;
    const std::string whole = MakeSound(dir / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 3.0);
    ASSERT_EQ(whole.substr(36, 4), "data");
    std::string streamed = whole;
    streamed.replace(40, 4, std::string(4, '\0'));
    const std::string path = dir / "streamed.wav";
    WriteBytes(path, streamed);

    const std::string info = ShowAudioInfo(path);
    EXPECT_NE(info.find(" Duration:        3.00 seconds"), std::string::npos) << info;
    TAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(path), "");
    std::vector<std::int16_t> buffer(4096);
    std::int64_t total = 0, got;
    while ((got = decoder.Read(buffer.data(), 4096)) > 0) total += got;
    EXPECT_EQ(total, 66150);

    const std::string message = RepairAudioFile(path);
    EXPECT_EQ(message, ".The header of " + ShownPath(path) + " gave its sound no length: the repaired file holds the 66,150 frames (3.00 seconds) that were there");
    EXPECT_EQ(ReadSound(path).Frames(), 66150);
    // A WAVE file whose data chunk is truly empty stays one.
    std::string empty = whole.substr(0, 44);
    empty.replace(4, 4, std::string{36, 0, 0, 0});
    empty.replace(40, 4, std::string(4, '\0'));
    WriteBytes(dir / "empty.wav", empty);
    EXPECT_EQ(ProbeAudio(dir / "empty.wav").frames, 0);
    EXPECT_EQ(WaveDataFix(empty), std::nullopt);
}

}  // namespace
}  // namespace kelvarn
