/*
 * Exercises ExpandMacros through a fixture whose TProgramState has a fixed program folder, an
 * environment lookup that reads the test's own map, and an associated-program lookup that only
 * prefixes the file name, so every expected string follows from what the test sets. The cases
 * cover file, folder, identity and simulator macros, the tool-line marker characters, percent
 * signs, text that must not be expanded again, and a self-referencing variable that must still
 * end. The last test runs AssociatedProgram against a small XDG tree written into a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <map>

#include "shell/AssociatedProgram.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

class Macros : public ::testing::Test {
protected:
    // ProgramFolder ends in a separator, yet %app% later comes out as "C:\Kelvarn" without it.
    Macros() {
        state.ProgramFolder = "C:\\Kelvarn\\";
        // Capturing this lets values a test puts in env after construction still be seen; a
        // missing name gives an empty string, which is why unknown variables vanish from the
        // output.
        state.Environment = [this](const std::string& name) {
            const auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        };
        state.AssociatedProgram = [](const std::string& name) { return "viewer-for-" + name; };
    }
    std::string X(std::string_view text) { return ExpandMacros(state, text); }

    TProgramState state;
    std::map<std::string, std::string> env;
};

TEST_F(Macros, CurrentFileMacros) {
    // The trailing separator given here is dropped by %p% but used once between folder and name by
    // %pfe%.
    state.SetAssetPath("C:\\Assets\\Car\\");
    state.SetAssetFileName("b.texture.txt");
    EXPECT_EQ(X("%pfe%"), "C:\\Assets\\Car\\b.texture.txt");
    // Only the last extension goes: "b.texture.txt" gives "b.texture", and %e% keeps its dot.
    EXPECT_EQ(X("%pf%"), "C:\\Assets\\Car\\b.texture");
    EXPECT_EQ(X("%p%|%fe%|%f%|%e%"), "C:\\Assets\\Car|b.texture.txt|b.texture|.txt");
    EXPECT_EQ(X("%assoc%"), "viewer-for-b.texture.txt");
}

// With no asset set, the empty folder and empty name still get the separator between them.
TEST_F(Macros, NoAssetSelectedGivesABareSeparator) { EXPECT_EQ(X("%pfe%"), "\\"); }

TEST_F(Macros, CapitalsExpandLikeLowerCase) {
    // Macro names match in any case, and the inserted folder name is lower case whatever case the
    // macro was written in.
    EXPECT_EQ(X("%BIN%\\tags.xml"), "C:\\Kelvarn\\bin\\tags.xml");
    EXPECT_EQ(X("%Scripts%"), "C:\\Kelvarn\\scripts");
}

TEST_F(Macros, FoldersAndTheirSettings) {
    EXPECT_EQ(X("%app%|%backup%|%support%|%log%"),
              "C:\\Kelvarn|C:\\Kelvarn\\backup|C:\\Kelvarn\\support|C:\\Kelvarn\\log");
    // A backup folder set with macros: the inserted text goes through the later steps.
    state.Settings().WriteString("Paths", "Backup", "%bin%\\old");
    EXPECT_EQ(X("%backup%"), "C:\\Kelvarn\\bin\\old");
}

TEST_F(Macros, IdentityMacros) {
    // %kuidf% drops the angle brackets and turns each colon into a blank; %assetID% comes from
    // CurrentKuid, %userID% from the UserData setting.
    state.SetAssetKuid("<kuid2:1:2:3>");
    state.CurrentKuid = "1";
    state.Settings().WriteString("UserData", "UserID", "604117");
    state.Paths.Build = "3.5";
    EXPECT_EQ(X("%kuid%"), "<kuid2:1:2:3>");
    EXPECT_EQ(X("%kuidf%"), "kuid2 1 2 3");
    EXPECT_EQ(X("%userID%/%assetID%/%build%"), "604117/1/3.5");
}

TEST_F(Macros, SimulatorFolders) {
    // %trs% is the last folder name of Paths.Trainz, found after the trailing separator is
    // ignored.
    state.Paths.Trainz = "D:\\Games\\TS12\\";
    state.Paths.TS12 = "D:\\Games\\TS12";
    state.Paths.TC = "E:\\TC";
    EXPECT_EQ(X("%trs%"), "TS12");  // trailing separators do not hide the folder's name
    EXPECT_EQ(X("%2012%=%TS12%"), "D:\\Games\\TS12=D:\\Games\\TS12");
    EXPECT_EQ(X("%tc%"), "E:\\TC");
}

TEST_F(Macros, ToolLineMarkersBecomeBlanks) {
    // Each of the two two-byte sequences becomes one blank.
    EXPECT_EQ(X("a\xC2\xB7" "b\xC2\xB6" "c"), "a b c");
}

TEST_F(Macros, PercentSignsAndTheEnvironment) {
    env["TEMP"] = "/tmp";
    // A percent sign with no closing one stays as written, while an empty pair "%%" is removed.
    EXPECT_EQ(X("50% done"), "50% done");
    EXPECT_EQ(X("a%%b"), "ab");
    EXPECT_EQ(X("%temp%\\x"), "\\x");  // unknown name (the environment is case-sensitive here)
    EXPECT_EQ(X("%TEMP%\\x"), "/tmp\\x");
    EXPECT_EQ(X("%NOPE%x"), "x");
}

// What a macro puts in is never read as a macro: an asset folder named with "%20" escapes, a file name,
// a setting or an environment value holding percent signs reaches a tool as it is.
TEST_F(Macros, InsertedTextIsNeverReadAgain) {
    // "20v2" is defined so that re-reading the "%20v2%" inside the asset path would show up as
    // "<env>"; every expectation below shows it stays literal.
    env["20v2"] = "<env>";
    env["USER"] = "me";
    env["HOME"] = "/home/%USER%";
    state.SetAssetPath("/assets/JOS%20v2%20track");
    state.SetAssetFileName("a%p%b.tga");
    state.SetAssetKuid("<kuid:1:%20v2%>");
    state.Paths.Trainz = "/games/%build%";
    state.Paths.Build = "3.5";
    EXPECT_EQ(X("%p%"), "/assets/JOS%20v2%20track");
    // %P% works in capitals, and the backslash joining folder and name appears even though this
    // path uses forward slashes.
    EXPECT_EQ(X("\"%pfe%\" -o %P%/out"), "\"/assets/JOS%20v2%20track\\a%p%b.tga\" -o /assets/JOS%20v2%20track/out");
    EXPECT_EQ(X("%fe%|%f%|%e%"), "a%p%b.tga|a%p%b|.tga");
    EXPECT_EQ(X("%kuid%"), "<kuid:1:%20v2%>");
    EXPECT_EQ(X("%trainz%\\bin|%trs%"), "/games/%build%\\bin|%build%");
    EXPECT_EQ(X("%HOME%/x"), "/home/%USER%/x");
    // The text as written still names variables around the inserted text.
    EXPECT_EQ(X("%USER%:%p%:%20v2%"), "me:/assets/JOS%20v2%20track:<env>");
    EXPECT_EQ(X("50% of %p%"), "50% of /assets/JOS%20v2%20track");
}

TEST_F(Macros, SelfReferencingEnvironmentValueEnds) {
    // Only termination is checked: the result may be at most the six characters of "%LOOP%", so it
    // neither grows nor repeats.
    env["LOOP"] = "%LOOP%";
    const std::string out = X("%LOOP%");  // must return, whatever it holds
    EXPECT_LE(out.size(), 6u);
}

TEST_F(Macros, TetDataTakesTheFirstExistingFolderWithOneSeparator) {
    test::TempDir dir;
    // Only tet/b exists, so in the list "tet\a;tet\b,tet" (split on ';' and ',') the first entry
    // is skipped and the second wins over the third; NativePath makes both sides use the same
    // separators.
    ForceDirectories(dir / "TS12/tet/b");
    state.Paths.Trainz = dir / "TS12";
    state.Settings().WriteString("Paths", "TETData", "tet\\a;tet\\b,tet");
    EXPECT_EQ(NativePath(X("%tetdata%")), NativePath(dir / "TS12\\tet\\b"));

    state.Settings().WriteString("Paths", "TETData", "none");
    // A list with no existing folder leaves %tetdata% for the environment pass, which drops it as
    // an unknown name.
    EXPECT_EQ(X("[%tetdata%]"), "[]");  // left for the environment pass, which removes it
}

TEST(AssociatedProgramLookup, FollowsTheMimeDatabaseToTheDesktopEntry) {
    test::TempDir dir;
    // globs2 lines are weight:type:pattern; "Body.TGA" still matches "*.tga", and the Exec line's
    // program is found through PATH.
    test::WriteBytes(dir / "data/mime/globs2", "# comment\n50:image/x-tga:*.tga\n10:text/plain:*.txt\n");
    test::WriteBytes(dir / "config/mimeapps.list", "[Default Applications]\nimage/x-tga=paint.desktop;\n");
    test::WriteBytes(dir / "data/applications/paint.desktop", "[Desktop Entry]\nExec=painter %f\n");
    test::WriteBytes(dir / "bin/painter", "#!/bin/sh\n");
    // The *_DIRS variables point at a missing folder, so only the files written above take part in
    // the lookup.
    const std::map<std::string, std::string> env = {
        {"XDG_DATA_HOME", dir / "data"}, {"XDG_DATA_DIRS", dir / "none"},
        {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CONFIG_DIRS", dir / "none"}, {"PATH", dir / "bin"}};
    const auto lookup = [&](const std::string& n) {
        const auto it = env.find(n);
        return it == env.end() ? std::string() : it->second;
    };
    EXPECT_EQ(AssociatedProgram("Body.TGA", lookup), dir / "bin/painter");
    // text/plain has a glob but no default application, so nothing is returned.
    EXPECT_EQ(AssociatedProgram("notes.txt", lookup), "");  // a type without a default
    EXPECT_EQ(AssociatedProgram("mesh.im", lookup), "");    // an unknown type
}

}  // namespace
}  // namespace kelvarn
