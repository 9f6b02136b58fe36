// New Asset, Clone and the clone's new identity, on the outline.
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "catalogue/AssetPages.h"
#include "catalogue/ConfigWriter.h"
#include "catalogue/KuidMap.h"
#include "catalogue/OutlineDocument.h"
#include "shell/CloneNumber.h"
#include "shell/CommandBus.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

constexpr std::string_view kNewNeedsUser = "Options/UserData/TRS User ID\rmust be set before new assets can be created";
constexpr std::string_view kCloneNeedsIds =
    "Options/NextCloneID and Options/UserData/TRS User ID\rmust be set before assets can be cloned";
constexpr int kNewAssetSize = 800170;
constexpr int kCloneSize = 800275;

// A setting read as text, blank when it is no integer (such a value counts as missing).
std::string IntegerSetting(const TProgramState& state, const SettingKey& key) {
    const std::string text = Trim(ReadSetting(state.Settings(), key));
    long long value = 0;
    if (text.empty()) return {};
    const std::string_view digits = text.front() == '-' ? std::string_view(text).substr(1) : std::string_view(text);
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    return TryParseInt(text, value) ? text : std::string();
}

std::string ParentWithSeparator(std::string_view folder) {
    if (folder.empty()) return {};
    return PageTarget(ExtractFileDir(folder), "");
}

// The outermost folder of `target` that does not exist yet: what making `target` creates, and what
// a failure removes again.
std::string FirstMissingFolder(const std::string& target) {
    std::filesystem::path p = FsPath(target);
    std::filesystem::path missing;
    std::error_code ec;
    // A link that names nothing is an entry too: nothing is made through it.
    while (!p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, ec))) {
        missing = p;
        if (p == p.parent_path()) break;
        p = p.parent_path();
    }
    return missing.empty() ? std::string() : PathString(missing);
}

// The tags of a new asset's config, as the tag gate writes them; empty with the refusal in `refusal`.
std::vector<std::string> NewConfigTags(const std::string& kuid, const std::string& kind, std::string& refusal) {
    std::vector<std::string> tags;
    for (const auto& [name, value, valueKind] : {std::tuple{"kuid", kuid, int(vkAuto)}, std::tuple{"kind", kind, int(vkQuoted)}}) {
        tags.push_back(TagEditText(name, value, valueKind, false, refusal));
        if (!refusal.empty()) return {};
    }
    return tags;
}

// The config of a new asset, written where nothing of that name exists yet.
std::string WriteNewConfig(const std::string& folder, const std::vector<std::string>& tags) {
    TOutlineNode root("config.txt");
    for (const std::string& tag : tags) TOutlineBuilder::Append(root, tag, 0, false);
    const std::string file = JoinPath(folder, "config.txt");
    const std::string scratch = JoinPath(folder, "config.txt.new");
    if (std::string error = WriteFileAtomic(scratch, WriteConfigBytes(&root, TextEncoding::Utf8, false)); !error.empty())
        return error;
    std::string error = RenameNoReplace(scratch, file);
    if (!error.empty()) DeleteFilePath(scratch);
    return error;
}

// The tags FinishClone sets, with the value kinds their check uses: the KUID, the user name, the
// description when one was given (its line breaks kept) and the current build when there is one.
std::vector<std::tuple<const char*, std::string, int>> CloneIdentity(const TCloneFields& fields, const std::string& build) {
    std::vector<std::tuple<const char*, std::string, int>> tags{{"kuid", fields.kuid, int(vkAuto)},
                                                                {"username", fields.username, int(vkQuoted)}};
    if (!fields.description.empty()) tags.emplace_back("description", ReplaceAll(fields.description, "\r\n", "\n"), int(vkQuoted));
    if (!build.empty()) tags.emplace_back("trainz-build", build, int(vkAuto));
    return tags;
}

// The KUID with another content number (its third field).
std::string WithCloneNumber(const std::string& kuid, long long number) {
    const std::size_t first = kuid.find(':');
    const std::size_t second = first == std::string::npos ? first : kuid.find(':', first + 1);
    if (second == std::string::npos) return kuid;
    const std::size_t end = kuid.find_first_of(":>", second + 1);
    return kuid.substr(0, second + 1) + std::to_string(number) + (end == std::string::npos ? "" : kuid.substr(end));
}

}  // namespace

void TOutlineDocument::NewAsset(IAssetPages& pages) {
    IMessageSink& messages = *state_.Messages;
    if (IntegerSetting(state_, keys::UserID).empty()) {
        messages.ShowMessage(kNewNeedsUser, "", MessageKind::Error);
        return;
    }
    TNewAssetFields fields;
    fields.kinds = state_.AssetKinds;
    fields.location = ParentWithSeparator(state_.AssetPath());
    if (!pages.NewAssetDialog(kNewAssetSize, "New Asset ", fields)) return;
    // OK completes a number into the user's KUID, and the KUID so made is what the check judges.
    fields.kuid = NewKuidExit(fields.kuid, ReadUserKuidId(state_));

    // The disc may have changed since the page checked it.
    const TPageCheck check = NewPageCheck(fields, BackupFolderPath(state_));
    if (!check.enabled) {
        messages.ShowMessage(check.reason, "", MessageKind::Error);
        return;
    }
    // The tags pass the tag gate before any folder is made.
    std::string refusal;
    const std::vector<std::string> tags = NewConfigTags(Trim(fields.kuid), fields.kind, refusal);
    if (!refusal.empty()) {
        messages.ShowMessage(refusal, "", MessageKind::Error);
        return;
    }
    const std::string folder = PageTarget(fields.location, fields.folderName);
    const std::string made = FirstMissingFolder(folder);
    if (made.empty() || !ForceDirectories(folder)) {
        messages.ShowMessage("Unable to create the folder " + folder, "", MessageKind::Error);
        return;
    }
    if (std::string error = WriteNewConfig(folder, tags); !error.empty()) {
        DeleteFolderTree(made);
        messages.ShowMessage(error, "", MessageKind::Error);
        return;
    }
    state_.SendCommand(ccAddNewAsset, folder);
}

void TOutlineDocument::CloneAsset(IAssetPages& pages) {
    const std::string source = !state_.AssetPath().empty() ? state_.AssetPath() : shownFolder_;
    if (source.empty() || !root_) return;
    IMessageSink& messages = *state_.Messages;
    // The number proposed is the file's next one now (another copy of the program may have moved it).
    state_.Settings().Refresh();
    const std::string user = IntegerSetting(state_, keys::UserID);
    const std::string next = IntegerSetting(state_, keys::NextCloneID);
    if (user.empty() || next.empty()) {
        messages.ShowMessage(kCloneNeedsIds, "", MessageKind::Error);
        return;
    }
    auto topValue = [this](std::string_view name) { return ValueWithLineBreaks(FindChildByName(root_.get(), name)); };
    TCloneFields fields;
    fields.kuid = "<kuid:" + user + ":" + next + ">";
    fields.username = "CLONE OF: " + topValue("username");
    fields.description = "CLONE OF " + UpperCase(RemoveChars(topValue("kuid"), "<>")) + ": " + topValue("description");
    fields.location = ParentWithSeparator(source);
    fields.name = "CLONE OF " + ExtractFileName(source);
    fields.source = source;
    if (!pages.CloneAssetDialog(kCloneSize, "Clone: " + source, fields)) return;
    fields.kuid = CloneKUIDExit(fields.kuid, ReadUserKuidId(state_));

    const TPageCheck check = ClonePageCheck(fields, BackupFolderPath(state_), source);
    if (!check.enabled) {
        messages.ShowMessage(check.reason, "", MessageKind::Error);
        return;
    }
    // The clone's new identity passes the tag gate before anything is copied: a value refused after
    // the copy would leave a clone under its source's name.
    for (const auto& [name, value, valueKind] : CloneIdentity(fields, state_.Paths.Build)) {
        std::string refusal;
        TagEditText(name, value, valueKind, false, refusal);
        if (!refusal.empty()) {
            messages.ShowMessage(refusal, "", MessageKind::Error);
            return;
        }
    }
    const std::string target = PageTarget(fields.location, fields.name);
    const std::string made = FirstMissingFolder(target);
    // A clone is a copy of its own: linked files and folders are copied as what they hold, so that
    // nothing the clone saves lands in its source.
    const std::string error = made.empty() ? "Unable to create the folder " + target + ": it exists"
                                           : CopyFolder(source, target, FolderLinks::Follow);
    if (!error.empty()) {
        // Nothing half-copied stays behind.
        if (!made.empty()) DeleteFolderTree(made);
        messages.ShowMessage("File error copying folder\n" + error, "", MessageKind::Error);
        return;
    }
    clone_ = fields;
    cloneFolder_ = target;
    cloneProposal_ = next;
    state_.SendCommand(ccAddClonedAsset, target);
}

void TOutlineDocument::FinishClone(std::string_view folder, TKuidMap& kuidMap) {
    auto same = [](std::string_view a, std::string_view b) {
        return !a.empty() && ExcludeTrailingSeparator(NativePath(a)) == ExcludeTrailingSeparator(NativePath(b));
    };
    // Only the clone itself, loaded here, is rewritten: another asset shown (a refused load, a
    // cancelled save question) keeps its identity.
    if (!root_ || !same(folder, cloneFolder_) || !same(shownFolder_, folder)) {
        state_.Messages->ShowMessage("Clone not finished: " + std::string(folder), "", MessageKind::Error);
        return;
    }
    TCloneFields fields = clone_;
    const std::string cloneFolder = cloneFolder_;
    const std::string proposal = cloneProposal_;
    clone_ = {};
    cloneFolder_.clear();
    cloneProposal_.clear();

    // The clone number is taken now, from the settings file: another copy of the program may have
    // taken the one proposed while the dialog was open, and a clone that kept the proposal then gets
    // the next free one. A number the user typed is the clone's, and moves the counter on only when
    // it is the next one.
    TTokens parts;
    SplitByCharSet(fields.kuid, parts, ":>");
    if (const std::optional<long long> number = CloneNumberValue(parts[2])) {
        const bool kept = CloneNumberValue(proposal) == number;
        const TCloneNumber taken = kept ? TakeCloneNumber(state_.Settings(), *number)
                                        : TakeCloneNumber(state_.Settings(), *number, number);
        if (!taken.error.empty()) state_.Messages->ShowMessage(taken.error, "", MessageKind::Error);
        if (taken.number != *number) fields.kuid = WithCloneNumber(fields.kuid, taken.number);
    }

    for (const auto& [name, value, valueKind] : CloneIdentity(fields, state_.Paths.Build)) SetTagByPath(std::string("\\") + name, value);

    SetNodeFlags(root_.get(), 0, nfModified);
    SetChildFlags(root_.get(), 0, nfModified);
    modified_ = false;
    Changed();

    const std::string file = configFile_.empty() ? JoinPath(cloneFolder, "config.txt") : configFile_;
    const std::string saved = SaveConfig(file, false);
    if (IsSaveFailure(saved)) {
        state_.Messages->ShowMessage(saved, "", MessageKind::Error);
        return;
    }
    if (!saved.empty()) state_.Messages->ShowMessage(saved.substr(1), "", MessageKind::Information);
    kuidMap.Add(LowerCase(fields.kuid), ExcludeTrailingSeparator(cloneFolder));
    // As a load of the clone's config would have set them.
    state_.SetAssetKuid(GetValueByPath("config.txt\\kuid"));
    TTokens tokens;
    SplitByCharSet(fields.kuid, tokens, ":");
    state_.CurrentKuid = tokens[1];
}

}  // namespace kelvarn
