/*
 * Wires a mesh view and its selector into the main window and its command dispatcher. Mesh files
 * opened through the viewer branch pass a header check before the view shows them, and are
 * otherwise reported in the file list's alert and cleared from the view. Numbered commands forward
 * to the view, refill or hide the selector, or store the guides setting. Every lambda captures the
 * view, selector, main window or state by reference, so these must outlive the registrations.
 */
#include "media/ui/MeshViewRows.h"

#include <fstream>

#include "media/ui/MeshView.h"
#include "media/ui/Selector.h"
#include "shell/PathText.h"
#include "shell/Mesh.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/TextLibrary.h"
#include "shell/ui/Alert.h"
#include "shell/ui/ColourBox.h"
#include "shell/ui/MainWindow.h"

namespace kelvarn {

namespace {

// The selector's lists are the report library's answers on the file the view shows.
void FillSelector(TSelector& selector, const TMeshView& view, TProgramState& state, int op) {
    // A failed library call clears the list, so the selector shows no entries rather than whatever
    // the call left behind.
    std::vector<std::string> lines;
    if (!CallTextLibrary(state, op, view.ShownFile(), lines)) lines.clear();
    selector.SetItems(lines);
}

// An unopenable file or one shorter than four bytes fails the read and gives false.
bool IsCompressedMesh(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    char tag[4] = {};
    return in.read(tag, 4) && std::string_view(tag, 4) == "CFIL";
}

}  // namespace

void ConnectMeshView(TMain& main, TProgramState& state, TMeshView& view, TSelector& selector,
                     TColourBox* colourBox) {
    view.SetSelector(&selector);
    // Without a colour box, PickColour is left as it was.
    if (colourBox)
        view.PickColour = [colourBox](const std::string& caption, TColor start) -> std::optional<TColor> {
            colourBox->PrepareHtmlColour(caption, ColorToHex(start));
            colourBox->exec();
            // A dismissed dialog returns no colour.
            if (!colourBox->Accepted()) return std::nullopt;
            return colourBox->GetColour(1, start);
        };

    main.RegisterViewerBranch(TViewerChoice::Mesh, [&main, &view](const std::string& path) {
        // The outline's header check: a file it refuses is not handed to the view.
        if (std::string problem = CheckMeshFile(path); !problem.empty()) {
            // The mesh reader names what it cannot do with a compressed file; the header check cannot.
            if (IsCompressedMesh(path)) {
                // A compressed file goes to the view despite the failed check, so the mesh reader
                // gives the explanation.
                view.ShowMesh(path);
                return;
            }
            // The alert names the file: the list may show another by now.
            const std::string message = ShownPath(path) + ": " + problem;
            main.Frame(TFrameId::FileList)->Alert()->ShowAlert(message, true, 1);
            // The view is cleared with the same message the alert shows.
            view.ClearMesh(message);
            return;
        }
        view.ShowMesh(path);
    });

    TDispatcher& d = main.Dispatcher();
    d.RegisterCallback(ccShowPoint, [&view](const std::string& text) { view.RenderPoints(text); });
    d.RegisterCallback(ccShowTexture, [&view](const std::string& text) { view.RenderTexture(text); });
    // Only menu group 2600 makes the view refresh its menu state.
    d.AddMenuValidator([&view](int group) {
        if (group == 2600) view.UpdateMenuState();
    });

    d.RegisterCommand(2650, [&view](const std::string&) { view.ImageInfoClick(); });
    d.RegisterCommand(2652, [&view, &selector, &state](const std::string&) {
        FillSelector(selector, view, state, toAttachmentNames);
    });
    d.RegisterCommand(2653, [&view, &selector, &state](const std::string&) {
        FillSelector(selector, view, state, toMeshTextures);
    });
    for (int tag : {2654, 2692}) d.RegisterCommand(tag, [&view, tag](const std::string&) { view.MeshButtonAction(tag); });
    d.RegisterCommand(2655, [&view](const std::string&) { view.ColourClick(); });
    d.RegisterCommand(2656, [&view](const std::string&) { view.Screenshot(); });
    for (int tag : {2657, 2658, 2659, 2660, 2661, 2662, 2666})
        d.RegisterCommand(tag, [&view, tag](const std::string&) { view.PresetViewClick(tag); });
    d.RegisterCommand(2663, [&view, &state](const std::string&) {
        WriteSettingBool(state.Settings(), keys::BoundingBox, view.GuidesShown());
        // A failed settings write is reported only when the settings have a file name.
        if (std::string error = state.Settings().UpdateFile(); !error.empty() && !state.Settings().FileName().empty())
            state.Messages->ShowMessage(error, "", MessageKind::Error);
    });
    // Both 2690 and 2691 hide the selector.
    for (int tag : {2690, 2691}) d.RegisterCommand(tag, [&selector](const std::string&) { selector.hide(); });
    d.RegisterCommand(2693, [&view, &selector](const std::string&) { view.AdjustPointSize(selector.PointSize()); });
    d.RegisterCommand(2694, [&view, &selector](const std::string&) { view.AdjustLineWeight(selector.LineColour()); });
}

}  // namespace kelvarn
