/*
 * Keeps a sorted list of the files below an asset folder, filtered by a mask that is either one of
 * a few fixed combo entries or typed text, and optionally narrowed to one subfolder chosen from a
 * folder combo. LoadFileList fills the list from a full recursive search and rebuilds the folder
 * combo. LoadFolderList and the refresh, paste, delete and rename paths instead reconcile the list
 * item by item, shifting selected_ so the same item stays selected. Every change is reported
 * through the optional events sink. The current file, the tagged count and the status panel are
 * pushed into the shared program state.
 */
#include "catalogue/FileList.h"

#include <algorithm>
#include <unordered_set>

#include "catalogue/AssetCatalogue.h"
#include "catalogue/EditorDialogs.h"
#include "catalogue/TaggedItems.h"
#include "shell/CommandBus.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// Fixed entries of the mask combo in index order: the saved FileMask setting is an index into this
// list, and TranslateMask turns the named ones into patterns.
const std::vector<std::string> kMaskEntries = {"*.*", "images", "meshes", "configs"};

// Item texts use backslash separators; FolderEntriesOf and RenameFile split them on '\\'.
std::string Backslashed(std::string_view path) { return ReplaceChar(path, '/', '\\'); }

// Uses the same PathOrderBefore order that LoadFileList sorts by, so InsertItem's lower_bound
// finds the right slot in items_.
bool ItemBefore(const TFileItem& a, const std::string& text) { return PathOrderBefore(a.text, text); }

}  // namespace

// Anything else, including a typed mask, passes through unchanged, e.g. "*.wav" stays "*.wav".
std::string TranslateMask(std::string_view entry) {
    if (entry == "images") return "*.bmp;*.jpg;*.tga";
    if (entry == "meshes") return "*.im;*.pm;*.lm.txt";
    if (entry == "configs") return "*config*";
    return std::string(entry);
}

// A mask is a ';'-separated list with blanks around each piece ignored, so "*.bmp; *.jpg" matches
// "a.jpg" at its second piece. Empty pieces match nothing. Only the file name is tested, never its
// folders.
bool FileMaskMatches(std::string_view name, std::string_view mask) {
    if (mask == "*.*") return true;
    for (const std::string& piece : SplitString(mask, ";")) {
        const std::string m = Trim(piece);
        if (!m.empty() && MaskMatches(m, name)) return true;
    }
    return false;
}

// The search returns folders as well as files; FileExists keeps only the files for the mask test.
std::vector<std::string> FindMaskedFiles(const std::string& folder, std::string_view mask, bool recurse) {
    std::vector<std::string> found, files;
    FindFiles(JoinPath(folder, "*.*", '/'), "*.*", found, recurse);
    for (std::string& path : found)
        if (FileExists(path) && FileMaskMatches(ExtractFileName(path), mask)) files.push_back(std::move(path));
    return files;
}

// The folder is cut off only when the path really lies inside it, with case ignored.
// "C:/A/x/y.tga" under "c:/a/" gives "x\y.tga". "C:/AB/y.tga" does not match, because the
// character after the base is no separator, so the whole path comes back backslashed.
std::string RelativeItemPath(std::string_view path, std::string_view folder) {
    const std::string base = ExcludeTrailingSeparator(folder);
    if (!base.empty() && path.size() > base.size() && SameText(path.substr(0, base.size()), base) &&
        IsPathSeparator(path[base.size()]))
        return Backslashed(path.substr(base.size() + 1));
    return Backslashed(path);
}

// Yields each prefix up to and including a backslash, so "a\b\c.tga" gives "a\" and "a\b\".
// Sorting first lets unique drop the repeats that several files in one folder produce.
std::vector<std::string> FolderEntriesOf(const std::vector<std::string>& relativePaths) {
    std::vector<std::string> folders;
    for (const std::string& path : relativePaths) {
        std::size_t at = path.find('\\');
        while (at != std::string::npos) {
            folders.push_back(path.substr(0, at + 1));
            at = path.find('\\', at + 1);
        }
    }
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return PathOrderBefore(a, b); });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

// Tries (2), (3) and so on with no upper bound until neither the name nor a case variant of it is
// taken. The dot search starts at index 1, so ".cfg" has no tail and becomes ".cfg (2)".
std::string FreeNameBeside(const std::string& path) {
    const std::string folder = ExtractFileDir(path);
    const std::string name = ExtractFileName(path);
    // "a.texture.txt" becomes "a (2).texture.txt": the number goes before the first dot of the name.
    const std::size_t dot = name.find('.', 1);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string tail = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        const std::string candidate = JoinPath(folder, stem + " (" + std::to_string(n) + ")" + tail, '/');
        if (!EntryExists(candidate) && RefuseCaseTwin(candidate).empty()) return candidate;
    }
}

// Each file is copied on its own, and one failure does not stop the rest. The result is the
// failure messages joined by newlines, empty when every copy succeeded.
std::string PasteFilesInto(const std::string& folder, const std::vector<std::string>& files) {
    std::string failures;
    for (const std::string& file : files) {
        if (!FileExists(file)) continue;  // folders and vanished files are not pasted
        std::string target = JoinPath(folder, ExtractFileName(NativePath(file)), '/');
        // A paste makes a new file and replaces nothing: a link in the asset folder, even one that
        // names nothing, keeps its name, and nothing is written through it. A name taken in another
        // case is taken as well (C.TGA beside c.tga would be one file on Windows).
        if (EntryExists(target) || !RefuseCaseTwin(target).empty()) target = FreeNameBeside(target);
        if (std::string error = CopyFileNoReplace(file, target); !error.empty()) failures += (failures.empty() ? "" : "\n") + error;
    }
    return failures;
}

// The mask combo starts from the fixed entries; typed masks are never added to masks_.
TFileList::TFileList(TProgramState& state) : state_(state), masks_(kMaskEntries) {}

void TFileList::Events(const std::function<void(IFileListEvents&)>& call) {
    if (events_) call(*events_);
}

// Linear scan with an exact, case-sensitive comparison; -1 when no item has this text.
int TFileList::IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i).text == text) return i;
    return -1;
}

bool TFileList::HasCurrentFile() const { return !state_.AssetFileName().empty(); }

// maskIndex_ is -1 after SetTypedMask, and then the typed text is the mask.
std::string TFileList::MaskText() const {
    if (maskIndex_ < 0 || maskIndex_ >= static_cast<int>(masks_.size())) return typedMask_;
    return masks_[static_cast<std::size_t>(maskIndex_)];
}

// An out-of-range index, such as a stale saved setting, falls back to entry 0 ("*.*"). Any typed
// text is dropped.
void TFileList::SelectMask(int index) {
    maskIndex_ = index >= 0 && index < static_cast<int>(masks_.size()) ? index : 0;
    typedMask_.clear();
    Events([](IFileListEvents& e) { e.CombosChanged(); });
}

// Text equal to a fixed entry (exact case) selects that entry, so typing "images" behaves like
// choosing it from the combo.
void TFileList::SetTypedMask(const std::string& text) {
    const auto entry = std::find(masks_.begin(), masks_.end(), text);
    if (entry != masks_.end()) return SelectMask(static_cast<int>(entry - masks_.begin()));
    maskIndex_ = -1;
    typedMask_ = text;
    Events([](IFileListEvents& e) { e.CombosChanged(); });
}

// Indices 0 and 1 are the all-folders and root entries that LoadFileList puts first; an
// out-of-range index goes to 0.
void TFileList::SelectFolder(int index) {
    folderIndex_ = index >= 0 && index < static_cast<int>(folders_.size()) ? index : 0;
    Events([](IFileListEvents& e) { e.CombosChanged(); });
}

// Entries 0 and 1 name no folder and give empty. From 2 on the entry ends in a backslash, which
// FileItemPath relies on when it concatenates.
std::string TFileList::FolderEntry() const {
    if (folderIndex_ < 2 || folderIndex_ >= static_cast<int>(folders_.size())) return {};
    return folders_[static_cast<std::size_t>(folderIndex_)];
}

// An insert at or before the selection moves selected_ down one, e.g. selected 3 with an insert at
// 3 becomes 4.
void TFileList::InsertItem(TFileItem item) {
    const auto at = std::lower_bound(items_.begin(), items_.end(), item.text, ItemBefore);
    const int index = static_cast<int>(at - items_.begin());
    items_.insert(at, std::move(item));
    if (selected_ >= index) ++selected_;
    Events([index](IFileListEvents& e) { e.Inserted(index); });
}

// The index must be in range; it is not checked here. Removing the selected item leaves nothing
// selected, and a later selection moves up one.
void TFileList::RemoveAt(int index) {
    items_.erase(items_.begin() + index);
    if (selected_ == index) selected_ = -1;
    else if (selected_ > index) --selected_;
    Events([index](IFileListEvents& e) { e.Removed(index); });
}

// The mask must be selected before it is translated into state, and the view is cleared after
// that.
void TFileList::InitFileView() {
    SelectMask(static_cast<int>(ReadSettingInt(state_.Settings(), keys::FileMask)));
    state_.SetFileListMask(TranslateMask(MaskText()));
    state_.FileCount = 0;
    ClearFileView();
}

// Besides emptying the list, forgets the current file, zeroes the tagged count and the status
// panel, and sends an empty command to the file list group.
void TFileList::ClearFileView() {
    items_.clear();
    selected_ = -1;
    Events([](IFileListEvents& e) { e.Reset(); });
    state_.SetAssetFileName("");
    Events([](IFileListEvents& e) { e.CloseAlert(); });
    state_.FileCount = 0;
    state_.SendStatusText(stPanel1, "Files: 0");
    state_.SendCommand(kFileListGroup, "");
}

// Always searches the whole asset folder recursively, whatever folder entry was chosen, and resets
// the folder combo to its first entry. It warns when more than one config.txt (name compared
// case-insensitively) lies anywhere below. An empty state mask counts as "*.*".
void TFileList::LoadFileList(const std::string& assetFolder) {
    const std::string folder = ListFolder(assetFolder);
    std::vector<std::string> all;
    if (!folder.empty() && DirectoryExists(folder)) FindFiles(JoinPath(folder, "*.*", '/'), "*.*", all, true);
    const auto configs = std::count_if(all.begin(), all.end(), [](const std::string& p) { return SameText(ExtractFileName(p), "config.txt"); });
    if (configs > 1)
        state_.Messages->ShowMessage(folder + "\n\nThis asset folder contains multiple config.txt \nfiles. This may signify that the folder being \nparsed is not a valid asset.  Please check.",
                                     "", MessageKind::Warning);
    const std::string mask = state_.FileListMask().empty() ? std::string("*.*") : state_.FileListMask();
    std::vector<std::string> relative;
    for (const std::string& path : all)
        if (FileExists(path) && FileMaskMatches(ExtractFileName(path), mask)) relative.push_back(RelativeItemPath(path, folder));

    items_.clear();
    for (std::string& text : relative) items_.push_back({std::move(text)});
    std::sort(items_.begin(), items_.end(), [](const TFileItem& a, const TFileItem& b) { return PathOrderBefore(a.text, b.text); });
    selected_ = -1;
    Events([](IFileListEvents& e) { e.Reset(); });
    folders_ = {std::string(kAllFolders), std::string(kRootFolder)};
    // In script mode the folder combo keeps only its two fixed entries.
    if (!(ScriptMode && ScriptMode())) {
        std::vector<std::string> texts;
        for (const TFileItem& item : items_) texts.push_back(item.text);
        for (std::string& entry : FolderEntriesOf(texts)) folders_.push_back(std::move(entry));
    }
    folderIndex_ = 0;
    Events([](IFileListEvents& e) { e.CombosChanged(); });
    // A folder without files has no current file: nothing of the previous asset stays named.
    state_.SetAssetFileName("");
    // On an empty list SetCurrentFile returns early, so the name cleared above stays empty.
    SetCurrentFile(0);
    state_.SendCommand(kFileListGroup, "");
    CountTaggedFiles();
    ShowFileCount();
}

// The base is the asset folder or the chosen subfolder, and item texts are relative to it.
// allFolders makes the search recursive. Existing items are updated in place instead of reloaded,
// with exact-text set lookups deciding what goes and what comes.
void TFileList::LoadFolderList(const std::string& folderEntry, bool allFolders) {
    const std::string asset = ListFolder(state_.AssetPath());
    std::vector<std::string> found;
    const std::string base = folderEntry.empty() ? asset : JoinPath(asset, NativePath(folderEntry), '/');
    if (!asset.empty() && DirectoryExists(base)) {
        const std::string mask = state_.FileListMask().empty() ? std::string("*.*") : state_.FileListMask();
        for (const std::string& path : FindMaskedFiles(ListFolder(base), mask, allFolders))
            found.push_back(RelativeItemPath(path, ListFolder(base)));
    }
    const std::unordered_set<std::string> present(found.begin(), found.end());
    // Goes backwards so each RemoveAt leaves the indices still to be visited unchanged.
    for (int i = Count() - 1; i >= 0; --i)
        if (!present.count(Item(i).text)) RemoveAt(i);
    std::unordered_set<std::string> listed;
    for (const TFileItem& item : items_) listed.insert(item.text);
    for (std::string& text : found)
        if (!listed.count(text)) InsertItem({std::move(text)});
    CountTaggedFiles();
    ShowFileCount();
}

// In a subfolder view the texts are relative to that folder, so its prefix is put back: "meshes\"
// with "a.im" gives "meshes\a.im".
std::string TFileList::FileItemPath(std::string_view itemText) const {
    if (folderIndex_ < 2) return std::string(itemText);
    return FolderEntry() + std::string(itemText);
}

void TFileList::FileMaskChange() {
    state_.SetFileListMask(TranslateMask(MaskText()));
    TMemIni& ini = state_.Settings();
    // Stores the mask index only when SaveMask is set and a fixed entry is chosen; otherwise it
    // stores 0.
    WriteSettingInt(ini, keys::FileMask, ReadSettingBool(ini, keys::SaveMask) && maskIndex_ >= 0 ? maskIndex_ : 0);
    // A write error is shown only when the settings have a file to write to.
    if (std::string error = ini.UpdateFile(); !error.empty() && !ini.FileName().empty())
        state_.Messages->ShowMessage(error, "", MessageKind::Error);
    LoadFolderList(FolderEntry(), AllFolders());
    if (items_.empty()) {
        selected_ = -1;
        state_.SetAssetFileName("");
        Events([](IFileListEvents& e) { e.SelectionChanged(-1); });
    }
    SetCurrentFile(0);
    ShowFileCount();
}

void TFileList::SetCurrentFile(int index) {
    // The alert closes even for an invalid index, which changes nothing else.
    Events([](IFileListEvents& e) { e.CloseAlert(); });
    if (items_.empty() || index < 0 || index >= Count()) return;
    state_.SetAssetFileName(FileItemPath(Item(index).text));
    selected_ = index;
    Events([index](IFileListEvents& e) { e.SelectionChanged(index); });
}

void TFileList::ShowSelectedFile(bool show) {
    if (show) state_.SendCommand(ccShowFile, state_.AssetPathFile());
}

int TFileList::CountTaggedFiles() {
    state_.FileCount = CountTags(items_);
    return state_.FileCount;
}

void TFileList::ShowFileCount() {
    // Shows tagged over total, e.g. "Files: 2/10"; an empty list blanks the panel.
    state_.SendStatusText(stPanel1, items_.empty() ? std::string()
                                                   : "Files: " + std::to_string(state_.FileCount) + "/" + std::to_string(Count()));
}

void TFileList::MarkFileEdited(std::string_view itemText) {
    const int index = IndexOf(itemText);
    if (index < 0) return;
    items_[static_cast<std::size_t>(index)].edited = true;
    Events([index](IFileListEvents& e) { e.Changed(index); });
}

// Compares the folder-prefixed item path, ignoring case and after turning slashes into
// backslashes, and marks every match. MarkFileEdited marks only the first exact text match.
void TFileList::MarkSavedFile(std::string_view relative) {
    const std::string wanted = Backslashed(relative);
    for (int i = 0; i < Count(); ++i)
        if (SameText(FileItemPath(Item(i).text), wanted)) {
            items_[static_cast<std::size_t>(i)].edited = true;
            Events([i](IFileListEvents& e) { e.Changed(i); });
        }
}

void TFileList::AutoplayFile(const std::string& path) {
    IAudioPlayer& audio = *state_.Audio;
    // A busy player refuses with an alert; a player that is not ready is skipped silently.
    if (audio.Playing()) {
        Events([](IFileListEvents& e) { e.Alert("Audio Player in use", true); });
        return;
    }
    if (!audio.Ready()) return;
    if (std::string error = audio.Play(path); !error.empty()) Events([&error](IFileListEvents& e) { e.Alert(error, true); });
}

void TFileList::OpenAudioEditor() {
    state_.Audio->Stop();
    state_.Audio->OpenEditor();
}

void TFileList::RefreshFileList(const std::string& keepText) {
    if (state_.Audio->Playing()) state_.Audio->Stop();
    // While a script is busy, this only flags a pending refresh and returns. The flag is cleared
    // once a refresh has run.
    if (ScriptBusy && ScriptBusy()) {
        if (SetPendingRefresh) SetPendingRefresh(true);
        return;
    }
    LoadFolderList(FolderEntry(), AllFolders());
    if (items_.empty()) {
        selected_ = -1;
        state_.SetAssetFileName("");
        Events([](IFileListEvents& e) { e.SelectionChanged(-1); });
    } else {
        // The item with keepText stays current; when it has gone, the first item becomes current.
        const int index = IndexOf(keepText);
        SetCurrentFile(index >= 0 ? index : 0);
    }
    if (SetPendingRefresh) SetPendingRefresh(false);
    ShowFileCount();
}

std::vector<std::string> TFileList::ChosenPaths(bool tagged) const {
    std::vector<std::string> paths;
    const std::string asset = ListFolder(state_.AssetPath());
    for (int i = 0; i < Count(); ++i)
        if (tagged ? Item(i).tagged : i == selected_) paths.push_back(JoinPath(asset, NativePath(FileItemPath(Item(i).text)), '/'));
    return paths;
}

void TFileList::CopyFiles(bool tagged) {
    const std::vector<std::string> paths = ChosenPaths(tagged);
    if (paths.empty()) return;
    if (state_.Clipboard->CopyFiles(ClipboardFileList(paths))) state_.ClipboardSource = "FileView";
}

std::string TFileList::PasteFolder(const std::string& assetFolder) const {
    const std::string asset = ListFolder(assetFolder);
    // The all and root entries paste into the asset folder itself. A subfolder entry loses its
    // trailing separator before joining.
    return folderIndex_ < 2 ? asset : JoinPath(asset, NativePath(ExcludeTrailingSeparator(FolderEntry())), '/');
}

void TFileList::PasteFiles(const std::string& assetFolder) {
    if (assetFolder.empty()) return;
    if (std::string failures = PasteFilesInto(PasteFolder(assetFolder), state_.Clipboard->PasteFiles()); !failures.empty())
        state_.Messages->ShowMessage(failures, "Paste", MessageKind::Error);
    // Reloads through FileMaskChange, which also rewrites the mask setting and makes the first
    // item current.
    FileMaskChange();
}

bool TFileList::DropFiles(const std::vector<std::string>& files) {
    // Returns false without copying anything when there is no current file or asset path.
    if (!HasCurrentFile() || state_.AssetPath().empty()) return false;
    const std::string keep = selected_ >= 0 ? Item(selected_).text : std::string();
    if (std::string failures = PasteFilesInto(PasteFolder(state_.AssetPath()), files); !failures.empty())
        state_.Messages->ShowMessage(failures, "Paste", MessageKind::Error);
    RefreshFileList(keep);
    return true;
}

void TFileList::DeleteFiles(bool tagged) {
    const std::vector<std::string> paths = ChosenPaths(tagged);
    if (paths.empty()) return;
    // AskToSave returning false cancels before anything is asked or changed.
    if (AskToSave && !AskToSave()) return;
    std::string question = paths.size() == 1 ? "Delete the file (it goes to the trash)?\n"
                                             : "Delete these " + std::to_string(paths.size()) + " files (they go to the trash)?\n";
    for (const std::string& p : paths) question += "\n" + p;
    if (!state_.Messages->AskYesNo(question, "Delete")) return;
    // The selected text is kept before the selection is cleared, so RefreshFileList can reselect
    // it if it survives.
    const std::string keep = selected_ >= 0 ? Item(selected_).text : std::string();
    selected_ = -1;
    // No file is current now: the viewer showing the file about to go takes the placeholder.
    state_.SetAssetFileName("");
    Events([](IFileListEvents& e) { e.SelectionChanged(-1); });
    // The placeholder first, so that no viewer holds a file as it goes.
    state_.SendCommand(ccShowFile, ExpandMacros(state_, "%bin%\\Kelvarn.jpg"));
    std::string failures;
    for (const std::string& p : paths)
        if (std::string error = state_.Trash->MoveToTrash(p); !error.empty()) failures += "\n" + error;
    if (!failures.empty()) state_.Messages->ShowMessage("Not deleted (kept where it is):" + failures, "Delete", MessageKind::Error);
    RefreshFileList(keep);
}

void TFileList::RenameFile(IEditorDialogs& dialogs) {
    if (selected_ < 0 || !HasCurrentFile()) return;
    if (AskToSave && !AskToSave()) return;
    const std::string file = NativePath(state_.AssetPathFile());
    const std::string name = ExtractFileName(file);
    const std::optional<std::string> typed = dialogs.InputLine("Rename File", "New Name:", name, ShortenedPath(file));
    // Cancelling, or keeping the same name, does nothing.
    if (!typed || *typed == name) return;
    if (std::string refused = CheckNewName(*typed); !refused.empty()) {
        state_.Messages->ShowMessage(refused, "Rename File", MessageKind::Warning);
        return;
    }
    const std::string target = JoinPath(ExtractFileDir(file), *typed, '/');
    // The file itself is passed so that changing only the case of its own name is not refused as a
    // twin.
    if (std::string refused = RefuseCaseTwin(target, file); !refused.empty()) {
        state_.Messages->ShowMessage(refused, "Rename File", MessageKind::Warning);
        return;
    }
    if (std::string error = RenameNoReplace(file, target); !error.empty()) {
        state_.Messages->ShowMessage(error, "Rename File", MessageKind::Error);
        return;
    }
    const std::string old = Item(selected_).text;
    const std::size_t slash = old.rfind('\\');
    // In the all-folders view the item text carries its subfolder, so "a\b.tga" renamed to "c.tga"
    // becomes "a\c.tga"; otherwise the text is the bare name.
    const std::string renamed = (AllFolders() && slash != std::string::npos ? old.substr(0, slash + 1) : std::string()) + *typed;
    TFileItem item = Item(selected_);
    item.text = renamed;
    // Removing and reinserting keeps items_ in path order under the new name.
    RemoveAt(selected_);
    InsertItem(std::move(item));
    // The renamed file stays the current file.
    SetCurrentFile(IndexOf(renamed));
}

void TFileList::SaveFileMask() {
    TMemIni& ini = state_.Settings();
    // Same rule as FileMaskChange, but the settings are only changed in memory and not written to
    // their file.
    WriteSettingInt(ini, keys::FileMask, ReadSettingBool(ini, keys::SaveMask) && maskIndex_ >= 0 ? maskIndex_ : 0);
}

void TFileList::SetTagged(int index, bool tagged) {
    if (index < 0 || index >= Count()) return;
    items_[static_cast<std::size_t>(index)].tagged = tagged;
    Events([index](IFileListEvents& e) { e.Changed(index); });
}

void TFileList::ToggleTag(int index) {
    if (index >= 0 && index < Count()) SetTagged(index, !Item(index).tagged);
}

void TFileList::CheckAll(bool tagged) {
    // Changed(-1) tells the listener that every row may have changed.
    SetAllTags(items_, tagged);
    Events([](IFileListEvents& e) { e.Changed(-1); });
}

void TFileList::InvertChecks() {
    InvertTags(items_);
    Events([](IFileListEvents& e) { e.Changed(-1); });
}

// All items take the opposite of this item's tag, so clicking a tagged item untags everything.
void TFileList::SetAllOpposite(int index) {
    if (index >= 0 && index < Count()) CheckAll(!Item(index).tagged);
}

int TFileList::FindByFirstChar(char32_t c) const {
    // Items are matched by the file name part of their text, not their folder prefix, with the
    // search depending on the current selection.
    return FindItemByFirstChar(items_, selected_, c, [](const TFileItem& item) { return ExtractFileName(item.text); });
}

}  // namespace kelvarn
