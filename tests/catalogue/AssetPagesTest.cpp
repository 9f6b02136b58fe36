// New Asset, Clone and the clone's identity on the outline, and the checks of their pages, in
// temporary folders with canned page answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/AssetPages.h"
#include "catalogue/KuidMap.h"
#include "catalogue/OutlineDocument.h"
#include "shell/CloneNumber.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Text.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

namespace fs = std::filesystem;

// Stands in for both dialogs. Each call appends its size and caption to `shown` and copies the
// fields as the document proposed them. It then lets the test's hook change `fields` as a user
// would, and answers `ok` for either dialog.
class FakePages final : public IAssetPages {
public:
    // One record per dialog opened, in call order. Tests count these records to tell whether a
    // refusal came before any dialog.
    struct Shown {
        int size = 0;
        std::string caption;
    };
    std::vector<Shown> shown;
    // Copied before `editNew` runs, so it keeps the document's proposal, while the caller reads
    // the edited values back through `fields`.
    TNewAssetFields newFields;
    TCloneFields cloneFields;
    // When empty, the fields go back unchanged, which accepts every proposal. The hook runs while
    // the dialog is still open, so it can also change the settings file meanwhile.
    std::function<void(TNewAssetFields&)> editNew;
    std::function<void(TCloneFields&)> editClone;
    // Answer of both dialogs. Set to false to cancel once the proposal has been recorded, so that
    // nothing is made.
    bool ok = true;

    bool NewAssetDialog(int size, const std::string& caption, TNewAssetFields& fields) override {
        shown.push_back({size, caption});
        newFields = fields;
        if (editNew) editNew(fields);
        return ok;
    }
    bool CloneAssetDialog(int size, const std::string& caption, TCloneFields& fields) override {
        shown.push_back({size, caption});
        cloneFields = fields;
        if (editClone) editClone(fields);
        return ok;
    }
};

// Source config with CR LF line ends and a quoted description that spans two lines. Its kuid
// <kuid:1:2>, username and description are what the clone proposals are derived from.
constexpr const char* kBridgeConfig =
    "kuid                                      <kuid:1:2>\r\n"
    "username                                  \"Iron bridge\"\r\n"
    "description                               \"A bridge\r\nover water\"\r\n"
    "kind                                      \"scenery\"\r\n";

// Each test gets a temporary program folder whose settings hold UserID=77 and NextCloneID=8000. It
// also gets a source asset "bridge" with a config and a mesh file, loaded into `doc` as the
// current asset. `parent` is the folder that holds the source, where new assets and clones are
// proposed.
class NewAndClone : public ::testing::Test {
protected:
    NewAndClone() {
        // The program folder ends with a separator, and the settings file is made inside it.
        state.ProgramFolder = dir.Path() + "/program/";
        state.Messages = &messages;
        state.CommandTarget = &bus;
        state.Paths.Build = "3.5";
        ini = dir / "program/kelvarn.ini";
        // These two values are what make the clone proposal <kuid:77:8000> and what the New Asset
        // check reads as the user number.
        test::WriteBytes(ini, "[UserData]\r\nUserID=77\r\n[Options]\r\nNextCloneID=8000\r\n");
        state.OpenSettings(ini);
        source = NativePath(dir / "assets/bridge");
        test::WriteBytes(source + "/config.txt", kBridgeConfig);
        test::WriteBytes(source + "/mesh/bridge.im", "mesh");
        // The state's asset path and the loaded outline both name the source. NoAssetNoClone
        // clears both to show that Clone then opens nothing.
        state.SetAssetPath(source);
        EXPECT_EQ(doc.LoadConfig(source), "");
        // Ends with a separator, so targets are built as `parent` + name.
        parent = NativePath(dir / "assets/");
    }

    // Replaces the whole settings file and reopens it, so each case starts from exactly the given
    // text, with no key left over from the constructor.
    void Settings(const std::string& text) {
        test::WriteBytes(ini, text);
        state.OpenSettings(ini);
    }
    // Keeps only the commands recorded with one code, in the order sent. An empty result means
    // that command never went out.
    std::vector<std::pair<int, std::string>> Sent(int code) const {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& s : bus.sent)
            if (s.first == code) out.push_back(s);
        return out;
    }
    // Lists direct children only, sorted so that comparisons do not depend on directory order.
    // Tests use it to prove that no folder was left behind.
    std::vector<std::string> Entries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The asset list's part: the copy is listed and selected, which loads it, then 242 comes.
    void ListAndFinish(const std::string& folder) {
        // The path is set and the copy loaded before `FinishClone`, because finishing while
        // another folder is shown is refused with "Clone not finished". A failed ASSERT here
        // returns from this helper only.
        state.SetAssetPath(folder);
        ASSERT_EQ(doc.LoadConfig(folder), "");
        doc.FinishClone(folder, kuids);
    }

    test::TempDir dir;
    TProgramState state;
    test::RecordingMessageSink messages;
    test::RecordingCommandBus bus;
    // `state` is declared above, so it is constructed before `doc` takes it by reference.
    TOutlineDocument doc{state};
    TKuidMap kuids;
    FakePages pages;
    std::string ini, source, parent;
};

// Each row rewrites the settings and tries New Asset then Clone with both dialogs cancelled. A
// refusal shows as its message and as no dialog record, and any dialog reached makes nothing. New
// needs an integer UserID. Clone also refuses a NextCloneID that is present but not an integer, so
// row "12x" refuses only Clone and opens one dialog. A missing NextCloneID is no refusal.
TEST_F(NewAndClone, MissingOrNonIntegerIdsStopBeforeAnyDialog) {
    const std::string newMessage = "Options/UserData/TRS User ID\rmust be set before new assets can be created";
    const std::string cloneMessage = "Options/NextCloneID and Options/UserData/TRS User ID\rmust be set before assets can be cloned";
    struct Case {
        const char* ini;
        bool newRefused;
        bool cloneRefused;
    } cases[] = {
        {"[Options]\r\nNextCloneID=8000\r\n", true, true},
        {"[UserData]\r\nUserID=abc\r\n[Options]\r\nNextCloneID=8000\r\n", true, true},
        {"[UserData]\r\nUserID=77\r\n", false, false},  // no number stored: the 8000 the dialog shows
        {"[UserData]\r\nUserID=77\r\n[Options]\r\nNextCloneID=12x\r\n", false, true},
        {"[UserData]\r\nUserID=ERROR\r\n[Options]\r\nNextCloneID=ERROR\r\n", true, true},
    };
    for (const Case& c : cases) {
        Settings(c.ini);
        messages.messages.clear();
        pages.shown.clear();
        // Cancelling keeps the rows independent: no row leaves a folder or a changed counter for
        // the next.
        pages.ok = false;
        doc.NewAsset(pages);
        doc.CloneAsset(pages);
        std::vector<std::string> expected;
        if (c.newRefused) expected.push_back(newMessage);
        if (c.cloneRefused) expected.push_back(cloneMessage);
        EXPECT_EQ(messages.messages, expected) << c.ini;
        // Opened dialogs are two minus the refusals; for example, the "12x" row expects 0 + 1 = 1.
        EXPECT_EQ(pages.shown.size(), (c.newRefused ? 0u : 1u) + (c.cloneRefused ? 0u : 1u)) << c.ini;
    }
    // After all rows `parent` still holds only the source, and no add command was ever sent.
    EXPECT_EQ(Entries(parent), (std::vector<std::string>{"bridge"}));
    EXPECT_TRUE(Sent(ccAddNewAsset).empty());
}

// The dialog proposes the kinds from the state, `parent` as location and an empty folder name. The
// hook fills in a two-level folder name, which the document creates under `parent`. It writes a
// config there and sends ccAddNewAsset with that folder.
TEST_F(NewAndClone, NewAssetMakesAConfigThatLoads) {
    state.AssetKinds = {"bridge", "scenery"};
    pages.editNew = [](TNewAssetFields& f) {
        f.kuid = "<kuid:77:5>";
        f.kind = "scenery";
        f.folderName = "new/one";
    };
    doc.NewAsset(pages);
    ASSERT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pages.shown[0].size, 800170);
    EXPECT_EQ(pages.shown[0].caption, "New Asset ");
    // The kind list offered is the state's list as it stands when the dialog opens.
    EXPECT_EQ(pages.newFields.kinds, state.AssetKinds);
    EXPECT_EQ(pages.newFields.location, parent);
    EXPECT_EQ(pages.newFields.folderName, "");
    const std::string folder = parent + "new/one";
    EXPECT_EQ(Sent(ccAddNewAsset), (std::vector<std::pair<int, std::string>>{{ccAddNewAsset, folder}}));
    // The new folder holds nothing but the config.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"config.txt"}));
    // A fresh document reads the file back from disk, so this checks what was written rather than
    // what `doc` holds.
    TOutlineDocument reloaded(state);
    ASSERT_EQ(reloaded.LoadConfig(folder), "");
    EXPECT_EQ(reloaded.GetValueByPath("config.txt\\kuid"), "<kuid:77:5>");
    EXPECT_EQ(reloaded.GetValueByPath("config.txt\\kind"), "scenery");
    // The kind is written quoted and ends with CR LF, the same line style as the source config.
    EXPECT_TRUE(ContainsStr(test::ReadBytes(folder + "/config.txt"), "\"scenery\"\r\n"));
    // Two lines: the kuid and the kind, nothing else.
    EXPECT_EQ(reloaded.LineCount(), 2u);

    // The same again: the folder exists by now, so nothing is replaced.
    const std::string before = test::ReadBytes(folder + "/config.txt");
    pages.editNew = [](TNewAssetFields& f) {
        f.kuid = "<kuid:77:6>";
        f.kind = "bridge";
        f.folderName = "new/one";
    };
    // The folder exists by now, so this second attempt is refused after OK. The file keeps its
    // first bytes, and the one ccAddNewAsset sent earlier stays the only one.
    doc.NewAsset(pages);
    EXPECT_EQ(messages.messages.back(), "Folder name already exists or is invalid");
    EXPECT_EQ(test::ReadBytes(folder + "/config.txt"), before);
    EXPECT_EQ(Sent(ccAddNewAsset).size(), 1u);
}

// Every proposal is accepted. The kuid joins UserID 77 with NextCloneID 8000. Username and
// description get a "CLONE OF" prefix, and the description's prefix carries the source kuid as
// "KUID:1:2". The folder is "CLONE OF bridge" beside the source.
TEST_F(NewAndClone, CloneProposesItsFieldsAndFinishesWithTheNewIdentity) {
    const std::string sourceBytes = test::ReadBytes(source + "/config.txt");
    doc.CloneAsset(pages);
    ASSERT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pages.shown[0].size, 800275);
    EXPECT_EQ(pages.shown[0].caption, "Clone: " + source);
    const TCloneFields& f = pages.cloneFields;
    EXPECT_EQ(f.kuid, "<kuid:77:8000>");
    EXPECT_EQ(f.username, "CLONE OF: Iron bridge");
    // The description's line break is a line break of the field.
    EXPECT_EQ(f.description, "CLONE OF KUID:1:2: A bridge\nover water");
    EXPECT_EQ(f.location, parent);
    EXPECT_EQ(f.name, "CLONE OF bridge");

    const std::string clone = parent + "CLONE OF bridge";
    // ccAddClonedAsset goes out with the new folder as soon as the copy exists, before
    // `FinishClone`.
    EXPECT_EQ(Sent(ccAddClonedAsset), (std::vector<std::pair<int, std::string>>{{ccAddClonedAsset, clone}}));
    // The copy holds the source's files. Its config keeps the source identity until the clone is
    // finished.
    EXPECT_EQ(Entries(clone), (std::vector<std::string>{"config.txt", "mesh"}));
    ListAndFinish(clone);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();

    TOutlineDocument saved(state);
    ASSERT_EQ(saved.LoadConfig(clone), "");
    EXPECT_EQ(saved.GetValueByPath("config.txt\\kuid"), "<kuid:77:8000>");
    EXPECT_EQ(saved.GetValueByPath("config.txt\\username"), "CLONE OF: Iron bridge");
    // The source config had no such tag. The value "3.5" is `state.Paths.Build`, set in the
    // constructor.
    EXPECT_EQ(saved.GetValueByPath("config.txt\\trainz-build"), "3.5");
    // In the outline the stored line break reads as the bytes C2 B6, while the file written next
    // keeps CR LF inside the quoted value.
    EXPECT_EQ(saved.GetValueByPath("config.txt\\description"), "CLONE OF KUID:1:2: A bridge\xC2\xB6over water");
    EXPECT_TRUE(ContainsStr(test::ReadBytes(clone + "/config.txt"), "A bridge\r\nover water\""));
    // Finishing saved the clone, so `doc` reports no unsaved change.
    EXPECT_FALSE(doc.Modified());
    // The counter moves one past the number used: 8000 becomes 8001.
    EXPECT_TRUE(ContainsStr(test::ReadBytes(ini), "NextCloneID=8001"));
    std::string found;
    // The KUID map now points the new kuid at the clone's folder.
    EXPECT_TRUE(FindAssetByKuid(kuids, "<kuid:77:8000>", found));
    EXPECT_EQ(NativePath(found), clone);
    EXPECT_EQ(state.AssetKuid(), "<kuid:77:8000>");
    // CurrentKuid holds "77", the UserID from the settings.
    EXPECT_EQ(state.CurrentKuid, "77");
    // The source config is unchanged byte for byte.
    EXPECT_EQ(test::ReadBytes(source + "/config.txt"), sourceBytes);
    // No clone is waiting any more, which is why the second finish below is refused.
    EXPECT_TRUE(doc.PendingClone().empty());

    // A second 242 for the same folder finds no clone waiting: nothing is written again.
    const std::string cloneBytes = test::ReadBytes(clone + "/config.txt");
    doc.FinishClone(clone, kuids);
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"Clone not finished: " + clone}));
    // The refused finish leaves the clone's config as the first finish wrote it.
    EXPECT_EQ(test::ReadBytes(clone + "/config.txt"), cloneBytes);
}

// With a typed kuid other than the proposal, the typed one is saved and NextCloneID stays at 8000,
// because the proposed number was not used. An emptied description falls back to the source's text
// without any "CLONE OF" prefix.
TEST_F(NewAndClone, ATypedNumberKeepsNextCloneIdAndAnEmptyDescriptionKeepsTheOld) {
    pages.editClone = [](TCloneFields& f) {
        f.kuid = "<kuid:77:9000>";
        f.description.clear();
        f.name = "mine";
    };
    doc.CloneAsset(pages);
    ListAndFinish(parent + "mine");
    TOutlineDocument saved(state);
    ASSERT_EQ(saved.LoadConfig(parent + "mine"), "");
    EXPECT_EQ(saved.GetValueByPath("config.txt\\kuid"), "<kuid:77:9000>");
    EXPECT_EQ(saved.GetValueByPath("config.txt\\description"), "A bridge\xC2\xB6over water");
    EXPECT_TRUE(ContainsStr(test::ReadBytes(ini), "NextCloneID=8000"));
    // Both the settings file and the settings held in memory still read 8000.
    EXPECT_EQ(state.Settings().ReadString("Options", "NextCloneID", ""), "8000");
}

// Another copy of the program took the number proposed while the dialog was open: the clone that kept
// the proposal gets the next free number, and one whose typed number is the next one by then moves
// the counter on.
TEST_F(NewAndClone, ANumberAnotherCopyTookMeanwhileIsNotHandedOutAgain) {
    // While the dialog is open, a second settings object on the same file takes 8000. By the time
    // of the finish, the file's next number is 8001.
    pages.editClone = [this](TCloneFields&) {
        TMemIni otherCopy(ini);
        EXPECT_EQ(TakeCloneNumber(otherCopy, 8000).number, 8000);
    };
    doc.CloneAsset(pages);
    // The proposal was made before the hook ran, so it still shows 8000.
    EXPECT_EQ(pages.cloneFields.kuid, "<kuid:77:8000>");
    const std::string clone = parent + "CLONE OF bridge";
    ListAndFinish(clone);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
    TOutlineDocument saved(state);
    ASSERT_EQ(saved.LoadConfig(clone), "");
    // At finish 8000 is found taken, so the clone gets 8001 and the counter moves on to 8002.
    EXPECT_EQ(saved.GetValueByPath("config.txt\\kuid"), "<kuid:77:8001>");
    EXPECT_TRUE(ContainsStr(test::ReadBytes(ini), "NextCloneID=8002"));
    std::string found;
    EXPECT_TRUE(FindAssetByKuid(kuids, "<kuid:77:8001>", found));
    // The taken number is not registered for this clone.
    EXPECT_FALSE(FindAssetByKuid(kuids, "<kuid:77:8000>", found));
    EXPECT_EQ(state.AssetKuid(), "<kuid:77:8001>");

    // The proposal is the file's next number; the user types the one after it, which another copy
    // takes meanwhile as the next: the counter moves past it.
    state.SetAssetPath(source);
    ASSERT_EQ(doc.LoadConfig(source), "");
    // The proposal is 8002, the file's next number, and the user types 8003. The other copy then
    // takes 8002, which leaves 8003 as the file's next. Because the typed number equals the next
    // one at finish, the counter moves past it to 8004.
    pages.editClone = [this](TCloneFields& f) {
        f.kuid = "<kuid:77:8003>";
        f.name = "typed";
        TMemIni otherCopy(ini);
        EXPECT_EQ(TakeCloneNumber(otherCopy, 8000).number, 8002);
    };
    doc.CloneAsset(pages);
    // The proposal recorded before the hook ran.
    EXPECT_EQ(pages.cloneFields.kuid, "<kuid:77:8002>");
    ListAndFinish(parent + "typed");
    TOutlineDocument typed(state);
    ASSERT_EQ(typed.LoadConfig(parent + "typed"), "");
    EXPECT_EQ(typed.GetValueByPath("config.txt\\kuid"), "<kuid:77:8003>");
    EXPECT_TRUE(ContainsStr(test::ReadBytes(ini), "NextCloneID=8004"));
}

// The clone is copied, but `FinishClone` runs while the source is still loaded. It is refused with
// a message. Both configs keep the original bytes, no kuid is registered, and the counter stays at
// 8000.
TEST_F(NewAndClone, FinishForAnotherFolderChangesNoConfig) {
    doc.CloneAsset(pages);
    const std::string clone = parent + "CLONE OF bridge";
    // The clone's load did not happen (a cancelled save question): the source is still shown.
    doc.FinishClone(clone, kuids);
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"Clone not finished: " + clone}));
    EXPECT_EQ(test::ReadBytes(clone + "/config.txt"), kBridgeConfig);
    EXPECT_EQ(test::ReadBytes(source + "/config.txt"), kBridgeConfig);
    EXPECT_EQ(kuids.Count(), 0u);
    EXPECT_TRUE(ContainsStr(test::ReadBytes(ini), "NextCloneID=8000"));
}

// Each row's location and name are set on OK, so every refusal comes from the document's own check
// after the dialog. Each row gives exactly one message, creates no folder and sends no command.
// The last row fails on the location, which is the source folder itself, not on the name.
TEST_F(NewAndClone, RefusedTargetsLeaveNoFolder) {
    // A folder inside the source, so a target in it would lie inside the tree being copied.
    fs::create_directories(source + "/inner");
    // Makes "taken" an existing folder beside the source.
    test::WriteBytes(parent + "taken/readme.txt", "x");
    struct Case {
        std::string location, name, message;
    } cases[] = {
        {source + "/inner/", "copy", "Folder name already exists or is invalid"},  // would copy into itself
        {parent, "taken", "Folder name already exists or is invalid"},
        {parent, "../escaped", "Folder name already exists or is invalid"},
        {parent, "   ", "Folder name already exists or is invalid"},
        {source + "/", "x", "Location does not exist or is invalid"},
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        // The lambda keeps a reference to `c`, which lives until this loop pass ends, after
        // CloneAsset has returned.
        pages.editClone = [&c](TCloneFields& f) {
            f.location = c.location;
            f.name = c.name;
        };
        doc.CloneAsset(pages);
        EXPECT_EQ(messages.messages, (std::vector<std::string>{c.message})) << c.location << c.name;
    }
    EXPECT_EQ(Entries(parent), (std::vector<std::string>{"bridge", "taken"}));
    EXPECT_EQ(Entries(source), (std::vector<std::string>{"config.txt", "inner", "mesh"}));
    // From `parent`, "../escaped" would resolve to this path, and it was never created.
    EXPECT_FALSE(fs::exists(dir / "escaped"));
    EXPECT_TRUE(Sent(ccAddClonedAsset).empty());
}

// A two-level folder name, with a write fault on any path holding "bridge.im". The hook returns 1
// for those paths and npos for all others, and the copy stops at the mesh file.
TEST_F(NewAndClone, AFailedCopyRemovesWhatItMade) {
    pages.editClone = [](TCloneFields& f) { f.name = "deep/copy"; };
    SetWriteFaultHook([](const std::string& path) { return ContainsStr(path, "bridge.im") ? std::size_t{1} : std::string::npos; });
    doc.CloneAsset(pages);
    // Cleared straight after the call so only the clone's writes meet the fault.
    SetWriteFaultHook(nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    // `rfind` at position 0 returns 0 only when the message starts with this text; whatever
    // follows it is not checked.
    EXPECT_EQ(messages.messages[0].rfind("File error copying folder\nUnable to copy " + source + "/mesh/bridge.im", 0), 0u)
        << messages.messages[0];
    // Neither "deep" nor "deep/copy" remains, and no clone is left waiting.
    EXPECT_EQ(Entries(parent), (std::vector<std::string>{"bridge"}));
    EXPECT_TRUE(Sent(ccAddClonedAsset).empty());
    EXPECT_TRUE(doc.PendingClone().empty());
}

// Asset makers link shared files and folders into their assets. A clone holds copies of what the
// links name: its first save gives the clone its identity and leaves the linked files as they were.
TEST_F(NewAndClone, ACloneCopiesWhatLinksNameAndSavesNothingThroughThem) {
    // A folder outside the asset. The config becomes an absolute link into it and rust.tga a
    // relative one: from source/mesh, three steps up is `dir`, so the link reaches
    // dir/shared/rust.tga. "textures" links a whole folder.
    const std::string shared = dir / "shared";
    test::WriteBytes(shared + "/bridge-config.txt", kBridgeConfig);
    test::WriteBytes(shared + "/rust.tga", "rust texture");
    test::WriteBytes(shared + "/set/paint.tga", "paint");
    fs::remove(source + "/config.txt");
    fs::create_symlink(shared + "/bridge-config.txt", source + "/config.txt");
    fs::create_symlink("../../../shared/rust.tga", source + "/mesh/rust.tga");
    fs::create_symlink(shared + "/set", source + "/textures");
    // Reloaded so the outline is read through the config link.
    ASSERT_EQ(doc.LoadConfig(source), "");

    doc.CloneAsset(pages);
    const std::string clone = parent + "CLONE OF bridge";
    ListAndFinish(clone);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();

    EXPECT_EQ(test::ReadBytes(shared + "/bridge-config.txt"), kBridgeConfig);
    EXPECT_EQ(test::ReadBytes(shared + "/rust.tga"), "rust texture");
    // Every entry of the clone, including what was reached through links, is a real file or
    // folder.
    for (const char* name : {"config.txt", "mesh", "mesh/rust.tga", "mesh/bridge.im", "textures", "textures/paint.tga"})
        EXPECT_FALSE(fs::is_symlink(clone + "/" + name)) << name;
    EXPECT_EQ(test::ReadBytes(clone + "/mesh/rust.tga"), "rust texture");
    EXPECT_EQ(test::ReadBytes(clone + "/textures/paint.tga"), "paint");
    TOutlineDocument saved(state);
    ASSERT_EQ(saved.LoadConfig(clone), "");
    // The clone's config has its new kuid while the shared config still reads kBridgeConfig, so
    // the save went into the copy.
    EXPECT_EQ(saved.GetValueByPath("config.txt\\kuid"), "<kuid:77:8000>");
    // The clone's own edits stay in the clone.
    test::WriteBytes(clone + "/mesh/rust.tga", "repainted");
    EXPECT_EQ(test::ReadBytes(shared + "/rust.tga"), "rust texture");
    // The source's config is still the link it was.
    EXPECT_TRUE(fs::is_symlink(source + "/config.txt"));
}

// A link that names nothing, loops, or leads back into the asset cannot be copied as what it holds:
// the clone is refused, naming the link, and nothing of it is left.
TEST_F(NewAndClone, ALinkThatCannotBeFollowedIsNamedAndNothingIsCloned) {
    // Each link is made inside the source and removed after its row. Targets resolve from the
    // link's own folder: "mesh/up" and "assets" both resolve to ".." and reach a folder that holds
    // them. "loop-a" names itself and "nothing-here.tga" does not exist.
    const struct {
        std::string name, target, why;
    } cases[] = {
        {"gone.tga", "nothing-here.tga", "it names nothing"},
        {"loop-a", "loop-a", "it leads round in a loop"},
        {"mesh/up", "..", "it leads back into a folder that holds it"},
        {"assets", "..", "it leads back into a folder that holds it"},
    };
    for (const auto& c : cases) {
        messages.messages.clear();
        const std::string link = source + "/" + c.name;
        fs::create_symlink(c.target, link);
        doc.CloneAsset(pages);
        // The message names the link by the path it was created at, followed by the reason.
        EXPECT_EQ(messages.messages, (std::vector<std::string>{"File error copying folder\nUnable to copy the link " + link +
                                                                ": " + c.why}));
        // No clone folder is left after any refusal.
        EXPECT_EQ(Entries(parent), (std::vector<std::string>{"bridge"}));
        fs::remove(link);
    }
    EXPECT_TRUE(Sent(ccAddClonedAsset).empty());
}

// A real asset (a config with a byte-order mark and CR LF, meshes, a script): the copy gets the new
// identity, keeps its mark, and nothing of the source changes.
TEST_F(NewAndClone, CloneOfARealAsset) {
    // Read from the source tree. The test is skipped when the folder is absent.
    const fs::path corpus = fs::path(KELVARN_SOURCE_DIR) / "../shared/corpus/jos-scanner";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus";
    const std::string real = NativePath(dir / "assets/jos-scanner");
    // Copied into the temporary folder, so the test writes only to copies.
    test::CopyWritable(corpus.string(), real);
    const std::string sourceBytes = test::ReadBytes(real + "/config.txt");
    state.SetAssetPath(real);
    ASSERT_EQ(doc.LoadConfig(real), "");
    doc.CloneAsset(pages);
    EXPECT_EQ(pages.cloneFields.username, "CLONE OF: JOS v.2.0 Track Scanner -JIRC");
    EXPECT_EQ(pages.cloneFields.description, "CLONE OF KUID:501228:1104231: (JOS Component) Trigger to detect train on track");
    const std::string clone = parent + "CLONE OF jos-scanner";
    ListAndFinish(clone);
    EXPECT_TRUE(messages.messages.empty());
    const std::string cloneBytes = test::ReadBytes(clone + "/config.txt");
    // The clone's config still starts with the byte-order mark.
    EXPECT_TRUE(StartsWith(cloneBytes, "\xEF\xBB\xBF"));
    EXPECT_TRUE(ContainsStr(cloneBytes, "<kuid:77:8000>")) << cloneBytes.substr(0, 400);
    EXPECT_EQ(test::ReadBytes(real + "/config.txt"), sourceBytes);
    EXPECT_EQ(test::ReadBytes(clone + "/trig.im"), test::ReadBytes(real + "/trig.im"));
    TOutlineDocument saved(state);
    ASSERT_EQ(saved.LoadConfig(clone), "");
    EXPECT_EQ(saved.GetValueByPath("config.txt\\kuid"), "<kuid:77:8000>");
    // `doc` holds the finished clone at this point, so equal counts mean the file reloads to the
    // outline that was saved.
    EXPECT_EQ(saved.LineCount(), doc.LineCount());
}

// With no outline and an empty asset path, Clone returns at once: no dialog and no message.
TEST_F(NewAndClone, NoAssetNoClone) {
    doc.ClearOutline();
    state.SetAssetPath("");
    doc.CloneAsset(pages);
    EXPECT_TRUE(pages.shown.empty());
    EXPECT_TRUE(messages.messages.empty());
}

// A bare positive integer, trimmed, becomes <kuid:user:n> with the given user, for example " 42 "
// with "-3" gives <kuid:-3:42>. Zero, negative numbers, non-integers, empty text, text already in
// KUID form, or an empty user leave the text as it was.
TEST(AssetPageChecks, KuidFieldCompletesAnInteger) {
    struct Case {
        const char* text;
        const char* user;
        const char* result;
    } cases[] = {
        {"42", "77", "<kuid:77:42>"},   {" 42 ", "-3", "<kuid:-3:42>"}, {"0", "77", "0"},
        {"42", "", "42"},               {"4x", "77", "4x"},             {"<kuid:1:2>", "77", "<kuid:1:2>"},
        {"", "77", ""},                 {"-5", "77", "-5"},             {"1", "77", "<kuid:77:1>"},
    };
    for (const Case& c : cases) EXPECT_EQ(NewKuidExit(c.text, c.user), c.result) << c.text << "/" << c.user;
}

// Locations: the assets folder is valid with or without a trailing separator. A missing folder,
// "Editing/x", a folder inside the given backup folder, a folder that holds a Config.txt (capital
// C included) and empty text are all refused.
TEST(AssetPageChecks, LocationsAndFolderNames) {
    test::TempDir dir;
    const std::string backup = NativePath(dir / "program/backup");
    for (const char* folder : {"assets/x", "Editing/x", "program/backup/old", "asset", "assets/a"})
        fs::create_directories(dir / folder);
    test::WriteBytes(dir / "asset/Config.txt", "kind \"scenery\"\r\n");
    struct Location {
        std::string path;
        bool valid;
    } locations[] = {
        {dir / "assets", true},           {dir / "assets/", true},           {dir / "missing", false},
        {dir / "Editing/x", false},       {dir / "program/backup/old", false}, {dir / "asset", false},
        {"", false},
    };
    for (const Location& l : locations) EXPECT_EQ(LocationValid(l.path, backup), l.valid) << l.path;

    const std::string assets = dir / "assets/";
    // Names are taken relative to `assets/`. Either slash works as a separator. Empty or blank
    // names, "." and ".." steps, doubled separators, absolute paths of either style and the
    // existing "x" are refused.
    struct Name {
        std::string name;
        bool valid;
    } names[] = {
        {"new", true},  {"a/b", true},  {"a\\b", true},   {"x", false},      {"", false},     {"  ", false},
        {".", false},   {"..", false},  {"../y", false},  {"a/../b", false}, {"a//b", false}, {dir / "elsewhere", false},
        {"C:\\x", false},
    };
    for (const Name& n : names) EXPECT_EQ(FolderNameValid(assets, n.name), n.valid) << n.name;
    // Inside the source folder: never, however it is written.
    EXPECT_FALSE(FolderNameValid(dir.Path() + "/", "assets/copy", dir / "assets"));
    // The source is written with "." and ".." steps but still names `assets`, and the target lies
    // inside it in `assets/x`.
    EXPECT_FALSE(FolderNameValid(dir / "assets/x/", "copy", dir / "assets/./x/.."));
    // "assets2" shares its text start with "assets" but lies outside it, and is accepted.
    EXPECT_TRUE(FolderNameValid(dir.Path() + "/", "assets2", dir / "assets"));
}

// `NewPageCheck` gives an enabled flag and one reason, the first check that fails. Required fields
// come before the KUID form, then the location, then the folder name. So an empty kind together
// with a bad location reports only the required-fields reason.
TEST(AssetPageChecks, FirstFailingReasonDecidesOk) {
    test::TempDir dir;
    fs::create_directories(dir / "assets/taken");
    // Kinds, kuid, kind, location and folder name, all valid.
    TNewAssetFields f{{"scenery"}, "<kuid:1:2>", "scenery", dir / "assets", "new"};
    EXPECT_TRUE(NewPageCheck(f, "").enabled);  // valid fields: OK at once
    EXPECT_EQ(NewPageCheck(f, "").reason, "");
    // Copies the valid fields, applies one change, expects OK disabled and returns the reason
    // given.
    auto reason = [&](auto change) {
        TNewAssetFields g = f;
        change(g);
        const TPageCheck check = NewPageCheck(g, "");
        EXPECT_FALSE(check.enabled);
        return check.reason;
    };
    EXPECT_EQ(reason([](TNewAssetFields& g) { g.kuid.clear(); }), "KUID and Kind are required");
    EXPECT_EQ(reason([](TNewAssetFields& g) { g.kuid = "  "; }), "KUID and Kind are required");
    // What goes into the new config's kuid tag is a KUID and nothing that could start a line; what
    // is wrong with any other text is said.
    for (const std::string& kuid : {std::string("<kuid:1:2>\nkind \"x\""), std::string("<kuid:1:2>\r"), std::string("<kuid:1:2>\0", 11)})
        EXPECT_EQ(reason([&](TNewAssetFields& g) { g.kuid = kuid; }),
                  "Invalid KUID: it holds a line break or another control character")
            << kuid;
    // Text that is not in the angle-bracket form, or that lacks its closing bracket.
    for (const char* kuid : {"kuid", "<kuid:1:2"})
        EXPECT_EQ(reason([&](TNewAssetFields& g) { g.kuid = kuid; }),
                  "Invalid KUID: a KUID is written <kuid:user:number> or <kuid2:user:number:version>")
            << kuid;
    EXPECT_EQ(reason([](TNewAssetFields& g) {
                  g.kind.clear();
                  g.location = "/nowhere";
              }),
              "KUID and Kind are required");
    EXPECT_EQ(reason([](TNewAssetFields& g) { g.location = "/nowhere"; }), "Location does not exist or is invalid");
    EXPECT_EQ(reason([](TNewAssetFields& g) { g.folderName = ""; }), "Folder name already exists or is invalid");
    EXPECT_EQ(reason([](TNewAssetFields& g) { g.folderName = "taken"; }), "Folder name already exists or is invalid");

    // With the username empty, the Clone page's first reason is the required one. Once a username
    // is set, the page enables.
    TCloneFields c{"<kuid:1:2>", "", dir / "assets", "copy", "", ""};
    EXPECT_EQ(ClonePageCheck(c, "", dir / "assets/taken").reason, "KUID and Username are required");
    c.username = "me";
    EXPECT_TRUE(ClonePageCheck(c, "", dir / "assets/taken").enabled);
}

// Both pages take only a KUID that validation accepts for the asset's own kuid tag, and say what is
// wrong with any other.
TEST(AssetPageChecks, AnInvalidKuidIsRefusedWithWhatIsWrong) {
    // Both pages give the same reason for each KUID. Number reasons end with the 32-bit range.
    // Refused: user 0, a user past 2147483647, a non-numeric user, asset number 0, a non-numeric
    // kuid2 version, quotes, a third number in a plain kuid, missing brackets, bare "0" and
    // <nullkuid>. Accepted: a negative user, upper-case KUID2, surrounding spaces, and a bare
    // "42".
    test::TempDir dir;
    fs::create_directories(dir / "assets");
    const std::string range = " (from -2147483648 to 2147483647)";
    const struct {
        const char* kuid;
        std::string reason;
    } cases[] = {
        {"<kuid:0:0>", "Invalid KUID: the user number must be a whole number other than 0" + range},
        {"<kuid:0:5>", "Invalid KUID: the user number must be a whole number other than 0" + range},
        {"<kuid:2147483648:5>", "Invalid KUID: the user number must be a whole number other than 0" + range},
        {"<kuid:x:5>", "Invalid KUID: the user number must be a whole number other than 0" + range},
        {"<kuid:5:0>", "Invalid KUID: the asset number must be a whole number other than 0" + range},
        {"<kuid2:5:6:v>", "Invalid KUID: the version must be a whole number" + range},
        {"\"<kuid:5:6>\"", "Invalid KUID: a KUID is written without double quotes"},
        {"<kuid:5:6:7>", "Invalid KUID: a KUID is written <kuid:user:number> or <kuid2:user:number:version>"},
        {"kuid:5:6", "Invalid KUID: a KUID is written <kuid:user:number> or <kuid2:user:number:version>"},
        {"0", "Invalid KUID: a KUID is written <kuid:user:number> or <kuid2:user:number:version>"},
        {"<nullkuid>", "Invalid KUID: <nullkuid> names no asset"},
        // Built-in content is numbered below 0; validation takes those user numbers, and so do the pages.
        {"<kuid:-1:2>", ""},
        {"<KUID2:5:6:0>", ""},
        {" <kuid:5:6> ", ""},
        {"42", ""},  // completed into the user's KUID when the field is left
    };
    for (const auto& c : cases) {
        // Every other field is valid, so any reason comes from the kuid alone.
        const TNewAssetFields n{{"scenery"}, c.kuid, "scenery", dir / "assets", "new"};
        EXPECT_EQ(NewPageCheck(n, "").reason, c.reason) << c.kuid;
        // OK is enabled exactly when there is no reason.
        EXPECT_EQ(NewPageCheck(n, "").enabled, c.reason.empty()) << c.kuid;
        const TCloneFields k{c.kuid, "me", dir / "assets", "copy", "", ""};
        EXPECT_EQ(ClonePageCheck(k, "", dir / "elsewhere").reason, c.reason) << c.kuid;
    }
}

// OK makes a typed number the user's KUID before anything is written, and a KUID that is then no
// valid one is refused with nothing made.
TEST_F(NewAndClone, OkJudgesTheKuidItCompletes) {
    // On OK the typed "42" becomes <kuid:77:42> before the config is written. <kuid:0:0> is
    // refused with a message and no folder.
    state.AssetKinds = {"scenery"};
    // Gives the latest message, or empty text when there is none, so the compare never reads from
    // an empty list.
    const auto last = [this] { return messages.messages.empty() ? std::string() : messages.messages.back(); };
    pages.editNew = [](TNewAssetFields& f) {
        f.kuid = "42";
        f.kind = "scenery";
        f.folderName = "numbered";
    };
    doc.NewAsset(pages);
    TOutlineDocument made(state);
    ASSERT_EQ(made.LoadConfig(parent + "numbered"), "");
    EXPECT_EQ(made.GetValueByPath("config.txt\\kuid"), "<kuid:77:42>");

    pages.editNew = [](TNewAssetFields& f) {
        f.kuid = "<kuid:0:0>";
        f.kind = "scenery";
        f.folderName = "zero";
    };
    doc.NewAsset(pages);
    EXPECT_EQ(last(),
              "Invalid KUID: the user number must be a whole number other than 0 (from -2147483648 to 2147483647)");
    EXPECT_FALSE(fs::exists(parent + "zero"));

    // UserID 0 is an integer, so the dialogs open. "42" then completes to a kuid with user 0, and
    // OK refuses it by the user-number rule.
    Settings("[UserData]\r\nUserID=0\r\n[Options]\r\nNextCloneID=8000\r\n");
    pages.editNew = [](TNewAssetFields& f) {
        f.kuid = "42";
        f.kind = "scenery";
        f.folderName = "user-zero";
    };
    doc.NewAsset(pages);
    EXPECT_EQ(last(),
              "Invalid KUID: the user number must be a whole number other than 0 (from -2147483648 to 2147483647)");
    EXPECT_FALSE(fs::exists(parent + "user-zero"));
    // The Clone proposal joins user 0 with 8000, and OK refuses it the same way; only the first
    // New Asset ever sent a command.
    pages.editClone = [](TCloneFields& f) { f.name = "cloned"; };
    doc.CloneAsset(pages);  // proposed as <kuid:0:8000>
    EXPECT_EQ(last(),
              "Invalid KUID: the user number must be a whole number other than 0 (from -2147483648 to 2147483647)");
    EXPECT_FALSE(fs::exists(parent + "cloned"));
    EXPECT_TRUE(Sent(ccAddClonedAsset).empty());
    EXPECT_EQ(Sent(ccAddNewAsset).size(), 1u);
}

// Spaces are trimmed and negative integers are kept. Text, empty values and decimals give an empty
// id. Each case uses a fresh state whose value is written only to settings held in memory.
TEST(AssetPageChecks, UserIdFromTheSettings) {
    struct Case {
        const char* value;
        const char* id;
    } cases[] = {{"42", "42"}, {" 42 ", "42"}, {"-7", "-7"}, {"abc", ""}, {"", ""}, {"4.5", ""}};
    for (const Case& c : cases) {
        TProgramState state;
        state.Settings().WriteString("UserData", "UserID", c.value);
        EXPECT_EQ(ReadUserKuidId(state), c.id) << c.value;
    }
}

}  // namespace
}  // namespace kelvarn
