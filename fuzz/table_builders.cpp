// Every table builder and config repair on an asset made of the input: its parts, split at lines
// "----", are the config.txt, a level-of-detail file, the default mesh and the era list. Each question
// is answered Yes, no program runs and no file outside the temporary folder changes. Afterwards the
// config must save and load again as the same text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSandbox.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/OutlineWiring.h"
#include "shell/Files.h"
#include "shell/MemIni.h"
#include "shell/Text.h"
#include "support/MeshFileBuilder.h"
#include "validation/ScriptHost.h"
#include "validation/TableBuilders.h"

namespace {

using namespace kelvarn;

// Enough of a tag specification for the kinds the builders tell apart.
constexpr std::string_view kTags =
    "<TAGSPEC>\n"
    "  <KIND><scenery inherit=\"MESH-ASSET,MAP-OBJECT\"/><traincar inherit=\"MESH-ASSET,MAP-OBJECT,TRAINCAR\"/>"
    "<interior inherit=\"MESH-ASSET\"/><mesh inherit=\"MESH-ASSET\"/><itrack inherit=\"TRACK,ITRACK\"/>"
    "<bogey inherit=\"MESH-ASSET\"/><map inherit=\"MAP\"/></KIND>\n"
    "  <BASE-ASSET><kuid format=\"kuid\" quoted=\"0\" mandatory=\"1.3\"/><kind format=\"string\" mandatory=\"1.3\"/>"
    "<username format=\"string\" mandatory=\"1.3\"/><category-era-N format=\"string\" sequence=\"9\"/>"
    "<category-region-N format=\"string\" sequence=\"9\"/></BASE-ASSET>\n"
    "  <MESH-ASSET><mesh-table format=\"container\"/></MESH-ASSET>\n"
    "  <MAP-OBJECT/><TRAINCAR><bogey-N format=\"kuid\" quoted=\"0\" sequence=\"9\"/></TRAINCAR><TRACK/><ITRACK/><MAP/>\n"
    "  <INTERIOR><cameralist format=\"camera-list\" sequence=\"9\"/></INTERIOR>\n"
    "  <LEGACY><asset-filename/><night/></LEGACY>\n"
    "  <FIXKUIDS><bogey/><bogey-N/><bogey-N-r/><bogey-r/></FIXKUIDS>\n"
    "</TAGSPEC>\n";

// Answers every confirmation Yes, so each builder takes the branch that changes the asset;
// MainOutline gives null until World's constructor sets main.
class YesHost final : public SilentScriptHost {
public:
    TOutlineDocument* main = nullptr;
    bool Confirm(const std::string&) override { return true; }
    TOutlineDocument* MainOutline() override { return main; }
};

// Built once for the whole run, so the sandbox, settings, outline and wiring carry over between
// inputs; only the asset folder is made again each time.
struct World {
    fuzz::Sandbox sandbox{"builders"};
    // state and root refer into sandbox, so they must stay declared after it, since members are
    // built in declaration order.
    TProgramState& state = sandbox.state;
    const std::string& root = sandbox.root;
    YesHost host;
    TOutlineDocument main{state};
    std::unique_ptr<TOutlineWiring> wiring;
    // Relies on root, declared above, already being bound.
    std::string asset = root + "/asset";

    World() {
        // The program folder the builders look in: the tag specification, the groundplane mesh and
        // texture, and an invisible mesh.
        std::filesystem::create_directories(root + "/program/bin");
        WriteFileAtomic(root + "/program/bin/tags.xml", kTags);
        WriteFileAtomic(root + "/program/bin/groundplane_master.im", test::MakeGroundplaneMaster());
        WriteFileAtomic(root + "/program/bin/groundplane.tga", "tga");
        WriteFileAtomic(root + "/program/bin/groundplane-groundplane.texture.txt", "Primary=groundplane.tga\r\n");
        WriteFileAtomic(root + "/program/bin/invisible.im", "im");
        // Fixed values written once, so every input runs against the same settings and active
        // build 35.
        state.Settings().WriteString("Paths", "Build", "3.5");
        state.Settings().WriteString("UserData", "UserID", "1234");
        state.Settings().WriteString("UserData", "author", "fuzz");
        state.Settings().WriteString("Options", "Languages", "de,fr");
        state.Settings().WriteInteger("Options", "Shadows", 1);
        state.Settings().WriteBool("Options", "AutoDeletePM", true);
        state.SetActiveBuild(35);
        // The wiring is made after main and the settings; host.main is set last.
        wiring = std::make_unique<TOutlineWiring>(state, main, false);
        host.main = &main;
    }
};

// The raw bytes split at "\n----\n" (the mesh part is binary).
std::vector<std::string> Parts(std::string_view bytes) {
    // Worked example: "a\n----\nb\n----\nc" finds a separator at 1, keeps "a\n" and moves start to
    // 7; then at 8, keeps "b\n" and moves start to 14; then keeps "c".
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits at most three times, so the fourth part keeps any further separators as they stand.
    while (parts.size() < 3) {
        const std::size_t at = bytes.find("\n----\n", start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(bytes.substr(start, at + 1 - start));
        start = at + 6;
    }
    parts.emplace_back(bytes.substr(std::min(start, bytes.size())));
    // Pads missing parts with empty strings: an input with no separator is all config, and the
    // other three files are empty.
    parts.resize(4);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs over 64 KiB are skipped.
    if (size > (64u << 10)) return 0;
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = Parts(text);
    std::error_code ec;
    // Clears the previous input's asset; the error code keeps a missing folder, as on the first
    // call, from throwing.
    std::filesystem::remove_all(world.asset, ec);
    // Scratch writes: the asset is made again for every input, nothing needs to reach the disk.
    ForceDirectories(world.asset + "/body");
    WriteScratchFile(world.asset + "/config.txt", parts[0]);
    WriteScratchFile(world.asset + "/body/car.lm.txt", parts[1]);
    WriteScratchFile(world.asset + "/body/car.im", parts[2]);
    WriteScratchFile(world.asset + "/car_shadow.im", parts[2]);
    WriteScratchFile(world.asset + "/car.kin", "kin");
    WriteScratchFile(world.asset + "/thumb.jpg", "jpg");
    WriteScratchFile(world.asset + "/art_icon.tga", "tga");
    // The era list goes under root, not inside the asset folder.
    WriteScratchFile(world.root + "/trainz/data/category-era.txt", parts[3]);
    world.state.SetAssetPath(world.asset);
    // A config that does not load ends the input, since there is nothing to build on.
    if (!world.main.LoadConfig(world.asset).empty()) return 0;

    TBuilderContext c{world.state, world.host, world.main, world.asset, false};
    using TRoutine = std::string (*)(TBuilderContext&);
    // Each routine runs in this order on the same context, and their returned texts are ignored:
    // here only crashes and the round trip below count.
    for (TRoutine routine : {FixLegacyKuids, UpdateKuidTable, UpdateCategoryEra, UpdateCategoryRegion, UpdateUserTags,
                             UpdateUsername, UpdateCameraList, SetDefaultTrainzBuild, AddPassengerQueue, AddGroundplane,
                             CreateBogieTable, UpdateThumbnailTable, UpdateMeshLibraryTable, UpdateAssetFilename,
                             AddMandatoryTags, DeleteEmptyTags})
        routine(c);
    CreateMeshTable(c, "");
    CollectConfigKuids(world.main);

    // The save goes to a separate folder, so the asset's own config is never overwritten.
    const std::string saved = world.root + "/saved";
    ForceDirectories(saved);
    const std::string before = world.main.ConfigFileText();
    // The save must succeed, and loading the saved file back must give exactly the text held
    // before saving; either failure traps.
    if (IsSaveFailure(world.main.SaveConfig(saved + "/config.txt", false))) __builtin_trap();
    if (!world.main.LoadConfig(saved).empty() || world.main.ConfigFileText() != before) __builtin_trap();
    return 0;
}
