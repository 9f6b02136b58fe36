// The asset checks as the program wires them: rows 1704, 1705, 1706 and 1713 on the selected asset,
// each logging its block, with canned answers to the duplicate question.
#include "app/ProgramTestBed.h"
#include "catalogue/ui/AssetFrames.h"
#include "ImageBuilders.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ReportLog.h"
#include "shell/ui/Alert.h"
#include "shell/ui/MainWindow.h"
#include "support/MeshFileBuilder.h"

namespace kelvarn {
namespace {

// Tells whether part occurs anywhere in text; an empty part always counts as found, because find
// of an empty string returns 0.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Builds one asset folder named "checks", starts the program on it and selects it; the Answer is
// handed to the test bed, which gives it to the duplicate-mesh question.
struct CheckRowsBed {
    test::ProgramTestBed bed;
    explicit CheckRowsBed(Answer answer) : bed(answer) {
        const std::string asset = bed.AssetRoot() + "/checks/";
        // The same mesh bytes go into x.im and x.pm, so the .pm file has an identical twin that
        // row 1704 reports as a duplicate.
        const std::string mesh = test::MeshFileBuilder().Info(102).Bytes();
        // The config names only x.im and thumb.jpg, so broken.im, lone.texture and x.pm are the
        // three files that row 1706 lists as unreferenced.
        test::WriteBytes(asset + "config.txt", "kind \"scenery\"\r\nmesh-table\r\n{\r\n  default\r\n  {\r\n"
                                               "    mesh \"x.im\"\r\n  }\r\n}\r\nthumbnail \"thumb.jpg\"\r\n");
        test::WriteBytes(asset + "x.im", mesh);
        test::WriteBytes(asset + "x.pm", mesh);
        test::WriteBytes(asset + "broken.im", "JIRF\x10");
        // The thumbnail is one row taller than 240 x 180, so row 1705 reports its size.
        test::WriteBytes(asset + "thumb.jpg", test::MakeJpeg(240, 181));
        // lone.texture has no other file of its name beside it, which row 1713 reports as a binary
        // texture only.
        test::WriteBytes(asset + "lone.texture", "FT2E");
        bed.Start("DailyLog=1\r\n");
        auto& catalogue = bed.windows->Assets().Catalogue();
        // Every catalogue entry whose folder contains "checks" is selected in turn, so with
        // several matches the last one stays selected.
        for (int i = 0; i < catalogue.Count(); ++i)
            if (ContainsText(catalogue.Entry(i).folder, "checks")) catalogue.SelectAsset(i);
        // Lets the queued work of the selection finish before any row runs against the selected
        // asset.
        QApplication::processEvents();
    }
    // Dispatches the row number as a Diagnostics command, then returns the whole log file; the
    // read's result is ignored, so a failed read gives text that the Holds checks then reject.
    std::string Run(int row) {
        bed.Main().Dispatcher().ReceiveCommand(row, "Diagnostics");
        std::string log;
        ReadFileBytes(LogFileName(bed.state), log);
        return log;
    }
    std::string Asset(const std::string& name) const { return bed.AssetRoot() + "/checks/" + name; }
};

// The rows run in the order 1706, 1704, 1713, 1705 on one bed, so each check looks for text that
// only its own block writes.
TEST(CheckRows, EachRowLogsItsBlockForTheSelectedAsset) {
    CheckRowsBed rows(Answer::No);
    ASSERT_TRUE(Holds(rows.bed.state.AssetPath(), "checks"));

    const std::string files = rows.Run(1706);
    EXPECT_TRUE(Holds(files, "Verify Files (Build ")) << files;
    // The leading tab matches the section heading only, not other lines that mention missing
    // files.
    EXPECT_FALSE(Holds(files, "\tMissing Files"));  // the mesh and the thumbnail are there
    EXPECT_TRUE(Holds(files, "*This asset contains compressed texture files")) << files;
    // The expected listing has the count in brackets and the files in alphabetical order, one per
    // double-tabbed line.
    EXPECT_TRUE(Holds(files, "\tUnreferenced Files (3)\r\n\t\tbroken.im\r\n\t\tlone.texture\r\n\t\tx.pm\r\n")) << files;

    const std::string meshes = rows.Run(1704);
    EXPECT_TRUE(Holds(meshes, "Verify Meshes")) << meshes;
    EXPECT_TRUE(Holds(meshes, "Duplicate PM meshes found\r\n\tx.pm\r\n")) << meshes;
    EXPECT_TRUE(Holds(meshes, "\tInvalid Mesh: broken.im: Mesh file is corrupt\r\n")) << meshes;
    // Answer::No leaves x.pm in place, and the recorded messages show that the duplicate question
    // was asked exactly once.
    EXPECT_TRUE(FileExists(rows.Asset("x.pm"))) << "answered No";
    EXPECT_EQ(rows.bed.messages.texts, std::vector<std::string>{"Delete duplicate '.pm' meshes?"});

    const std::string textures = rows.Run(1713);
    EXPECT_TRUE(Holds(textures, "Verify Textures")) << textures;
    EXPECT_TRUE(Holds(textures, "\t[lone.texture]\r\n\t\tFile exists as binary texture only\r\n")) << textures;

    const std::string images = rows.Run(1705);
    EXPECT_TRUE(Holds(images, "Verify Images")) << images;
    EXPECT_TRUE(Holds(images, "\tthumb.jpg: Image Size (240 x 181)\r\n")) << images;
}

// Showing a corrupt mesh puts the reason in the file list's alert and does not switch the active
// viewer to the mesh frame.
TEST(CheckRows, ShowingACorruptMeshAlertsInTheFileList) {
    CheckRowsBed rows(Answer::No);
    TMain& main = rows.bed.Main();
    main.Bus().SendCommand(ccShowFile, rows.Asset("broken.im"));
    EXPECT_EQ(main.Frame(TFrameId::FileList)->Alert()->Text(), ShownPath(rows.Asset("broken.im")) + ": Mesh file is corrupt");
    EXPECT_NE(main.ActiveViewer(), TFrameId::Mesh);
    // A file that is no mesh at all is named too, with one kind of separator as the file list names it.
    test::WriteBytes(rows.Asset("sounds/horn.im"), "RIFF\x10\0\0\0WAVEfmt ");
    // The file is shown through a backslash path although it was written with a slash, and the
    // alert must name it as ShownPath names the slash form.
    main.Bus().SendCommand(ccShowFile, rows.Asset("sounds\\horn.im"));
    EXPECT_EQ(main.Frame(TFrameId::FileList)->Alert()->Text(), ShownPath(rows.Asset("sounds/horn.im")) + ": Not a valid mesh file");
}

// With Answer::Yes the duplicate is deleted; its backup is found by scanning the program folder
// for a file ending in x.pm.
TEST(CheckRows, YesDeletesTheDuplicateAfterItsBackup) {
    CheckRowsBed rows(Answer::Yes);
    const std::string original = test::ReadBytes(rows.Asset("x.pm"));
    const std::string meshes = rows.Run(1704);
    EXPECT_TRUE(Holds(meshes, "Duplicate PM meshes deleted from asset\r\n\tx.pm\r\n")) << meshes;
    EXPECT_FALSE(FileExists(rows.Asset("x.pm")));
    bool backedUp = false;
    // backedUp is overwritten for each matching file, so the last match the walk meets decides the
    // result.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rows.bed.dir / "program"))
        if (entry.is_regular_file() && EndsWithText(entry.path().string(), "x.pm"))
            backedUp = test::ReadBytes(entry.path().string()) == original;
    EXPECT_TRUE(backedUp);
}

}  // namespace
}  // namespace kelvarn
