/*
 * Carries out the settings dialog's effects on the settings store and the program state. At
 * start-up it loads the paths, build and user number; it also builds and saves the tool editor's
 * menu sections, rewrites homes and KUID ranges, undoes a cancelled dialog, and installs or
 * removes the Open-With tool files. Most functions work on the TMemIni held by TProgramState.
 * SaveMenu, ToggleOpenWithTool and TSettingsSnapshot::Restore flush to a file and return its
 * message. TSettingsSnapshot needs Take before Restore or Discard, and it records the writes made
 * in between.
 */
#include "shell/OptionSettings.h"

#include <algorithm>

#include "shell/CommandBus.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/MemIni.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"
#include "shell/TrainzBuild.h"

namespace kelvarn {

const std::string_view kSetupMessage =
    "Kelvarn\n\nPlease make sure that the correct trainz-build and path data\n"
    "are entered into the next dialogue and then press [OK]\n\n"
    "You should not see this message again unless Kelvarn finds\nerrors in your setup.";

const std::string_view kShadowToolMessage = "To use this feature DuskCaster should\nbe version 1.10 or later, Please Update";

namespace {

// These menus are offered whatever Extensions holds; FillMenuList adds "*.*" and the stored masks
// to them.
constexpr std::string_view kFixedMenus[] = {"Tools-Menu", "Documents", "Help",   "CustomA",
                                            "CustomB",    "CustomC",   "CustomD", "CustomE"};

// Writes the store to its file and drops the flush's message.
void Flush(TMemIni& ini) { ini.UpdateFile(); }

}  // namespace

// ---- start-up ----------------------------------------------------------------------------------

void ReadPathSettings(TProgramState& state) {
    const TMemIni& ini = state.Settings();
    TPaths& p = state.Paths;
    p.Trainz = ReadSetting(ini, keys::Trainz);
    p.Build = ChosenBuildText(ini);
    p.Strellworks = ReadSetting(ini, keys::Strellworks);
    p.TRS2004 = ReadSetting(ini, keys::TRS2004);
    p.TRS2006 = ReadSetting(ini, keys::TRS2006);
    p.TC = ReadSetting(ini, keys::TC);
    p.TS2009 = ReadSetting(ini, keys::TS2009);
    p.TS2010 = ReadSetting(ini, keys::TS2010);
    p.TS12 = ReadSetting(ini, keys::TS12);
}

std::string ReadUserKuidId(const TProgramState& state) {
    const std::string text = Trim(ReadSetting(state.Settings(), keys::UserID));
    // Decimal digits only, with an optional sign: "$1F" is no user number.
    const std::string_view digits = !text.empty() && text.front() == '-' ? std::string_view(text).substr(1) : text;
    // Eighteen digits keep the value inside long long. An empty or longer number gives an empty
    // id.
    if (digits.empty() || digits.size() > 18) return {};
    for (char c : digits)
        if (c < '0' || c > '9') return {};
    long long value = 0;
    // Formatting again with to_string drops leading zeros, so "007" becomes "7".
    return TryParseInt(text, value) ? std::to_string(value) : std::string();
}

void LoadOptionSettings(TProgramState& state) {
    TMemIni& ini = state.Settings();
    // Missing built-in builds and a blank default tool are written and flushed once.
    // ApplyOptionSettings then reads the result.
    bool changed = EnsureDefaultBuilds(ini);
    if (Trim(ini.ReadString(keys::DefaultTool.section, keys::DefaultTool.key, "")).empty()) {
        WriteSetting(ini, keys::DefaultTool, keys::DefaultTool.def);
        changed = true;
    }
    if (changed) Flush(ini);
    ApplyOptionSettings(state);
}

void ApplyOptionSettings(TProgramState& state) {
    ReadPathSettings(state);
    state.SetDefaultBuild(ParseBuild(DefaultBuildText(state.Settings())));
    state.UserKuidId = ReadUserKuidId(state);
}

// ---- setup check -------------------------------------------------------------------------------

bool SetupComplete(const TProgramState& state) {
    // Paths of only whitespace count as missing.
    return !Trim(state.Paths.Trainz).empty() && !Trim(state.Paths.Build).empty();
}

// ---- the tool editor's menus -------------------------------------------------------------------

bool IsCustomMenu(std::string_view section) {
    // The section must be exactly seven characters, beginning "Custom" and ending in a capital A
    // to E, so "CustomF" and "CustomAA" do not match.
    return section.size() == 7 && StartsWithText(section, "Custom") && section[6] >= 'A' && section[6] <= 'E';
}

bool IsMaskMenu(std::string_view section) { return StartsWith(section, "*"); }

std::vector<std::string> FillMenuList(const TMemIni& ini) {
    std::vector<std::string> list(std::begin(kFixedMenus), std::end(kFixedMenus));
    list.emplace_back(sections::AllFiles);
    std::vector<std::string> masks;
    ReadValueList(ini, sections::Extensions, masks);
    for (const std::string& mask : masks)
        if (!Trim(mask).empty()) list.push_back(Trim(mask));
    // stable_sort keeps names that differ only in case in the order they were added, so unique
    // keeps the earliest. The fixed menus and "*.*" therefore win over a stored mask spelled like
    // them.
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return LowerCase(a) < LowerCase(b);
    });
    list.erase(std::unique(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return SameText(a, b); }),
               list.end());
    return list;
}

std::vector<std::string> MenuListMasks(const std::vector<std::string>& menuList) {
    std::vector<std::string> masks;
    for (const std::string& item : menuList)
        if (IsMaskMenu(item) && item != sections::AllFiles) masks.push_back(item);
    return masks;
}

std::vector<std::string> SelectMenuRows(const TMemIni& ini, std::string_view section) {
    std::vector<std::string> values;
    ini.ReadRawValues(section, values);
    std::vector<std::string> rows;
    if (IsCustomMenu(section)) {
        // A custom menu's first stored value is its title, shown as a "Title=" row. An empty
        // section still gets a bare "Title=" row.
        rows.push_back(std::string(kTitlePrefix) + (values.empty() ? std::string() : values.front()));
        if (!values.empty()) values.erase(values.begin());
    } else if (IsMaskMenu(section)) {
        // A mask section gets a label row naming the mask; this row is not a stored value.
        rows.push_back(std::string(kFilemaskPrefix) + std::string(section));
    }
    rows.insert(rows.end(), values.begin(), values.end());
    return rows;
}

std::string SaveMenu(TMemIni& ini, std::string_view section, const std::vector<std::string>& rows) {
    std::vector<std::string> list;
    std::size_t first = 0;
    if (IsCustomMenu(section)) {
        // The title row is always first; without one the menu keeps an empty title so that its
        // items stay items.
        std::string title;
        // Only a first row with the prefix counts as the title. Otherwise every row is an item and
        // the title stays empty.
        if (!rows.empty() && StartsWith(rows.front(), kTitlePrefix)) {
            title = rows.front().substr(kTitlePrefix.size());
            first = 1;
        }
        list.push_back(title);
    } else if (IsMaskMenu(section) && !rows.empty() && StartsWith(rows.front(), kFilemaskPrefix)) {
        first = 1;
    }
    // Blank rows are dropped, but kept rows are written untrimmed.
    for (std::size_t i = first; i < rows.size(); ++i)
        if (!Trim(rows[i]).empty()) list.push_back(rows[i]);
    // A custom menu with neither title nor items is no menu at all.
    if (IsCustomMenu(section) && list.size() == 1 && list.front().empty()) list.clear();
    WriteNumberedList(ini, section, list);
    return ini.UpdateFile();
}

// ---- OK ----------------------------------------------------------------------------------------

std::vector<THomeRow> ReadHomeRows(const TMemIni& ini) {
    std::vector<std::string> keysOfHome;
    ini.ReadSection(sections::Home, keysOfHome);
    std::vector<THomeRow> rows;
    for (const std::string& key : keysOfHome) {
        THomeRow row;
        row.folder = ini.ReadString(sections::Home, key, "");
        // A home with no HomeState entry reads as "0".
        row.state = ini.ReadString(sections::HomeState, key, "0");
        rows.push_back(std::move(row));
    }
    return rows;
}

void SaveHomeGrid(TProgramState& state, const std::vector<THomeRow>& rows) {
    TMemIni& ini = state.Settings();
    std::vector<std::string> oldKeys;
    ini.ReadSection(sections::Home, oldKeys);
    // Each old home is unloaded by its key before the sections are cleared, because the keys are
    // gone afterwards.
    for (const std::string& key : oldKeys) state.SendCommand(ccHomeFolders, "-" + key);
    ClearSection(ini, sections::Home);
    ClearSection(ini, sections::HomeState);
    int number = 0;
    for (const THomeRow& row : rows) {
        // Blank folders are skipped without using a number, so kept homes are numbered 1, 2, 3
        // with no gaps. Reaching kMaxHomes stops the loop before a sixth folder.
        if (Trim(row.folder).empty()) continue;
        if (number == kMaxHomes) break;
        ++number;
        ini.WriteString(sections::Home, std::to_string(number), Trim(row.folder));
        // Any state other than "1" is stored as "0".
        ini.WriteString(sections::HomeState, std::to_string(number), Trim(row.state) == "1" ? "1" : "0");
    }
    state.SendCommand(ccHomeFolders, "0");
}

void WriteKuidRanges(TMemIni& ini, const std::vector<std::pair<std::string, std::string>>& rows) {
    ClearSection(ini, sections::KuidRange);
    // Names and values are trimmed before they are written.
    for (const auto& [name, value] : rows)
        if (!Trim(name).empty() && !Trim(value).empty()) ini.WriteString(sections::KuidRange, Trim(name), Trim(value));
}

// ---- Cancel ------------------------------------------------------------------------------------

TSettingsSnapshot::TSettingsSnapshot(TMemIni& ini) : ini_(ini) {}

TSettingsSnapshot::~TSettingsSnapshot() = default;

void TSettingsSnapshot::Take() {
    // Refresh comes first so the copy matches the file as it is now. Recording starts only after
    // the copy is made, so the copy holds no recorded write.
    ini_.Refresh();
    before_ = std::make_unique<TMemIni>(ini_);
    ini_.StartRecording();
    taken_ = true;
}

bool TSettingsSnapshot::Restore(std::string* error) {
    // Without a Take, or after a Restore or Discard, there is nothing to restore.
    if (!taken_) return false;
    taken_ = false;
    const std::vector<TMemIni::TRecordedKey> written = ini_.StopRecording();
    // The lambda runs twice. The first run is a dry check (write false) that stops at the first
    // key needing work; the second runs inside the update and writes.
    const auto putBack = [&](bool write) {
        bool any = false;
        for (const TMemIni::TRecordedKey& key : written) {
            const std::optional<std::string> now = ini_.ReadRaw(key.section, key.key);
            // What the file held where the dialog's change replaced it (another copy may have changed it
            // after the dialog showed); as the dialog found it when the change never reached the file.
            const std::optional<std::string> before = key.reachedFile ? key.replaced : before_->ReadRaw(key.section, key.key);
            // A key someone else changed after the dialog wrote it keeps that change.
            if (now != key.value || now == before) continue;
            any = true;
            if (!write) break;
            // A key that had no value is deleted. The deletion mark is kept only if the copy shows
            // one; otherwise none is set, so a key the dialog added leaves no trace.
            if (before) ini_.WriteString(key.section, key.key, *before);
            else
                ini_.DeleteKey(key.section, key.key,
                               before_->DeletionMarked(key.section, key.key) ? TMemIni::TDeleteMark::Leave : TMemIni::TDeleteMark::None);
        }
        return any;
    };
    // Nothing the dialog left changed: nothing is written.
    std::string message;
    bool changed = false;
    if (putBack(false)) {
        // Comparing the text before and after shows whether the update really changed the store,
        // since the file may already hold the old values.
        const std::string was = ini_.GetText();
        // Again under the lock, with what the file holds by then taken in.
        message = ini_.UpdateFile([&] { putBack(true); });
        changed = ini_.GetText() != was;
        // A store with no file name has no file to report on, so its message is dropped.
        if (ini_.FileName().empty()) message.clear();
    }
    // The copy is released on every path, whether or not anything changed.
    before_.reset();
    if (error) *error = std::move(message);
    return changed;
}

void TSettingsSnapshot::Discard() {
    // The list StopRecording returns is dropped, so Discard keeps the dialog's writes.
    if (taken_) ini_.StopRecording();
    taken_ = false;
    before_.reset();
}

// ---- files -------------------------------------------------------------------------------------

bool IsTextFile(std::string_view path) {
    // A missing file is never text, whatever its extension. The extension is lowercased, so ".TXT"
    // matches.
    if (!FileExists(NativePath(path))) return false;
    const std::string ext = LowerCase(ExtractFileExt(ExtractFileName(path)));
    for (std::string_view known : {".txt", ".log", ".ini", ".bat", ".cmd"})
        if (ext == known) return true;
    return false;
}

std::string OpenWithFolder(std::string_view buildFolder) {
    const std::string joined = JoinPath(ExcludeTrailingSeparator(buildFolder), "bin\\CMPData\\tools\\OpenWith");
    const std::string resolved = ResolvePathIgnoreCase(joined);
    // When no existing folder matches ignoring case, the joined path is used as given, so a folder
    // not yet created still has a path.
    return resolved.empty() ? joined : resolved;
}

bool OpenWithInstalled(std::string_view buildFolder) {
    // A blank build folder never counts as installed, so ToggleOpenWithTool tries to install.
    if (Trim(buildFolder).empty()) return false;
    const std::string folder = OpenWithFolder(buildFolder);
    return !FindFileIgnoreCase(folder, "Kelvarn.exe").empty() && !FindFileIgnoreCase(folder, "Kelvarn.ini").empty();
}

std::string ToggleOpenWithTool(std::string_view buildFolder, std::string_view launcher, std::string_view program) {
    const std::string folder = OpenWithFolder(buildFolder);
    if (OpenWithInstalled(buildFolder)) {
        const std::string exe = FindFileIgnoreCase(folder, "Kelvarn.exe");
        const std::string ini = FindFileIgnoreCase(folder, "Kelvarn.ini");
        // Removal stops at the first failed delete: if the exe cannot be removed, the ini is not
        // tried.
        if (!DeleteFilePath(exe) || !DeleteFilePath(ini)) return "Unable to remove the Open-With tool from " + folder;
        return {};
    }
    if (!FileExists(NativePath(launcher))) return "Source File Missing: " + std::string(launcher);
    // The exe is copied before the ini is written; a failed copy returns its message and no ini is
    // written.
    if (std::string error = ForceCopyFile(launcher, JoinPath(folder, "Kelvarn.exe")); !error.empty()) return error;
    TMemIni ini(JoinPath(folder, "Kelvarn.ini"));
    ini.WriteString("Paths", "exec", program);
    ini.WriteString("Paths", "edit", JoinPath(ExcludeTrailingSeparator(buildFolder), "UserData\\editing"));
    // "-CMP" is the same prefix that RouteMessage turns into a LoadFolder route.
    ini.WriteString("Parameters", "1", "-CMP");
    ini.WriteString("Parameters", "2", "%1");
    return ini.UpdateFile();
}

bool ShadowToolAccepted(const TProgramState& state) {
    // The path is expanded with the current macros before the check; 1 and 10 mean version 1.10 or
    // later, as kShadowToolMessage states.
    return ToolVersionAtLeast(ExpandMacros(state, kShadowTool), 1, 10);
}

}  // namespace kelvarn
