// Every door of the program that names a file in an asset folder, as the program wires it: none makes a
// name that differs only in case from a file already there (C.TGA beside c.tga), which Windows, and the
// rest of the program, take for one file.
#include <functional>

#include "app/ProgramTestBed.h"
#include "catalogue/FileList.h"
#include "catalogue/ui/AssetFrames.h"
#include "catalogue/ui/OutlineView.h"
#include "media/ui/GridView.h"
#include "media/ui/TextView.h"
#include "shell/CommandBus.h"
#include "shell/Text.h"
#include "shell/ui/Alert.h"
#include "shell/ui/MainWindow.h"

namespace kelvarn {
namespace {

// The names of a folder (and its sub-folders) that another name there equals ignoring case.
std::vector<std::string> CaseTwins(const std::string& folder) {
    std::vector<std::string> twins;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) continue;
        std::vector<std::string> names;
        for (const auto& inside : std::filesystem::directory_iterator(entry.path())) names.push_back(inside.path().filename().string());
        for (std::size_t i = 0; i < names.size(); ++i)
            for (std::size_t j = i + 1; j < names.size(); ++j)
                if (SameText(names[i], names[j])) twins.push_back(names[i] + " and " + names[j]);
    }
    std::vector<std::string> top;
    for (const auto& inside : std::filesystem::directory_iterator(folder)) top.push_back(inside.path().filename().string());
    for (std::size_t i = 0; i < top.size(); ++i)
        for (std::size_t j = i + 1; j < top.size(); ++j)
            if (SameText(top[i], top[j])) twins.push_back(top[i] + " and " + top[j]);
    return twins;
}

TEST(NewNames, NoDoorMakesANameThatDiffersOnlyInCase) {
    test::ProgramTestBed bed;
    const std::string asset = bed.AssetRoot() + "/horn";
    test::WriteBytes(asset + "/config.txt", "kind \"scenery\"\r\nkuid <kuid:1:1>\r\nusername \"Horn\"\r\n");
    test::WriteBytes(asset + "/c.tga", "the asset's own");
    test::WriteBytes(asset + "/notes.txt", "notes");
    test::WriteBytes(bed.dir / "outside/C.TGA", "from elsewhere");
    bed.Start();
    TMain& main = bed.Main();
    TFileList& files = bed.windows->Assets().Files();
    ASSERT_FALSE(bed.state.AssetPath().empty()) << "no asset selected";
    auto* text = dynamic_cast<TTextView*>(main.Frame(TFrameId::Text));
    auto* grid = dynamic_cast<TGridView*>(main.Frame(TFrameId::Table));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(grid, nullptr);

    struct Door {
        const char* name;
        std::function<void()> act;
        bool refused;  // a refusal is said; a copy takes a free name instead
        std::function<std::string()> said = {};  // where the refusal is said: a message box unless given
    };
    test::FakeDialogs dialogs;
    const Door doors[] = {
        {"file list: Rename",
         [&] {
             files.SetCurrentFile(files.IndexOf("notes.txt"));
             dialogs.answers = {std::string("C.TGA")};
             files.RenameFile(dialogs);
         },
         true},
        {"file list: Paste",
         [&] {
             bed.clipboard.files = {bed.dir / "outside/C.TGA"};
             files.PasteFiles(asset);
         },
         false},
        {"file list: drop", [&] { files.DropFiles({bed.dir / "outside/C.TGA"}); }, false},
        {"text view: Save As",
         [&] {
             main.ShowFile(asset + "/notes.txt");
             text->ChooseSaveFile = [&](const std::string&) { return asset + "/NOTES.TXT"; };
             main.Dispatcher().ReceiveCommand(1011, "Save Text As");
         },
         true},
        {"table: Save Table As",
         [&] {
             main.Bus().SendCommand(ccShowTable, "name,value\r\na,1");
             grid->ChooseSaveFile = [&](const std::string&) { return asset + "/C.tga"; };
             main.Dispatcher().ReceiveCommand(1012, "Save Table As");
         },
         true,
         [&] { return grid->Alert()->Text(); }},
        {"outline: Save As",
         [&] {
             bed.windows->Outline().AskSaveFileName = [&](const std::string&) { return asset + "/Config.txt"; };
             bed.windows->Outline().ExecuteCommand(ocSaveConfig);
         },
         true},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        bed.messages.texts.clear();
        door.act();
        EXPECT_EQ(CaseTwins(asset), std::vector<std::string>{});
        EXPECT_EQ(test::ReadBytes(asset + "/c.tga"), "the asset's own");
        EXPECT_EQ(test::ReadBytes(asset + "/notes.txt"), "notes");
        if (door.refused) {
            const std::string said = door.said ? door.said() : bed.messages.texts.empty() ? "" : bed.messages.texts.back();
            EXPECT_NE(said.find("differ only in case"), std::string::npos) << said;
        }
    }
    // The copies took free names instead.
    EXPECT_EQ(test::ReadBytes(asset + "/C (2).TGA"), "from elsewhere");
    EXPECT_EQ(test::ReadBytes(asset + "/C (3).TGA"), "from elsewhere");

    // A file may still take another case of its own name.
    files.SetCurrentFile(files.IndexOf("notes.txt"));
    dialogs.answers = {std::string("Notes.txt")};
    files.RenameFile(dialogs);
    EXPECT_EQ(test::ReadBytes(asset + "/Notes.txt"), "notes");
    EXPECT_EQ(CaseTwins(asset), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvarn
