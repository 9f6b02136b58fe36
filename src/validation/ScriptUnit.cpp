// The engine's state, its context and its messages.
#include "validation/ScriptUnit.h"

#include <filesystem>

#include "catalogue/OutlineDocument.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "validation/ScriptHost.h"
#include "validation/ScriptLabels.h"

namespace kelvarn {

// The unit keeps references to the shared program state and the host, so both must outlive it; any
// abort request left in the state is cleared before the command table is filled.
TScriptUnit::TScriptUnit(TProgramState& state, ScriptHost& host) : state_(state), host_(host) {
    state_.AbortRequested = false;
    RegisterScriptCommands(commands_);
}

TScriptUnit::~TScriptUnit() = default;

// During a batch the commands work on the editor's outline and the folder of the asset the batch
// is on; otherwise they work on the main outline and the program's asset path. Call this before
// reading context_ or assetFolder_, because the mode can change between runs.
void TScriptUnit::BindContext() {
    if (scriptMode_) {
        context_ = host_.EditorOutline();
        assetFolder_ = batchFolder_;
    } else {
        context_ = host_.MainOutline();
        assetFolder_ = state_.AssetPath();
    }
}

// The file is first resolved ignoring case, and its name is used as given when nothing matches. It
// is compared with the run's config and with the main window's config, which may be the same
// outline checked twice. Outlines with no root or no config file are skipped.
std::string TScriptUnit::RefuseConfigOverwrite(std::string_view command, std::string_view file) {
    BindContext();
    const std::string real = ResolvePathIgnoreCase(file);
    const std::string target = NativePath(real.empty() ? file : real);
    for (const TOutlineDocument* config : {context_, host_.MainOutline()}) {
        if (!config || !config->Root() || config->ConfigFile().empty()) continue;
        const std::string held = NativePath(config->ConfigFile());
        std::error_code ec;
        // When both files exist, filesystem equivalence decides, which also catches a second
        // spelling or a link to the same file. An error during that check counts as not the same.
        // When either file is absent, a text comparison of the native paths decides.
        const bool same = std::filesystem::exists(FsPath(target), ec) && std::filesystem::exists(FsPath(held), ec)
                              ? std::filesystem::equivalent(FsPath(target), FsPath(held), ec) && !ec
                              : SameText(target, held);
        if (same)
            return std::string(command) + ": " + ShownPath(file) +
                   " is the config the outline holds, and its next save would write over it: change its tags with "
                   "-update";
    }
    return {};
}

// An index of -1 means no option is chosen. The checks are resized to the item count so that
// SelectionChecked[i] belongs to SelectionItems[i].
void TScriptUnit::CancelChoice() {
    OptionIndex = -1;
    SelectionChecked.assign(SelectionItems.size(), false);
}

void TScriptUnit::LogMessage(int line, std::string_view text, bool expand) {
    std::string message(text);
    if (!message.empty() && message.front() == '.') {
        if (ReadSettingBool(state_.Settings(), keys::Silent)) return;
        message.erase(0, 1);
    }
    if (expand) message = ExpandMacros(state_, message);
    // A message that is empty after macro expansion is not shown, not even with its line prefix.
    if (message.empty()) return;
    if (line > 0) message = CallPath + "\\" + ZeroPad(std::to_string(line), 3) + ": " + message;
    if (scriptMode_)
        OutputList.push_back("\t" + message);
    else
        host_.AppendAlert(message);
}

void TScriptUnit::SaveSnapshot() {
    if (scriptMode_) return;
    if (TOutlineDocument* main = host_.MainOutline()) main->PushUndo();
}

void TScriptUnit::ShowLineCount() {
    BindContext();
    host_.ShowStatus(stPanel3, context_ ? context_->ConfigStatusText() : std::string());
}

// The index belongs to the innermost frame and is built from that frame's lines on the first call
// only. Without a frame, a shared empty index is returned.
const TScriptLabels& TScriptUnit::Labels() {
    static const TScriptLabels none{std::vector<std::string>()};
    if (frames_.empty()) return none;  // a handler called outside a run: nothing to jump to
    TRunFrame& frame = frames_.back();
    if (!frame.labels) frame.labels = std::make_unique<TScriptLabels>(*frame.lines);
    return *frame.labels;
}

// outer_ is true only when no run was active before, so a nested run mode leaves the running flag
// for the outermost one to clear.
TRunning::TRunning(TScriptUnit& unit) : unit_(unit), outer_(!unit.running_) { unit_.running_ = true; }

// Only the outermost run clears the flag, restores the main window's line count, and performs the
// file refresh that was deferred while the run went on.
TRunning::~TRunning() {
    if (!outer_) return;
    unit_.running_ = false;
    // A batch last showed its last asset's line count: the count is the main window's config's again.
    unit_.ShowLineCount();
    if (unit_.RefreshAfterRun) {
        unit_.RefreshAfterRun = false;
        unit_.host_.RefreshFiles();
    }
}

}  // namespace kelvarn
