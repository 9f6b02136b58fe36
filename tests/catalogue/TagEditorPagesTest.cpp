/*
 * Tests the tag editor's page planning and value rules. ChoosePage maps a TTagSpec's format,
 * element count and translate flag, plus a language, to a TPagePlan. Free functions complete
 * KUIDs, convert memo line breaks, clean chosen entries, build and save set values, set up number
 * fields and steps, fill combo lists and apply the OK click. Most tests are tables run through one
 * function. File-backed tests build a TempDir, open settings there, write inputs with WriteBytes
 * and read the files back. bOKClick is checked for the name and value it writes into the record,
 * the translation companion and the grid rows it returns.
 */
#include <gtest/gtest.h>

#include "catalogue/TagEditorPages.h"
#include "catalogue/Walnut.h"
#include "media/GridModel.h"
#include "shell/Files.h"
#include "shell/ProgramState.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::TempDir;
using test::WriteBytes;

// Fills only the format, element count and translate flag, which are the fields page planning
// reads.
TTagSpec SpecOf(std::string format, int elements = 1, bool translate = false) {
    TTagSpec spec;
    spec.Format = std::move(format);
    spec.Elements = elements;
    spec.Translate = translate;
    return spec;
}

// Message pages carry the text shown in place of an editor, and every other page an empty message.
// int and float switch on element count: 1 gives Number, 3 or 6 gives NumberList, and 7 gives
// String with a list character class.
TEST(EditorCore, PageTableCoversEveryTypeName) {
    using P = TEditorPage;
    const struct {
        const char* format;
        int elements;
        P page;
        int size;
        TCharType charClass;
        const char* message;
    } cases[] = {
        {"container", 1, P::Message, 600155, ctStandard, "Container name cannot be edited"},
        {"kuid-list", 1, P::List, 640281, ctStandard, ""},
        {"string-list", 1, P::List, 600155, ctStandard, ""},
        {"point-list", 1, P::List, 600155, ctStandard, ""},
        {"queue-list", 1, P::List, 600155, ctStandard, ""},
        {"consist-list", 1, P::List, 600155, ctStandard, ""},
        {"texture-list", 1, P::List, 600155, ctStandard, ""},
        {"sound-list", 1, P::List, 600155, ctStandard, ""},
        {"camera-list", 1, P::List, 600155, ctStandard, ""},
        {"thumbnail-list", 1, P::Message, 600155, ctStandard, "Editor.TagEditor NDF: thumbnail-list"},
        {"identifier", 1, P::Message, 600155, ctStandard, "Editor.TagEditor NDF: identifier"},
        {"user-table", 1, P::UserTable, 600155, ctStandard, ""},
        {"user-tag", 1, P::UserTag, 600155, ctStandard, ""},
        {"memo", 1, P::Memo, 600155, ctStandard, ""},
        {"string", 1, P::String, 600155, ctStandard, ""},
        {"KUID", 1, P::String, 600155, ctKuid, ""},
        {"bool", 1, P::Bool, 600155, ctBool, ""},
        {"file", 1, P::Enum, 600155, ctStandard, ""},
        {"point", 1, P::Enum, 600155, ctStandard, ""},
        {"enum", 1, P::Enum, 600155, ctStandard, ""},
        {"set", 1, P::Set, 600302, ctStandard, ""},
        {"int", 1, P::Number, 600155, ctStandard, ""},
        {"int", 3, P::NumberList, 600155, ctStandard, ""},
        {"int", 7, P::String, 600155, ctIntList, ""},
        {"float", 1, P::Number, 600155, ctStandard, ""},
        {"float", 6, P::NumberList, 600155, ctStandard, ""},
        {"float", 7, P::String, 600155, ctFloatList, ""},
        {"floatlist", 1, P::String, 600155, ctFloatList, ""},
        {"rgb", 1, P::Message, 600155, ctStandard, "Colour tags shouldn't get here"},
        {"rgba", 1, P::Message, 600155, ctStandard, "Colour tags shouldn't get here"},
        {"hls", 1, P::Message, 600155, ctStandard, "Colour tags shouldn't get here"},
        {"invalid", 1, P::Message, 600155, ctStandard, "Editor.TagEditor NDF: invalid"},
        {"gadget", 1, P::Message, 600155, ctStandard, "Editor.TagEditor NDF: gadget"},
    };
    for (const auto& c : cases) {
        // The language is "de" throughout, but translate is false, so translation plays no part in
        // this table.
        const TPagePlan plan = ChoosePage(SpecOf(c.format, c.elements), "de");
        EXPECT_EQ(plan.page, c.page) << c.format << " " << c.elements;
        EXPECT_EQ(plan.size, c.size) << c.format;
        EXPECT_EQ(plan.charClass, c.charClass) << c.format << " " << c.elements;
        EXPECT_EQ(plan.message, c.message) << c.format;
    }
    // The plan carries the element count through even with no language.
    EXPECT_EQ(ChoosePage(SpecOf("int", 3), "").elements, 3);
}

// A translation needs both the flag and a non-empty language. Of these cases, only a memo's size
// changes with it.
TEST(EditorCore, TranslationNeedsTheFlagAndALanguage) {
    const struct {
        const char* format;
        bool translate;
        const char* language;
        int size;
        bool translation;
    } cases[] = {
        {"memo", true, "de", 600270, true},
        {"memo", true, "", 600155, false},  // no language: no translation fields, no companion
        {"memo", false, "de", 600155, false},
        {"string", true, "de", 600155, true},
        {"string", true, "", 600155, false},
    };
    for (const auto& c : cases) {
        const TPagePlan plan = ChoosePage(SpecOf(c.format, 1, c.translate), c.language);
        EXPECT_EQ(plan.size, c.size) << c.format << c.translate << c.language;
        EXPECT_EQ(plan.translation, c.translation) << c.format << c.translate << c.language;
    }
}

// The texts players see are translatable in our own tags.xml, whatever the kind; identifiers are not.
TEST(EditorCore, OurTagsOfferTranslationsOfTheTextsPlayersSee) {
    TProgramState state;
    TWalnut walnut(state);
    const struct {
        const char* kind;
        const char* path;
        bool translation;
    } cases[] = {
        {"scenery", "username", true},     {"traincar", "description", true}, {"drivercommand", "username", true},
        {"scenery", "name", true},         {"scenery", "kuid", false},        {"scenery", "category-class", false},
        {"library", "string-table", false},
    };
    for (const auto& c : cases) {
        // Reloaded for each case because the kind changes the spec set; an empty return means the
        // load worked.
        ASSERT_EQ(walnut.LoadTagSpec(std::string(KELVARN_SOURCE_DIR) + "/resources/bin/tags.xml", c.kind), "");
        bool found = false;
        const TTagSpec spec = walnut.FindSpecNode(std::string("config.txt\\") + c.path, found);
        ASSERT_TRUE(found) << c.path;
        EXPECT_EQ(ChoosePage(spec, "de").translation, c.translation) << c.kind << " " << c.path;
    }
}

// A plain number, trimmed of blanks, becomes a KUID of the user and that number only when user and
// current author match, so " 42 " gains the user's part. Text with other characters, an existing
// KUID, empty text, or a different or empty author pass through unchanged.
TEST(ValueRules, KuidCompletionOnlyForTheUsersOwnAsset) {
    const struct {
        const char* text;
        const char* user;
        const char* current;
        const char* result;
    } cases[] = {
        {"123", "604117", "604117", "<kuid:604117:123>"},
        {" 42 ", "604117", "604117", "<kuid:604117:42>"},
        {"123", "604117", "99999", "123"},  // another author's asset
        {"12a", "604117", "604117", "12a"},
        {"<kuid:1:2>", "604117", "604117", "<kuid:1:2>"},
        {"", "604117", "604117", ""},
        {"123", "", "", "123"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompleteKuid(c.text, c.user, c.current), c.result) << c.text;
}

// Line breaks stay line breaks, whichever way they were typed; a "¶" is a character of the text.
TEST(ValueRules, MemoLineBreaksRoundTrip) {
    EXPECT_EQ(MemoToText("a\nb\n\nc"), "a\nb\n\nc");
    // A CR LF and a lone CR each become one LF. So "\n\r" counts as two breaks and gives the empty
    // line between b and c.
    EXPECT_EQ(TextToMemo("a\r\nb\n\rc"), "a\nb\n\nc");
    // The "¶" passes both conversions unchanged in both directions.
    EXPECT_EQ(TextToMemo(MemoToText("x\xC2\xB6y")), "x\xC2\xB6y");
}

// Enum entries keep text up to the first '=' or blank. Point entries keep the text after the last
// colon, up to a slash. A file without ext drops everything from the first dot of its last part.
// With ext, "body.im" stays whole, while "Foo.LM.TXT" loses ".TXT" and keeps ".lm" in lower case.
TEST(ValueRules, ChosenEntriesAreCleaned) {
    const struct {
        int type;
        const char* entry;
        bool ext;
        const char* value;
    } cases[] = {
        {ttEnum, "a=b c", false, "a"},
        {ttEnum, "x y", false, "x"},
        {ttEnum, "plain", false, "plain"},
        {ttFile, "Foo.LM.TXT", true, "Foo.lm"},
        {ttFile, "Foo.LM.TXT", false, "Foo"},
        {ttFile, "sub\\body.im", false, "sub\\body"},
        {ttFile, "sub\\body.im", true, "sub\\body.im"},
        {ttPoint, "a/b:c/cull", false, "c"},
        {ttPoint, "body.im:a.light/CULL", false, "a.light"},
        {ttPoint, "body.im:a.door", false, "a.door"},
        {ttPoint, "single", false, "single"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanEntry(c.type, c.entry, c.ext), c.value) << c.entry;
}

TEST(ValueRules, SetValues) {
    // Each item begins with the code that goes into the value.
    const std::vector<std::string> items = {"00 Global", "AU Australia", "DE Germany"};
    // Checked codes are joined with ';'. For category-region, a checked "00" replaces all others;
    // for category-era it is kept beside them.
    EXPECT_EQ(SetValueFromChecks(items, {false, true, true}, "category-region"), "AU;DE");
    EXPECT_EQ(SetValueFromChecks(items, {true, true, false}, "category-region"), "00");
    EXPECT_EQ(SetValueFromChecks(items, {true, false, true}, "category-era"), "00;DE");
    // Codes match regardless of case and order, so "de;AU" checks the AU and DE items.
    EXPECT_EQ(ChecksFromSetValue(items, "de;AU"), (std::vector<bool>{false, true, true}));

    // Entries are sorted, deduplicated regardless of case, trimmed, and emptied of blank parts. In
    // "B; a;;b;" the first spelling "B" wins and sorts after "a".
    EXPECT_EQ(NormaliseSetValue("b;a;b"), "a;b");
    EXPECT_EQ(NormaliseSetValue("B; a;;b;"), "a;B");
    EXPECT_EQ(NormaliseSetValue(""), "");
}

// With saving on, the returned value is normalised. Keys in [Eras] become the union of existing
// keys, the value's entries and the list items. An existing key keeps its text, and rereading from
// disk shows the change was written to the file.
TEST(ValueRules, SetSavedToIniAsAUnionAndFlushed) {
    TempDir dir;
    TProgramState state;
    const std::string ini = dir / "kelvarn.ini";
    WriteBytes(ini, "[Eras]\r\n1950s=kept\r\n");
    state.OpenSettings(ini);
    std::string error;
    const std::string value = SaveSetToIni(state, "@Eras", "1960s;1950s;1960s", {"1970s", "1950s"}, true, error);
    EXPECT_EQ(value, "1950s;1960s");
    EXPECT_EQ(error, "");
    TMemIni reread(ini);
    std::vector<std::string> keys;
    reread.ReadSection("Eras", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"1950s", "1960s", "1970s"}));
    EXPECT_EQ(reread.ReadString("Eras", "1950s", ""), "kept");

    // Unchecked "Save to INI file": the value alone.
    EXPECT_EQ(SaveSetToIni(state, "@Other", "b;a", {"c"}, false, error), "a;b");
    EXPECT_FALSE(state.Settings().SectionExists("Other"));
}

// A list read from a file or from tags.xml names no settings section: "Save to INI file" leaves the
// settings file as it was, and the value is still taken.
TEST(ValueRules, SetFromAFileIsNotSavedToIni) {
    TempDir dir;
    TProgramState state;
    const std::string ini = dir / "kelvarn.ini";
    const std::string before = "[Eras]\r\n1950s=kept\r\n";
    WriteBytes(ini, before);
    state.OpenSettings(ini);
    std::string error;
    // These source forms name a file, a tags.xml section or a config path rather than a settings
    // section.
    for (const char* source : {"%tetdata%\\category-era.txt", "$kind", "+mesh-table"}) {
        EXPECT_EQ(SaveSetToIni(state, source, "b;a", {"c"}, true, error), "a;b") << source;
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(test::ReadBytes(ini), before);
    // No key or section built from the file source reached the settings text.
    EXPECT_EQ(state.Settings().GetText().find("tetdata"), std::string::npos);
}

// A '0' or '1' key gives that digit, a blank flips the current value, and any other key keeps it.
TEST(ValueRules, BoolFieldKeys) {
    EXPECT_EQ(BoolFieldKey("1", U'0'), "0");
    EXPECT_EQ(BoolFieldKey("0", U'1'), "1");
    EXPECT_EQ(BoolFieldKey("1", U' '), "0");
    EXPECT_EQ(BoolFieldKey("0", U' '), "1");
    EXPECT_EQ(BoolFieldKey("1", U'x'), "1");
}

// Min 0, max 100 and step 0.5 give a limited field with 2 decimals, and a step label that starts
// with the units.
TEST(ValueRules, NumberSetupAndTexts) {
    TTagSpec f = SpecOf("float");
    f.Min = "0";
    f.Max = "100";
    f.Step = "0.5";
    f.Units = "m";
    TNumberSetup s = NumberSetup(f, "", false);
    EXPECT_TRUE(s.limited);
    EXPECT_EQ(s.decimals, 2);
    EXPECT_EQ(s.stepLabel, "m \xC2\xB1" "0.5");

    // A current value wins over Default, which is used only when the value is empty.
    f.Default = "7";
    EXPECT_EQ(NumberSetup(f, "", false).start, "7");
    EXPECT_EQ(NumberSetup(f, "3", false).start, "3");

    TTagSpec equal = SpecOf("int");
    equal.Min = equal.Max = "5";
    // Equal bounds, like missing ones, leave the field unlimited.
    EXPECT_FALSE(NumberSetup(equal, "1", false).limited);
    EXPECT_FALSE(NumberSetup(SpecOf("int"), "1", false).limited);

    TTagSpec list = SpecOf("float", 3);
    // A list value is split on commas, trimmed and padded with "" up to the element count, giving
    // three fields for "1.5, 2".
    s = NumberSetup(list, "1.5, 2", true);
    EXPECT_EQ(s.decimals, 1);
    EXPECT_EQ(s.elements, (std::vector<std::string>{"1.5", "2", ""}));
    EXPECT_EQ(s.stepLabel, "\xC2\xB1" "1");

    // FormatNumber rounds to the given decimals. -0.001 at 2 decimals prints "0.00" with no minus,
    // and in int mode 2.6 prints 3.
    EXPECT_EQ(FormatNumber(1.2345, false, 2), "1.23");
    EXPECT_EQ(FormatNumber(-0.001, false, 2), "0.00");
    EXPECT_EQ(FormatNumber(2.6, true, 0), "3");
    EXPECT_EQ(NumberListText({"1", "2.26", "-3"}, false, 1), "1.0,2.3,-3.0");
    // In int mode a non-number element passes through as it is.
    EXPECT_EQ(NumberListText({"1", "x", "3"}, true, 0), "1,x,3");
    EXPECT_EQ(NumberListText({"123456.789"}, false, 3), "123456.800");
}

// A left click multiplies the step by 10 and a right click divides it by 10. Results stay between
// 0.001 (1 for ints) and 1000, so 500 left gives 1000 and 0.001 right stays 0.001.
TEST(ValueRules, StepLimits) {
    const struct {
        double step;
        bool left, isInt;
        double result;
    } cases[] = {
        {1, true, true, 10},    {1, false, true, 1},       {500, true, true, 1000},
        {0.01, false, false, 0.001}, {0.001, false, false, 0.001}, {0.1, true, false, 1},
        {1000, true, false, 1000},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(StepAfterClick(c.step, c.left, c.isInt), c.result) << c.step;
    // Steps print without trailing zeros or an exponent.
    EXPECT_EQ(StepText(0.001), "0.001");
    EXPECT_EQ(StepText(1000), "1000");
}

// ShowTagList takes a header row and a column count. GridToCsv drops the header and wholly empty
// rows, and cuts trailing empty cells ("b","x","" becomes "b","x"). It keeps inner empty cells,
// doubled quotes and commas inside quotes.
TEST(ValueRules, GridRowsKeepInnerEmptyCells) {
    GridModel grid;
    ASSERT_EQ(grid.ShowTagList({"\"Tag\",\"Value\",\"C\"", "\"a\",\"\",\"c\"", "\"\",\"\",\"\"", "\"b\",\"x\",\"\"",
                                "\"q\"\"\",\"a,b\""},
                               3),
              "");
    EXPECT_EQ(GridToCsv(grid), (std::vector<std::string>{"\"a\",\"\",\"c\"", "\"b\",\"x\"", "\"q\"\"\",\"a,b\""}));
}

// Puts the program folder and settings file inside one temp dir, so every source Fillcombo reads
// stays under it.
struct FillBed {
    TempDir dir;
    TProgramState state;
    FillBed() {
        state.ProgramFolder = dir.Path() + "/program/";
        state.OpenSettings(dir / "kelvarn.ini");
    }
};

TEST(ValueRules, FillcomboSources) {
    FillBed bed;
    WriteBytes(bed.dir / "program/bin/tags.xml",
               "<tags><KIND><scenery/><bogey/></KIND><LIST><b/><a/></LIST></tags>");
    WriteBytes(bed.dir / "tc/regions.txt", "Zed\r\nAlpha\r\n");
    WriteBytes(bed.dir / "asset/Body.IM", "");
    WriteBytes(bed.dir / "asset/Sub/Mixed/wheel.im", "");
    WriteBytes(bed.dir / "asset/notes.txt", "");
    // The Trainz folder does not exist, so the %trainz% case has to fall back to the TC folder.
    bed.state.Paths.Trainz = bed.dir / "missing";
    bed.state.Paths.TC = bed.dir.Path() + "/tc";
    bed.state.Settings().WriteString("Eras", "1950s", "");
    bed.state.Settings().WriteString("Eras", "1940s", "x");

    TFillSources sources;
    // Prepared answers the "." source and ConfigList answers "+" sources, so the results show
    // which hook each prefix uses.
    sources.Prepared = {"p2", "p1"};
    sources.ConfigList = [](const std::string& rest, std::vector<std::string>& list) { list = {"from " + rest}; };

    // "$" lists a tags.xml section, matched regardless of case and sorted. "%" reads lines of a
    // file, "@" lists a settings section's keys, and "." sorts the prepared points. "?" and ""
    // list files matching the mask, with subfolders and case kept; ext decides whether extensions
    // stay. "?" for an enum gives nothing, and an unknown prefix returns a message.
    const struct {
        const char* source;
        const char* format;
        bool ext;
        std::vector<std::string> list;
        const char* message;
    } cases[] = {
        {"$LIST", "enum", false, {"a", "b"}, ""},
        {"$kind", "enum", false, {"bogey", "scenery"}, ""},
        {"%trainz%\\regions.txt", "enum", false, {"Alpha", "Zed"}, ""},  // falls back to the TC folder
        {"+\\mesh-table", "enum", false, {"from \\mesh-table"}, ""},
        {".", "point", false, {"p1", "p2"}, ""},
        {"?", "file", false, {"Body", "Sub\\Mixed\\wheel"}, ""},
        {"", "file", true, {"Body.IM", "Sub\\Mixed\\wheel.im"}, ""},
        {"?", "enum", false, {}, ""},
        {"@Eras", "enum", false, {"1940s", "1950s"}, ""},
        {"#what", "enum", false, {}, "Editor.Fillcombo: unknown source: #what"},
    };
    for (const auto& c : cases) {
        TTagSpec spec = SpecOf(c.format);
        spec.Source = c.source;
        spec.Mask = "*.im";
        spec.Ext = c.ext;
        // Starts with "stale" to show Fillcombo replaces the list rather than appending, even when
        // it fails.
        std::vector<std::string> list = {"stale"};
        EXPECT_EQ(Fillcombo(bed.state, spec, bed.dir / "asset", sources, list), c.message) << c.source;
        EXPECT_EQ(list, c.list) << c.source;
    }
}

// Lets each table row set only the page fields its type reads, leaving the rest default.
template <typename Set>
TPageFields Fields(Set set) {
    TPageFields f;
    set(f);
    return f;
}

// The user and current author are both "5", so the kuid case completes "77" to "<kuid:5:77>". Set
// and number fields are taken only when their changed flag is set; otherwise the original value
// stays. A container keeps its name, an identifier keeps its value, and user tags and tables take
// the name from TagValue.
TEST(ValueRules, OkStoresNameAndValueByType) {
    const struct {
        const char* format;
        const char* original;
        TPageFields fields;
        const char* name;
        const char* value;
    } cases[] = {
        {"string", "old", Fields([](TPageFields& f) { f.IDCombo = "n"; f.TagValue = "n"; f.StringValue = "new"; }), "n", "new"},
        {"kuid", "", Fields([](TPageFields& f) { f.IDCombo = "k"; f.StringValue = "77"; }), "k", "<kuid:5:77>"},
        {"bool", "0", Fields([](TPageFields& f) { f.IDCombo = "b"; f.StringValue = "1"; }), "b", "1"},
        {"floatlist", "", Fields([](TPageFields& f) { f.IDCombo = "f"; f.StringValue = "1,2"; }), "f", "1,2"},
        {"enum", "a", Fields([](TPageFields& f) { f.IDCombo = "e"; f.EnumCombo = "b"; }), "e", "b"},
        {"set", "", Fields([](TPageFields& f) { f.IDCombo = "s"; f.SetValue = "b;a;b"; f.SetChanged = true; }), "s", "a;b"},
        {"set", "2000s;1950s", Fields([](TPageFields& f) { f.IDCombo = "s"; f.SetValue = "2000s;1950s"; }), "s", "2000s;1950s"},  // untouched
        {"memo", "", Fields([](TPageFields& f) { f.IDCombo = "m"; f.BigStringValue = "a\r\nb"; }), "m", "a\nb"},
        {"int", "500", Fields([](TPageFields& f) { f.IDCombo = "i"; f.NumberValue = "100"; }), "i", "500"},        // untouched: as it was
        {"float", "1.2345", Fields([](TPageFields& f) { f.IDCombo = "f"; f.NumberValue = "1.23"; }), "f", "1.2345"},
        {"float", "abc", Fields([](TPageFields& f) { f.IDCombo = "f"; f.NumberValue = "0.00"; }), "f", "abc"},
        {"float", "1.2345", Fields([](TPageFields& f) { f.IDCombo = "f"; f.NumberValue = "2.5"; f.NumberChanged = true; }), "f", "2.5"},
        {"user-tag", "v", Fields([](TPageFields& f) { f.IDCombo = "old"; f.TagValue = "renamed"; f.BigStringValue = "x\ny"; }), "renamed", "x\ny"},
        {"user-table", "", Fields([](TPageFields& f) { f.IDCombo = "old"; f.TagValue = "table2"; }), "table2", ""},
        {"container", "", Fields([](TPageFields& f) { f.IDCombo = "box"; f.TagValue = "other"; }), "box", ""},
        {"identifier", "keep", Fields([](TPageFields& f) { f.IDCombo = "id"; }), "id", "keep"},
        {"string-list", "", Fields([](TPageFields& f) { f.IDCombo = "l"; }), "l", ""},
    };
    for (const auto& c : cases) {
        TTagSpec record = SpecOf(c.format);
        record.Value = c.original;
        // Starts non-empty so the check shows list types clear csv when the grid is not modified.
        std::vector<std::string> csv = {"left over"};
        bOKClick(record, c.fields, "", "5", "5", csv);
        EXPECT_EQ(record.Name, c.name) << c.format;
        EXPECT_EQ(record.Value, c.value) << c.format;
        if (IsListType(TagTypeOf(record))) {
            EXPECT_TRUE(csv.empty()) << "an unchanged grid gives no rows";
        }
    }

    // A number list is taken from NListValue only once NListChanged is set.
    TTagSpec list = SpecOf("int", 3);
    list.Value = "1,2,3";
    std::vector<std::string> csv;
    bOKClick(list, Fields([](TPageFields& f) { f.NListValue = "1,2,4"; }), "", "", "", csv);
    EXPECT_EQ(list.Value, "1,2,3");
    bOKClick(list, Fields([](TPageFields& f) { f.NListValue = "1,2,4"; f.NListChanged = true; }), "", "", "", csv);
    EXPECT_EQ(list.Value, "1,2,4");
}

// With a language and the translate flag, the companion is named after the tag plus "-de" and
// takes BigTranslateValue.
TEST(ValueRules, OkTranslationAndGridRows) {
    TTagSpec record = SpecOf("string", 1, true);
    std::vector<std::string> csv;
    bOKClick(record, Fields([](TPageFields& f) { f.IDCombo = "description"; f.TagValue = "description"; f.StringValue = "Hi"; f.BigTranslateValue = "Hallo\nWelt"; }),
             "de", "", "", csv);
    EXPECT_EQ(record.CompanionName, "description-de");
    EXPECT_EQ(record.CompanionValue, "Hallo\nWelt");

    bOKClick(record, Fields([](TPageFields& f) { f.TagValue = "description"; f.StringValue = "Hi"; f.TranslateValue = "Hallo"; }), "", "", "", csv);
    // The same record without a language gets its companion cleared.
    EXPECT_EQ(record.CompanionName, "");  // without a language there is no companion

    GridModel grid;
    ASSERT_EQ(grid.ShowTagList({"\"Tag\",\"Kuid\"", "\"0\",\"<kuid:1:2>\""}, 2), "");
    grid.SetCell(3, 1, "<kuid:1:3>");
    TTagSpec kl = SpecOf("kuid-list");
    // With GridModified set, csv holds the data rows without the header, including the edited
    // KUID.
    bOKClick(kl, Fields([&grid](TPageFields& f) { f.IDCombo = "kuid-table"; f.GridModified = true; f.Grid = &grid; }), "", "", "", csv);
    EXPECT_EQ(csv, (std::vector<std::string>{"\"0\",\"<kuid:1:3>\""}));
}

}  // namespace
}  // namespace kelvarn
