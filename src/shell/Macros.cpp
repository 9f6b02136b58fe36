#include "shell/Macros.h"

#include <optional>
#include <utility>

#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Does the macro (ASCII, from "%" to "%") stand at `at` in the text, its letters in any case? No byte
// of a multi-byte UTF-8 character is ASCII, so a byte-wise comparison that folds ASCII letters serves.
bool MacroAt(std::string_view text, std::size_t at, std::string_view macro) {
    if (text.size() - at < macro.size()) return false;
    for (std::size_t k = 0; k < macro.size(); ++k)
        if (AsciiLower(text[at + k]) != AsciiLower(macro[k])) return false;
    return true;
}

std::string LastComponent(std::string_view folder) { return ExtractFileName(ExcludeTrailingSeparator(folder)); }

// Names between two percent signs in text the user wrote become the environment variables of those
// names (an unknown or empty name: nothing); a single "%" left over stays. The values are not read
// again, so one that holds its own name between percent signs is taken as it is.
void AppendWithEnvironment(const TProgramState& state, std::string_view literal, std::string& out) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = literal.find('%', pos);
        const std::size_t close = open == std::string_view::npos ? open : literal.find('%', open + 1);
        if (close == std::string_view::npos) break;
        out.append(literal, pos, open - pos);
        const std::string name(literal.substr(open + 1, close - open - 1));
        if (state.Environment && !name.empty()) out += state.Environment(name);
        pos = close + 1;
    }
    out.append(literal, pos);
}

// `nested`: the text is a folder setting's own, whose folder settings are not expanded again.
std::string Expand(const TProgramState& state, std::string_view input, bool nested);

// The backup or support folder: the setting, whose own macros are expanded (it may be "%bin%\old"),
// or the program folder's sub-folder.
std::string FolderSetting(const TProgramState& state, const SettingKey& key, std::string_view sub, bool expand) {
    const std::string folder = ReadSetting(state.Settings(), key);
    if (folder.empty()) return state.ProgramFolder + std::string(sub);
    return expand ? Expand(state, folder, true) : folder;
}

// One pass from the start of the text to its end: a macro is replaced where it stands, and the text a
// macro puts in (a folder, a file name, a KUID) is never read as a macro, so that a name on disk such as
// "JOS%20v2%20track" reaches its user whole. What is left between two percent signs in the text as
// written names an environment variable.
std::string Expand(const TProgramState& state, std::string_view input, bool nested) {
    // Most texts hold no macro: they are returned before any setting is read (scripts expand every
    // parameter of every line).
    if (input.find('%') == std::string_view::npos && input.find('\xC2') == std::string_view::npos) return std::string(input);
    const std::string text = ReplaceAll(ReplaceAll(input, kMiddleDot, " "), kPilcrow, " ");
    if (text.find('%') == std::string::npos) return text;

    // A script running on an asset of a batch names that asset, not the main window's.
    const std::string pathFile = state.MacroAssetPathFile();
    const std::string& fileName = state.MacroAssetFileName();
    const TPaths& paths = state.Paths;
    const std::pair<std::string_view, std::string> fixed[] = {
        {"%kuidf%", KuidForFileName(state.MacroAssetKuid())},
        {"%kuid%", state.MacroAssetKuid()},
        {"%pfe%", pathFile},
        {"%pf%", RemoveFileExt(pathFile)},
        {"%p%", state.MacroAssetPath()},
        {"%fe%", fileName},
        {"%f%", RemoveFileExt(fileName)},
        {"%e%", ExtractFileExt(fileName)},
        {"%app%", ExcludeTrailingSeparator(state.ProgramFolder)},
        {"%backup%", FolderSetting(state, keys::Backup, "backup", !nested)},
        {"%bin%", state.ProgramFolder + "bin"},
        {"%log%", state.ProgramFolder + "log"},
        {"%scripts%", state.ProgramFolder + "scripts"},
        {"%support%", FolderSetting(state, keys::Support, "support", !nested)},
        {"%2004%", paths.TRS2004},
        {"%2006%", paths.TRS2006},
        {"%TC%", paths.TC},
        {"%2009%", paths.TS2009},
        {"%2010%", paths.TS2010},
        {"%2012%", paths.TS12},
        {"%TS12%", paths.TS12},
        {"%trainz%", paths.Trainz},
        {"%trs%", LastComponent(paths.Trainz)},
        {"%strell%", paths.Strellworks},
        {"%build%", paths.Build},
        {"%userID%", ReadSetting(state.Settings(), keys::UserID)},
        {"%assetID%", state.MacroAssetId()},
    };
    // Two macros that ask the system, only when the text holds them.
    std::optional<std::string> assoc, tetdata;
    auto associated = [&]() -> const std::string& {
        if (!assoc) assoc = state.AssociatedProgram ? state.AssociatedProgram(fileName) : std::string();
        return *assoc;
    };
    // The first folder of the TETData setting that exists below the simulator folder; with none, the
    // macro is left to the environment.
    auto tetFolder = [&]() -> const std::string& {
        if (tetdata) return *tetdata;
        tetdata.emplace();
        if (paths.Trainz.empty()) return *tetdata;
        TTokens tokens;
        const int count = SplitByCharSet(ReadSetting(state.Settings(), keys::TETData), tokens, ",;");
        for (int i = 0; i < count && i < kMaxTokens; ++i) {
            const std::string token = Trim(tokens[i]);
            if (token.empty()) continue;
            if (const std::string folder = JoinPath(paths.Trainz, token); DirectoryExists(folder)) {
                *tetdata = folder;
                break;
            }
        }
        return *tetdata;
    };

    std::string out;
    std::size_t literal = 0;  // where the text not yet copied begins
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::string_view macro;
        const std::string* value = nullptr;
        for (const auto& [name, v] : fixed)
            if (MacroAt(text, at, name)) {
                macro = name, value = &v;
                break;
            }
        if (!value && MacroAt(text, at, "%assoc%")) macro = "%assoc%", value = &associated();
        if (!value && MacroAt(text, at, "%tetdata%") && !tetFolder().empty()) macro = "%tetdata%", value = &tetFolder();
        if (!value) {
            ++at;
            continue;
        }
        AppendWithEnvironment(state, std::string_view(text).substr(literal, at - literal), out);
        out += *value;
        at += macro.size();
        literal = at;
    }
    AppendWithEnvironment(state, std::string_view(text).substr(literal), out);
    return out;
}

}  // namespace

std::string BackupFolderPath(const TProgramState& state) { return ExpandMacros(state, "%backup%"); }

std::string ExpandMacros(const TProgramState& state, std::string_view input) { return Expand(state, input, false); }

}  // namespace kelvarn
