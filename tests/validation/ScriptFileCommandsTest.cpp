// The file and media commands on a real asset folder: what is copied, refused, deleted, backed up
// and made, and that nothing of the user's is lost on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ScriptTestSupport.h"
#include "media/StrellImage.h"
#include "shell/FileGuard.h"
#include "shell/Files.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"

namespace kelvarn::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A script bed with an asset folder selected and five small files laid out at three depths: two
// images and a text file at the top, one image in sub/ and one in sub/deep/. The wildcard, folder
// and case tests below rely on this layout. The asset also holds the config.txt it was selected
// with, which the refusal test checks survives.
struct FileBed : ScriptBed {
    std::string asset;
    FileBed() : ScriptBed(false) {
        asset = SelectAsset("asset", kTestConfig);
        WriteBytes(asset + "/a.tga", "A");
        WriteBytes(asset + "/b.tga", "B");
        WriteBytes(asset + "/sub/a.tga", "sub A");
        WriteBytes(asset + "/sub/deep/c.tga", "C");
        WriteBytes(asset + "/notes.txt", "N");
    }
    // The host log is cleared first, so only this script's messages come back. Without the clear,
    // each test's expected Lines would also collect the messages of every earlier Said.
    Lines Said(std::string_view script) {
        host.log.clear();
        Run(script);
        return Messages(host);
    }
    std::string File(std::string_view name) const { return asset + "/" + std::string(name); }
    // Lists the backups whose names match the mask. Everything up to and including the two-byte
    // marker is cut off (hence the +2), leaving the bare file name, and the names are sorted so
    // the result does not depend on find order. Names are not made unique: backups of a.tga and of
    // sub/a.tga both give "a.tga".
    Lines Backups(std::string_view mask = "*") const {
        std::vector<std::string> found;
        FindFiles(Backup() + "/*", mask, found, false);
        Lines names;
        for (const std::string& f : found) names.push_back(f.substr(f.rfind("\xC2\xB6") + 2));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each refusal must give exactly one message. The closing checks prove that none of them wrote:
// b.tga still holds "B" and no x.tga exists. Names are compared without case, both when source and
// destination are one file and when the destination already exists.
TEST(ScriptCopyFile, Refusals) {
    FileBed bed;
    struct Case {
        std::string line;
        std::string said;
    };
    // Messages show the test's temporary root as <tmp>, so <tmp>/asset is bed.asset.
    const std::vector<Case> cases = {
        {"-copyfile|a.tga|", "Source and destination are the same file"},
        {"-copyfile|A.TGA|a.tga", "Source and destination are the same file"},
        {"-copyfile|a.tga|b.tga", "Destination file already exists: <tmp>/asset/b.tga"},
        {"-copyfile|a.tga|B.TGA", "Destination file already exists: <tmp>/asset/B.TGA"},
        {"-copyfile|missing.tga|x.tga", "Source file not found: <tmp>/asset/missing.tga"},
        {"-copyfile||x.tga", "Source file not specified"},
        {"-copyfile|a.tga|c*.tga", "Wildcards not permitted in destination filenames"},
        {"-copyfile|s*/a.tga|x.tga", "Wildcards not permitted in source folder specifications"},
        {"-copyfile|*.tga|nowhere/", "Directory not found: <tmp>/asset/nowhere/"},
        {"-copyfile|*.xyz|sub/", "No files matching: *.xyz"},
    };
    // The script line is streamed after a failed expectation so the failing case can be
    // identified.
    for (const Case& c : cases) EXPECT_EQ(bed.Said(c.line), Lines{c.said}) << c.line;
    EXPECT_EQ(ReadBytes(bed.File("b.tga")), "B");
    EXPECT_FALSE(FileExists(bed.File("x.tga")));
}

TEST(ScriptCopyFile, CopiesAndWildcardsReportEachFailure) {
    FileBed bed;
    // Copying into an existing nested folder makes the file with the source's bytes and gives no
    // message.
    EXPECT_EQ(bed.Said("-copyfile|a.tga|sub/deep/new.tga"), Lines{});
    EXPECT_EQ(ReadBytes(bed.File("sub/deep/new.tga")), "A");
    // Into sub/: a.tga is there already (kept), b.tga goes, and only the asset folder's own files are
    // taken, not those of its sub-folders.
    EXPECT_EQ(bed.Said("-copyfile|*.TGA|SUB/"), Lines{"Destination file already exists: a.tga"});
    EXPECT_EQ(ReadBytes(bed.File("sub/a.tga")), "sub A");
    EXPECT_EQ(ReadBytes(bed.File("sub/b.tga")), "B");
    // c.tga lies in sub/deep, not in the asset's top folder, so *.TGA never reaches it.
    EXPECT_FALSE(FileExists(bed.File("sub/c.tga")));
    // On the second run a.tga and b.tga both already exist in sub/. The failures are joined into
    // one message with "\r\n\t", not sent one message each.
    EXPECT_EQ(bed.Said("-copyfile|*.tga|sub/"),
              Lines{"Destination file already exists: a.tga\r\n\tDestination file already exists: b.tga"});
    // Two sources differing only in case land as one file: the second finds the first's copy.
    WriteBytes(bed.File("D.tga"), "upper D");
    WriteBytes(bed.File("d.tga"), "lower D");
    // sub/D.tga ends up holding "upper D" and the refusal names d.tga, so the existence check
    // ignores case and the second source is kept out.
    EXPECT_EQ(bed.Said("-copyfile|*.tga|sub/"),
              Lines{"Destination file already exists: a.tga\r\n\tDestination file already exists: b.tga\r\n\t"
                    "Destination file already exists: d.tga"});
    EXPECT_EQ(ReadBytes(bed.File("sub/D.tga")), "upper D");
    EXPECT_FALSE(FileExists(bed.File("sub/d.tga")));
    // Double backslashes are one; an empty destination is the source's name in the asset folder.
    EXPECT_EQ(bed.Said("-copyfile|sub\\\\deep\\\\c.tga|"), Lines{});
    EXPECT_EQ(ReadBytes(bed.File("c.tga")), "C");
}

// -copyfromasset takes its source from AssetFoundFolder. While that is unset it refuses. Once set,
// the matching files are copied together with their sub-folders (tex/new/n.tga arrives), and the
// asset's own a.tga is backed up before it is replaced.
TEST(ScriptCopyFromAsset, CopiesFoldersAndStopsAtAFailure) {
    FileBed bed;
    EXPECT_EQ(bed.Said("-copyfromasset|*.tga"), Lines{"Source asset not specified"});
    const std::string other = bed.Asset("other", kTestConfig);
    WriteBytes(other + "/a.tga", "other A");
    WriteBytes(other + "/tex/new/n.tga", "N");
    // The folder set here is the source asset that -copyfromasset reads from.
    bed.unit->AssetFoundFolder = other;
    EXPECT_EQ(bed.Said("-copyfromasset|*.tga"), Lines{});
    EXPECT_EQ(ReadBytes(bed.File("tex/new/n.tga")), "N");
    EXPECT_EQ(ReadBytes(bed.File("a.tga")), "other A");
    // The asset's own a.tga was kept in the backups before it was replaced.
    ASSERT_EQ(bed.Backups("*a.tga"), Lines{"a.tga"});
    EXPECT_EQ(bed.Said("-copyfromasset|*.xyz"), Lines{"No Matches for: *.xyz"});
    // A folder where a file should go: the copy fails and says so.
    WriteBytes(other + "/blocked.tga", "x");
    // A directory named blocked.tga in the target makes the file copy fail. The message then
    // starts with the source asset's path.
    fs::create_directories(bed.File("blocked.tga"));
    const Lines said = bed.Said("-copyfromasset|blocked.tga");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(StartsWith(said[0], "File copy failed: <tmp>/other")) << said[0];
}

// Every case here must leave everything in place. The checks that follow look inside the asset,
// inside the second asset, and at the backups, which must stay empty. Specs that reduce to nothing
// are refused: bare separators, the asset folder itself, and a path that ".." brings back to it.
// So are specs outside the asset, whether reached by a relative climb or an absolute path.
TEST(ScriptDeleteFiles, RefusalsDeleteNothing) {
    FileBed bed;
    // A second asset beside the target. Its o.tga must survive both out-of-folder refusals.
    const std::string outside = bed.Asset("outside", kTestConfig);
    WriteBytes(outside + "/o.tga", "O");
    struct Case {
        std::string line;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"-deletefiles|", "Delete: no files specified"},
        {"-deletefiles|^5", "Delete: no files specified"},
        {"-deletefiles|\\", "Delete: no files specified"},
        {"-deletefiles|/", "Delete: no files specified"},
        {"-deletefiles|" + bed.asset, "Delete: no files specified"},
        {"-deletefiles|" + bed.asset + "/sub/..", "Delete: no files specified"},
        {"-deletefiles|..\\outside\\o.tga", "Delete: specified file(s) not in target asset folder"},
        {"-deletefiles|" + outside + "/*.tga", "Delete: specified file(s) not in target asset folder"},
        {"-deletefiles|gone\\", "Folder not found: <tmp>/asset/gone/"},
    };
    for (const Case& c : cases) EXPECT_EQ(bed.Said(c.line), Lines{c.said}) << c.line;
    EXPECT_TRUE(FileExists(outside + "/o.tga"));
    for (const char* f : {"a.tga", "b.tga", "sub/a.tga", "sub/deep/c.tga", "notes.txt", "config.txt"})
        EXPECT_TRUE(FileExists(bed.File(f))) << f;
    EXPECT_TRUE(bed.Backups().empty());
}

// A trailing separator deletes the whole folder and everything below it. "Sub/" is matched without
// case. Each file is backed up before it goes, so after the first command the backups are
// sub/a.tga and sub/deep/c.tga, listed as a.tga and c.tga.
TEST(ScriptDeleteFiles, FolderAndPatternEachBackedUp) {
    FileBed bed;
    EXPECT_EQ(bed.Said("-deletefiles|Sub/"), Lines{});
    EXPECT_FALSE(FileExists(bed.File("sub/a.tga")));
    EXPECT_FALSE(FileExists(bed.File("sub/deep/c.tga")));
    EXPECT_TRUE(FileExists(bed.File("a.tga")));
    EXPECT_EQ(bed.Backups(), (Lines{"a.tga", "c.tga"}));
    // *.TGA takes a.tga and b.tga but not notes.txt. The backups grow from 2 to 4.
    EXPECT_EQ(bed.Said("-deletefiles|*.TGA"), Lines{});
    EXPECT_FALSE(FileExists(bed.File("a.tga")));
    EXPECT_FALSE(FileExists(bed.File("b.tga")));
    EXPECT_TRUE(FileExists(bed.File("notes.txt")));
    EXPECT_EQ(bed.Backups().size(), 4u);
}

TEST(ScriptDeleteFiles, AFileWhoseBackupFailsStays) {
    FileBed bed;
    // The hook faults only writes to a path ending in b.tga, returning 0 there and npos everywhere
    // else. It is cleared before the ASSERT so that an early return cannot leave it set for later
    // tests.
    SetWriteFaultHook([](const std::string& path) { return EndsWith(path, "b.tga") ? 0 : std::string::npos; });
    // ?.tga matches one-character names at the top: a.tga and b.tga.
    const Lines said = bed.Said("-deletefiles|?.tga");
    SetWriteFaultHook(nullptr);
    ASSERT_EQ(said.size(), 1u);
    // b.tga's backup fails, so b.tga is not deleted and is listed as kept. a.tga, whose backup
    // succeeded, is still deleted.
    EXPECT_TRUE(StartsWith(said[0], "Delete: file(s) kept:\r\n\t<tmp>/asset/b.tga: ")) << said[0];
    EXPECT_TRUE(FileExists(bed.File("b.tga")));
    EXPECT_FALSE(FileExists(bed.File("a.tga")));
}

TEST(ScriptBackups, AssetAndFiles) {
    FileBed bed;
    const std::string odd = bed.dir / "odd";
    WriteBytes(odd + "/Config.TXT", "kind \"scenery\"\n");
    // The first command backs up the folder it is given, which is accepted as an asset even though
    // its Config.TXT differs in case. The second command has no parameter and backs up the current
    // asset. Two backups result.
    EXPECT_EQ(bed.Said("-backupasset|" + odd + "\n-backupasset"), Lines{});
    EXPECT_EQ(bed.Backups().size(), 2u);
    EXPECT_EQ(bed.Said("-backupasset|<none>|x\n-backupasset|" + bed.dir / "nothing"),
              (Lines{"Asset Folder not found, or not a valid asset: <none>",
                     "Asset Folder not found, or not a valid asset: <tmp>/nothing"}));
    // With Silent on, the no-match message is the only one left from the two -backupfile lines.
    WriteSettingBool(bed.state.Settings(), keys::Silent, true);
    EXPECT_EQ(bed.Said("-backupfile|*.tga\n-backupfile|*.xyz"), Lines{"No Matches for: *.xyz"});
    // -backupfile reaches the sub-folders too. *.tga backs up a.tga, sub/a.tga, b.tga and
    // sub/deep/c.tga, so a.tga appears twice.
    EXPECT_EQ(bed.Backups("*.tga"), (Lines{"a.tga", "a.tga", "b.tga", "c.tga"}));
}

// An uncompressed 24-bit TGA of one grey level per row.
std::string GreyTga(int width, int height) {
    // Builds an 18-byte TGA header. Byte 2 = 2 is the uncompressed true-colour type. Bytes 12–15
    // hold the width and height, low byte first. Byte 16 = 24 sets bits per pixel.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 24;
    // Each row holds width*3 bytes of the grey y*16. An 8×8 image has rows 0, 16, … 112 and totals
    // 18 + 8*24 = 210 bytes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) bytes.push_back(static_cast<char>(y * 16));
    return bytes;
}

TEST(ScriptImages, MakeTga) {
    FileBed bed;
    // A name that is no stock texture makes nothing, and says which names are.
    const std::string stock = " is no stock texture; the stock textures are blank.tga, black.tga, white.tga, red.tga, "
                              "green.tga, blue.tga, yellow.tga";
    // Names are matched without case ("Red" makes red.tga), and ".tga" is added when missing.
    // Unknown names make nothing and are reported with only their file name, so "sub/Wood.TGA" is
    // reported as Wood.TGA. An empty name becomes ".tga".
    EXPECT_EQ(bed.Said("-maketga|Red\n-maketga|wood\n-maketga|blue.tga\n-maketga|sub/Wood.TGA\n-maketga"),
              (Lines{"MakeTga: wood.tga" + stock, "MakeTga: Wood.TGA" + stock, "MakeTga: .tga" + stock}));
    EXPECT_TRUE(FileExists(bed.File("red.tga")));
    EXPECT_TRUE(FileExists(bed.File("blue.tga")));
    EXPECT_FALSE(FileExists(bed.File("wood.tga")));
    // Renaming to RED.TGA makes the next -maketga|red show that the existence check ignores case.
    fs::rename(bed.File("red.tga"), bed.File("RED.TGA"));
    EXPECT_EQ(bed.Said("-maketga|red\n-maketga|nofolder/green"),
              (Lines{"File already exists: red.tga", "Path does not exist: <tmp>/asset/nofolder"}));
    // sub exists already, so yellow.tga is made inside it.
    EXPECT_EQ(bed.Said("-maketga|sub/yellow"), Lines{});
    EXPECT_TRUE(FileExists(bed.File("sub/yellow.tga")));
}

TEST(ScriptImages, MakeNormalMapRules) {
    FileBed bed;
    // Every file gets valid TGA bytes, 8×8 except odd.tga at 6×8. The refusals of x.bm and x
    // therefore follow from their names, not their contents.
    for (const char* name : {"h.tga", "H2.TGA", "normal_x.tga", "my_art_icon.tga", "odd.tga", "x.bm", "x"})
        WriteBytes(bed.File(name), GreyTga(std::strcmp(name, "odd.tga") == 0 ? 6 : 8, 8));
    struct Case {
        std::string line;
        Lines said;
    };
    const std::vector<Case> cases = {
        {"-makenormalmap|h.tga", {}},
        {"-makenormalmap|h.tga", {"File already exists: <tmp>/asset/h-normal.tga"}},
        {"-makenormalmap|h2.tga|out/n.tga", {}},
        {"-makenormalmap|missing.tga", {"File not found: <tmp>/asset/missing.tga"}},
        {"-makenormalmap|normal_x.tga", {"File may already be a normal map: <tmp>/asset/normal_x.tga"}},
        {"-makenormalmap|my_art_icon.tga", {"File is an art icon: <tmp>/asset/my_art_icon.tga"}},
        {"-makenormalmap|x.bm", {"Source file is not an image: <tmp>/asset/x.bm"}},
        {"-makenormalmap|x", {"Source file is not an image: <tmp>/asset/x"}},
        {"-makenormalmap|odd.tga", {"Texture size is invalid: <tmp>/asset/odd.tga"}},
    };
    // out/ must exist before the case that writes out/n.tga.
    fs::create_directories(bed.File("out"));
    // Cases run in order: the second -makenormalmap|h.tga depends on the first having made
    // h-normal.tga. H2.TGA is found through the lower-case name h2.tga.
    for (const Case& c : cases) EXPECT_EQ(bed.Said(c.line), c.said) << c.line;
    EXPECT_TRUE(FileExists(bed.File("out/n.tga")));
    EXPECT_FALSE(FileExists(bed.File("odd-normal.tga")));

    // The rows rise by 16 grey levels downwards: a flat slope in y, none in x, wrapping at the edge.
    TTextures library(bed.state);
    TStrellImage images(library);
    Image32 map;
    int alphaKind = 0, compression = 0, bits = 0;
    // The alpha, compression and bit-depth outputs are required by LoadImage but not checked here.
    ASSERT_TRUE(images.LoadImage(bed.File("h-normal.tga"), map, alphaKind, compression, bits));
    ASSERT_EQ(map.Width, 8);
    // Pixel (3,3) lies inside the map. The test reads x from bits 16–23, y from bits 8–15 and z
    // from bits 0–7, with 128 meaning no slope.
    const std::uint32_t middle = map.At(3, 3);
    EXPECT_EQ((middle >> 16) & 0xFF, 128u) << "no slope in x";
    EXPECT_NE((middle >> 8) & 0xFF, 128u) << "a slope in y";
    EXPECT_GT(middle & 0xFF, 200u) << "z up";
}

// A 16-bit mono PCM WAVE at 8000 Hz of `frames` frames of a square wave.
std::string Wave(int frames) {
    // Little-endian encoders for 32-bit and 16-bit fields.
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    // The sample flips between −8000 and 8000 every 10 frames. The negative value is stored as its
    // 16-bit two's-complement pattern, and each frame takes 2 bytes.
    for (int i = 0; i < frames; ++i) data += u16(static_cast<std::uint16_t>((i / 10) % 2 ? 8000 : -8000));
    // A 44-byte header: RIFF size = 36 + data, a 16-byte PCM fmt chunk (1 channel, 8000 Hz, 16000
    // bytes/s, block 2, 16 bits), then the data size. Wave(800) thus has 1600 data bytes and a
    // RIFF size of 1636, and the data size field sits at bytes 40–43.
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(8000) + u32(16000) + u16(2) + u16(16) + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
}

TEST(ScriptSounds, RepairWavesStatusAndMessages) {
    FileBed bed;
    WriteBytes(bed.File("horn.wav"), Wave(800));
    WriteBytes(bed.File("x.wav"), Wave(400));
    WriteBytes(bed.File("x.mp3"), "not a sound");
    // The unreadable .mp3 gives one message naming it, and that message does not begin with a tab.
    const Lines said = bed.Said("-repairwaves");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_FALSE(StartsWith(said[0], "\t")) << said[0];
    EXPECT_TRUE(ContainsStr(said[0], "x.mp3")) << said[0];
    Lines status;
    // Status lines are picked out of the host log by their "status2" prefix. One appears per sound
    // file in name order, then an empty one.
    for (const std::string& line : bed.host.log)
        if (StartsWith(line, "status2")) status.push_back(line);
    EXPECT_EQ(status, (Lines{"status2 Processing Audio: <tmp>/asset/horn.wav", "status2 Processing Audio: <tmp>/asset/x.mp3",
                             "status2 Processing Audio: <tmp>/asset/x.wav", "status2 "}));
    // No sound is lost: the broken one stays beside the other, and each repaired one is in the backups.
    EXPECT_EQ(ReadBytes(bed.File("x.mp3")), "not a sound");
    EXPECT_TRUE(FileExists(bed.File("x.wav")));
    // Both .wav files are backed up, since both are rewritten.
    EXPECT_EQ(bed.Backups("*.wav"), (Lines{"horn.wav", "x.wav"}));
    EXPECT_NE(ReadBytes(bed.File("horn.wav")), Wave(800)) << "re-encoded at the repaired rate";
}

// Two streamed sounds each give a notice: one message, its lines free of the notices' marks.
TEST(ScriptSounds, RepairWavesJoinsNoticesWithoutTheirMarks) {
    FileBed bed;
    for (const char* name : {"a.wav", "b.wav"}) {
        std::string wave = Wave(400);
        // Bytes 40–43 are the data chunk's size field. They are overwritten with a length far
        // beyond the 800 bytes present, which draws the "was shorter" notice for each file.
        wave.replace(40, 4, "\xFF\xFF\xFF\xFF");
        WriteBytes(bed.File(name), wave);
    }
    const Lines said = bed.Said("-repairwaves");
    ASSERT_EQ(said.size(), 1u);
    // Both notices land in one message. No line starts with "." after its tab, and the message
    // itself does not start with ".".
    EXPECT_EQ(said[0].find("\t."), std::string::npos) << said[0];
    EXPECT_FALSE(StartsWith(said[0], ".")) << said[0];
    EXPECT_TRUE(ContainsStr(said[0], "a.wav was shorter")) << said[0];
    EXPECT_TRUE(ContainsStr(said[0], "b.wav was shorter")) << said[0];
}

TEST(ScriptFiles, TheFileGuardKeepsEveryChangeOut) {
    FileBed bed;
    // A guard that refuses every path, cleared before any assertion can return early.
    SetFileGuard([](const std::string&) { return false; });
    const Lines said = bed.Said("-deletefiles|*.tga\n-copyfile|a.tga|new.tga\n-maketga|red\n"
                                "-write|open|w.txt\n-write|line|x\n-write|close");
    SetFileGuard(nullptr);
    // Six commands give four messages, and the checks below show that nothing was deleted or made.
    EXPECT_EQ(said.size(), 4u);
    for (const char* f : {"a.tga", "b.tga", "sub/a.tga"}) EXPECT_TRUE(FileExists(bed.File(f))) << f;
    for (const char* f : {"new.tga", "red.tga", "w.txt"}) EXPECT_FALSE(FileExists(bed.File(f))) << f;
}

TEST(ScriptFiles, RepairTexturesNamesAnUnknownModeAndTheModesItTakes) {
    FileBed bed;
    EXPECT_EQ(bed.Said("-repairtextures|sizes"),
              Lines{"Repair Textures: unknown mode sizes (the modes are all, texture, size, alpha, uniform, missing, "
                    "unreferenced, duplicate)"});
    // Mode names are matched without case.
    EXPECT_EQ(bed.Said("-repairtextures|Uniform"), Lines{}) << "a mode in any case";
}

TEST(ScriptFiles, NoAssetFolderTouchesNothing) {
    // No asset is selected, only a source for -copyfromasset. All nine commands report the
    // not-found message with an empty path, and the source's s.wav is left byte for byte.
    ScriptBed bed(false);
    const std::string other = bed.Asset("other", kTestConfig);
    WriteBytes(other + "/s.wav", Wave(100));
    bed.unit->AssetFoundFolder = other;
    bed.Run("-repairwaves\n-deletefiles|*.*\n-copyfromasset|*.*\n-backupfile|*.*\n-maketga|red\n-makenormalmap|a.tga\n"
            "-repairtextures|all\n-copyfile|a|b\n-backupasset");
    const std::string none = "Asset Folder not found, or not a valid asset: ";
    EXPECT_EQ(Messages(bed.host), Lines(9, none));
    EXPECT_EQ(ReadBytes(other + "/s.wav"), Wave(100));
}

}  // namespace
}  // namespace kelvarn::test
