/*
 * Tests how an asset's KUID is read from its config and how KUIDs lead to asset folders.
 * KuidTextOfConfig works on config text, ReadKuidText on a file with a capped read, and
 * KuidTextOfLine on one outline row. One test gives all three the same configs, plus every
 * config.txt in the test corpus, and requires them to match the kuid node that TOkutlineDocument
 * shows. The TKuidMap tests cover version lookup through FindAssetByKuid, duplicate and stale
 * entries, sorted order, and the claim that a scan and an autoscan store the same entry.
 */
#include <gtest/gtest.h>

#include <set>

#include "AssetTestSupport.h"
#include "ConfigTestSupport.h"
#include "media/CorpusSupport.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/HomeFolders.h"
#include "catalogue/KuidLine.h"
#include "catalogue/KuidMap.h"
#include "shell/Text.h"

namespace kelvarn {
namespace {

using test::CorpusFolder;
using test::HaveCorpus;

// The expected results show the rules: output is in lower case, and a kuid nested inside braces
// never counts. Braces or line breaks inside a quoted value do not change the depth. With no
// top-level kuid line, another top-level KUID value is returned, such as the bogey's. An unclosed
// "<kuid:1:2" comes back as written.
TEST(KuidLine, TheTopLevelKuidTagNamesTheAsset) {
    struct Case {
        const char* name;
        const char* config;
        const char* kuid;
    };
    const Case cases[] = {
        {"plain", "kind \"scenery\"\nkuid <kuid:123:456>\n", "<kuid:123:456>"},
        {"quoted capitals", "kuid \"<KUID:ABC:456>\"\n", "<kuid:abc:456>"},
        {"comment after", "kuid <kuid:1:2> ; was <kuid:9:9>\n", "<kuid:1:2>"},
        {"tab separated", "kuid\t\t<kuid:3:4>\r\n", "<kuid:3:4>"},
        {"bogey first", "bogey <kuid:9:9>\nkuid <kuid:1:2>\n", "<kuid:1:2>"},
        {"kuid-table first", "kuid-table {\n  0 <kuid:5:5>\n  kuid <kuid:6:6>\n}\nkuid <kuid:1:2>\n", "<kuid:1:2>"},
        {"nested kuid first", "mesh-table {\n  default {\n    kuid <kuid:7:7>\n  }\n}\nkuid <kuid2:1:2:3>\n", "<kuid2:1:2:3>"},
        {"kuid2", "KUID <KUID2:11:22:3>\n", "<kuid2:11:22:3>"},
        {"brace in a quoted value", "description \"a { b\"\nkuid <kuid:8:8>\n", "<kuid:8:8>"},
        {"multi-line value", "description \"one\nkuid <kuid:9:9> inside\"\nkuid <kuid:1:1>\n", "<kuid:1:1>"},
        {"no top-level kuid", "bogey <kuid:9:9>\nname \"x\"\n", "<kuid:9:9>"},
        {"none", "kind \"scenery\"\nname \"x\"\n", ""},
        {"no closing bracket", "kuid \"<kuid:1:2\"\n", "<kuid:1:2"},
        {"written name=value after a kuid-table", "kuid-table {\n  0 <kuid:5:5>\n}\nkuid=<kuid:123:456>\n", "<kuid:123:456>"},
        {"behind a closing brace", "kuid-table {\n  0 <kuid:5:5>\n} kuid <kuid:7:8>\n", "<kuid:7:8>"},
        {"empty", "", ""},
    };
    // Each case streams its name, so a failure names the config form that broke.
    for (const Case& c : cases) EXPECT_EQ(KuidTextOfConfig(c.config), c.kuid) << c.name;
}

TEST(KuidLine, TheFileReaderStopsAtTheKuidAndCapsWhatItReads) {
    test::TempDir dir;
    // The KUID at the head of a large config, and one behind more than the cap.
    std::string big = "kuid <kuid:1:2>\n";
    // One MiB of newlines follows the KUID, yet the expected text comes from the first line only.
    big.append(std::size_t(1) << 20, '\n');
    test::WriteBytes(dir / "head.txt", big);
    EXPECT_EQ(ReadKuidText(dir / "head.txt"), "<kuid:1:2>");
    // The filler runs ten bytes past kKuidReadCap, so the kuid line lies beyond the cap and the
    // result is empty.
    std::string late(kKuidReadCap + 10, 'x');
    late += "\nkuid <kuid:3:4>\n";
    test::WriteBytes(dir / "late.txt", late);
    EXPECT_EQ(ReadKuidText(dir / "late.txt"), "");
    // A missing file yields an empty string, the same as a file with no KUID.
    EXPECT_EQ(ReadKuidText(dir / "missing.txt"), "");
    // A line end split across the reader's blocks.
    std::string split(16 * 1024 - 1, ' ');
    split += "\r\nkuid <kuid:5:6>\r\n";
    test::WriteBytes(dir / "split.txt", split);
    EXPECT_EQ(ReadKuidText(dir / "split.txt"), "<kuid:5:6>");
}

// Configs saved in UTF-16 are read as the text they hold, with their mark or without it.
TEST(KuidLine, AConfigInUtf16IsReadAsItsText) {
    test::TempDir dir;
    // CRLF line ends, a bogey KUID ahead of the kuid line and an upper-case KUID all have to
    // survive the decoding.
    const std::string text = "kind \"scenery\"\r\nbogey <kuid:9:9>\r\nkuid <KUID:12:34>\r\n";
    // Both byte orders are tested, each with and without a byte-order mark.
    for (const TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Utf16LeNoMark,
                                        TextEncoding::Utf16BeNoMark}) {
        const std::string bytes = EncodeText(text, encoding);
        EXPECT_EQ(KuidTextOfConfig(bytes), "<kuid:12:34>") << static_cast<int>(encoding);
        test::WriteBytes(dir / "config.txt", bytes);
        EXPECT_EQ(ReadKuidText(dir / "config.txt"), "<kuid:12:34>") << static_cast<int>(encoding);
    }
    // A NUL inside a line of a one-byte file is a byte of that line: the KUID text still starts at its "<".
    EXPECT_EQ(KuidTextOfConfig(std::string("kuid <kuid\x10\0\x04\0:5:5>\n", 20)), std::string("<kuid\x10\0\x04\0:5:5>", 14));
}

// The KUID index files an asset under the KUID its outline shows, whatever form the config writes
// its lines in.
TEST(KuidLine, TheIndexAndTheOutlineAgree) {
    // The built-in configs cover awkward forms: name=value, a kuid written after a closing brace,
    // a quoted upper-case kuid2, a string spanning lines that hides a kuid, a table with no
    // opening brace, an unclosed mesh-table, and tabs with CRLF.
    std::vector<std::string> configs = {
        "kind x\nkuid-table {\n  0 <kuid:5:5>\n}\nkuid=<kuid:123:456>\n",
        "kind x\nkuid-table {\n  kuid <kuid:5:5>\n}kuid <kuid:1:2>\n",
        "kind x\nbogey <kuid:9:9>\nKUID=\"<KUID2:3:4:5>\"\n",
        "kind x\nstring-table {\n  a \"one\n  kuid <kuid:6:6>\" }\nkuid <kuid:2:2>\n",
        "kind x\nobsolete-table\n  0 <kuid:5:5>\n}\nkuid <kuid:3:3>\n",
        "kind x\nkuid <kuid:7:7>\nmesh-table {\n  kuid <kuid:8:8>\n",
        "kind x\nkuid\t\t<kuid:4:4>\r\n",
    };
    // Corpus configs are added only when the corpus is present, and the file name is matched with
    // SameText.
    if (HaveCorpus())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusFolder()))
            if (entry.is_regular_file() && SameText(entry.path().filename().string(), "config.txt"))
                configs.push_back(test::ReadBytes(entry.path().string()));
    // With a corpus present, at least twelve corpus configs must join the seven built-in ones.
    ASSERT_GE(configs.size(), HaveCorpus() ? 19u : 7u);
    test::ConfigTestBed bed;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        // Each config gets its own asset folder (a0, a1, ...), so no load sees another config's
        // file.
        const std::string folder = bed.Asset("a" + std::to_string(i), configs[i]);
        TOutlineDocument doc(bed.state);
        // LoadConfig returns an empty string on success.
        ASSERT_EQ(doc.LoadConfig(folder), "") << configs[i];
        const TOutlineNode* shown = doc.FindNodeByPath("kuid");
        ASSERT_NE(shown, nullptr) << configs[i];
        EXPECT_NE(KuidTextOfLine(shown->Text()), "") << configs[i];
        // The outline's kuid row is the reference: the text extractor and the file reader must
        // both give the same KUID.
        EXPECT_EQ(KuidTextOfConfig(configs[i]), KuidTextOfLine(shown->Text())) << configs[i];
        EXPECT_EQ(ReadKuidText(folder + "/config.txt"), KuidTextOfLine(shown->Text())) << configs[i];
    }
}

TEST(KuidMap, FindsTheNewestVersionWhoseFolderExists) {
    TKuidMap map;
    map.Add("<kuid2:10:20:2>", "/a/v2");
    map.Add("<KUID2:10:20:5>", "/a/v5");
    map.Add("<kuid:10:20>", "/a/plain");
    // A repeated KUID and folder pair is stored once, so Count is 4 and not 5.
    map.Add("<kuid:10:20>", "/a/plain");  // the same entry once
    map.Add("<kuid2:30:40:127>", "/b/v127");
    EXPECT_EQ(map.Count(), 4u);
    const std::set<std::string> existing = {"/a/v2", "/a/v5", "/a/plain", "/b/v127"};
    auto exists = [&existing](const std::string& f) { return existing.count(f) != 0; };

    struct Case {
        const char* query;
        const char* folder;
    };
    // A plain query tries versions from 127 down and then the plain form. A kuid2 query accepts
    // only its own version or newer, so version 3 finds v5 and version 6 finds nothing. Case is
    // ignored, and text that is not a KUID fails.
    const Case cases[] = {
        {"<kuid:10:20>", "/a/v5"},        // every version from 127 down, then the plain form
        {"<kuid:30:40>", "/b/v127"},      // the newest version there is
        {"<kuid2:10:20:3>", "/a/v5"},     // the newest at or above the version asked
        {"<kuid2:10:20:2>", "/a/v5"},
        {"<kuid2:10:20:6>", ""},
        {"<KUID:10:20>", "/a/v5"},
        {"<kuid:10:21>", ""},
        {"kuid", ""},
    };
    for (const Case& c : cases) {
        std::string folder;
        // The bool result is true exactly when a folder is found, and on failure the out parameter
        // stays empty.
        EXPECT_EQ(FindAssetByKuid(map, c.query, folder, exists), std::string(c.folder) != "") << c.query;
        EXPECT_EQ(folder, c.folder) << c.query;
    }
    // Stale entries are skipped.
    std::set<std::string> onlyPlain = {"/a/plain"};
    std::string folder;
    // With only the plain folder existing, the v5 and v2 entries are skipped as stale and the
    // lookup falls back to the plain form.
    EXPECT_TRUE(FindAssetByKuid(map, "<kuid:10:20>", folder, [&](const std::string& f) { return onlyPlain.count(f) != 0; }));
    EXPECT_EQ(folder, "/a/plain");
}

TEST(KuidMap, TheFirstExistingFolderInSortedOrderWins) {
    TKuidMap map;
    map.Add("<kuid:1:1>", "/z/later");
    map.Add("<kuid:1:1>", "/A/earlier");
    // When both folders exist, "/A/earlier" wins because it comes first in the map's sorted order,
    // even though it was added second.
    EXPECT_EQ(map.Find("<kuid:1:1>", [](const std::string&) { return true; }), "/A/earlier");
    // If the first folder in order is missing, the next existing one is returned.
    EXPECT_EQ(map.Find("<kuid:1:1>", [](const std::string& f) { return f == "/z/later"; }), "/z/later");
    EXPECT_EQ(map.Lines(), (std::vector<std::string>{"<kuid:1:1>=/A/earlier", "<kuid:1:1>=/z/later"}));
}

TEST(KuidMap, TheScanAndTheAutoscanStoreTheSameEntry) {
    test::AssetBed bed;
    const std::string home = bed.dir / "home";
    // The "// comment" after the quoted upper-case KUID must not become part of the stored value.
    test::WriteBytes(home + "/scanned/config.txt", "kuid \"<KUID2:12:34:5>\" // comment\n");
    // The catalogue scans the home folder before "later" exists, so only "scanned" comes from the
    // full scan.
    bed.catalogue.AddDirectory(home);
    test::WriteBytes(home + "/later/config.txt", "kuid \"<KUID2:12:34:5>\" // comment\n");
    THomeFolders homes(bed.state, bed.catalogue);
    // The autoscan returns 1, matching the one folder written after the scan.
    EXPECT_EQ(homes.AutoscanHomeFolder(home), 1);
    // Both entries hold the same lower-cased KUID and differ only by folder, which puts "later"
    // before "scanned".
    EXPECT_EQ(bed.kuids.Lines(), (std::vector<std::string>{"<kuid2:12:34:5>=" + home + "/later",
                                                           "<kuid2:12:34:5>=" + home + "/scanned"}));
}

}  // namespace
}  // namespace kelvarn
