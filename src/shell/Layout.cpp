/*
 * Turns the "Position" settings into a window layout and back, fits stored sizes to the screen and
 * panes, and models how the right pane is split between the outline and the viewers. TLayoutModel
 * holds the mode and outline height. ViewerMaximise switches between the modes, FormResize
 * re-applies the current mode after a resize, and LeaveViewerMaximised returns to the split
 * layout. The key helpers map F5 to F8, Esc and Ctrl+S to targets given the mode and focus.
 */
#include "shell/Layout.h"

#include <algorithm>

#include "shell/MemIni.h"
#include "shell/SettingsKeys.h"

namespace kelvarn {

namespace {
int ReadInt(const TMemIni& ini, const SettingKey& key) {
    const long long v = ReadSettingInt(ini, key);
    // Bounds garbage in the file, so a stored 5000000000 reads as 1000000 and the sums below stay
    // within int.
    return static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
}
}  // namespace

bool IsViewerFrame(TFrameId id) {
    // Seven of the ten frames count as viewers.
    return id != TFrameId::AssetList && id != TFrameId::FileList && id != TFrameId::Outline;
}

TLayoutSettings ReadLayoutSettings(const TMemIni& ini) {
    TLayoutSettings layout;
    layout.restore = ReadSettingBool(ini, keys::Restore);
    // Nothing stored yet (a first start): the fixed defaults, not a window of no size.
    if (!layout.restore || !ini.ValueExists(keys::Width.section, keys::Width.key)) return layout;
    layout.top = ReadInt(ini, keys::Top);
    layout.left = ReadInt(ini, keys::Left);
    layout.width = ReadInt(ini, keys::Width);
    layout.height = ReadInt(ini, keys::Height);
    // The floor of 297 applies even when a smaller width was stored.
    layout.assetWidth = std::max(ReadInt(ini, keys::AssetWidth), kMinAssetWidth);
    // A height below 0 is none a splitter gives: the designed one, not a pane out of sight.
    auto height = [&ini](const SettingKey& key) {
        const int stored = ReadInt(ini, key);
        return stored < 0 ? kDesignedPaneHeight : stored;
    };
    layout.assetHeight = height(keys::AssetHeight);
    switch (ReadInt(ini, keys::MaxMode)) {
        case 0:
            layout.mode = 0;
            layout.outlineHeight = height(keys::OutlineHeight);
            break;
        case 1:
            // outlineHeight keeps its default here, because FormResize sets it to the full height
            // for mode 1.
            layout.mode = 1;  // the outline fills the right pane once its height is known
            break;
        case 2:
            layout.mode = 2;
            layout.outlineHeight = 0;
            break;
        // An unknown mode such as 7 also leaves outlineHeight at the designed 250.
        default:
            break;  // mode 0 with the designed heights
    }
    return layout;
}

TBounds FitToScreen(const TBounds& bounds, const TBounds& screen) {
    TBounds fit = bounds;
    // The max with 0 keeps the clamp's upper bound from going below its lower bound.
    fit.width = std::clamp(bounds.width, 0, std::max(screen.width, 0));
    fit.height = std::clamp(bounds.height, 0, std::max(screen.height, 0));
    // 64-bit sums: stored positions may be anything.
    const long long right = static_cast<long long>(screen.left) + screen.width - fit.width;
    const long long bottom = static_cast<long long>(screen.top) + screen.height - fit.height;
    // On a screen {0, 0, 1920, 1080}, a 1024-wide window at left 1800 is moved to left 896.
    fit.left = static_cast<int>(std::clamp<long long>(bounds.left, screen.left, right));
    fit.top = static_cast<int>(std::clamp<long long>(bounds.top, screen.top, bottom));
    return fit;
}

int FitPaneHeight(int stored, int pane) {
    // A stored 900 in a 600 pane gives 500. In an 80 pane it gives 0.
    return std::clamp(stored, 0, std::max(pane - kLowerPaneKeeps, 0));
}

int FitAssetWidth(int stored, int window, int rightKeeps) {
    // The minimum wins over rightKeeps: a stored 800 in a 500 window with rightKeeps 400 gives
    // 297, not 100.
    return std::max(std::min(stored, window - rightKeeps), kMinAssetWidth);
}

void WriteLayoutSettings(TMemIni& ini, const TLayoutSettings& layout) {
    WriteSettingInt(ini, keys::Top, layout.top);
    WriteSettingInt(ini, keys::Left, layout.left);
    WriteSettingInt(ini, keys::Width, layout.width);
    WriteSettingInt(ini, keys::Height, layout.height);
    WriteSettingInt(ini, keys::AssetWidth, layout.assetWidth);
    WriteSettingInt(ini, keys::AssetHeight, layout.assetHeight);
    WriteSettingInt(ini, keys::OutlineHeight, layout.outlineHeight);
    WriteSettingInt(ini, keys::MaxMode, layout.mode);
}

int TLayoutModel::FullHeight() const { return std::max(rightPaneHeight - splitterHeight, 0); }

void TLayoutModel::ViewerMaximise(bool fromOutline) {
    // Before the first toggle there is no remembered height, so half the client height is used.
    if (rememberedHeight == 0) rememberedHeight = clientHeight / 2;
    // Only a partly shown outline counts as split. Pressing the same button again finds the
    // outline at 0 or full and restores it, for example 250 to 596 (mode 1) and back to 250.
    if (outlineHeight > 0 && outlineHeight < FullHeight()) {
        rememberedHeight = outlineHeight;
        if (fromOutline) {
            outlineHeight = FullHeight();
            mode = 1;
        } else {
            outlineHeight = 0;
            mode = 2;
        }
    } else {
        outlineHeight = rememberedHeight;
        mode = 0;
    }
}

void TLayoutModel::FormResize(int newRightPaneHeight) {
    rightPaneHeight = newRightPaneHeight;
    switch (mode) {
        case 0:
            // The viewer panel keeps at least 100 pixels; a pane lower than that leaves no outline.
            if (outlineHeight > rightPaneHeight - 100) outlineHeight = std::max(rightPaneHeight - 100, 0);
            break;
        case 1:
            outlineHeight = FullHeight();
            break;
        default:
            outlineHeight = 0;
            break;
    }
}

bool TLayoutModel::LeaveViewerMaximised() {
    if (mode != 2) return false;
    // In mode 2 the outline is 0, so ViewerMaximise takes its restore branch and ignores
    // fromOutline.
    ViewerMaximise(true);
    return true;
}

TFocusTarget FocusKeyTarget(int functionKey, int mode) {
    switch (functionKey) {
        case 5: return TFocusTarget::AssetList;
        case 6: return TFocusTarget::FileList;
        // F7 and F8 reach only a pane the mode shows: the outline in modes 0 and 1, the viewer in
        // modes 0 and 2.
        case 7: return mode == 0 || mode == 1 ? TFocusTarget::Outline : TFocusTarget::None;
        case 8: return mode == 0 || mode == 2 ? TFocusTarget::ActiveViewer : TFocusTarget::None;
        default: return TFocusTarget::None;
    }
}

TEscapeFlags EscapeFlags(bool editorBusy, bool outlineBusy) {
    TEscapeFlags flags;
    // Exactly one of the three flags is set, with the editor first, then the outline, then the
    // scan.
    if (editorBusy)
        flags.programCancel = true;
    else if (outlineBusy)
        flags.outlineCancel = true;
    else
        flags.scanCancel = true;
    return flags;
}

TCtrlSTarget CtrlSTarget(TFocusKind focus, TFrameId activeViewer) {
    // Order decides: a focused text memo wins, then an active texture descriptor or
    // level-of-detail viewer whatever has the focus, and only then the outline or image focus.
    if (focus == TFocusKind::TextMemo) return TCtrlSTarget::TextView;
    if (activeViewer == TFrameId::TextureDescriptor) return TCtrlSTarget::TextureDescriptor;
    if (activeViewer == TFrameId::LevelOfDetail) return TCtrlSTarget::LevelOfDetail;
    if (focus == TFocusKind::OutlineTree) return TCtrlSTarget::Outline;
    if (focus == TFocusKind::ImageView) return TCtrlSTarget::ImageQuickSave;
    return TCtrlSTarget::None;
}

}  // namespace kelvarn
