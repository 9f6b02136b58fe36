/*
 * Runs the texture repair modes over one asset folder and collects their report. RepairTextures
 * checks the mode word, builds one TRepairRun that every chosen mode shares, and calls the modes
 * in table order; each mode appends report lines. The run keeps a cached folder listing, a
 * lower-cased set of those paths and the parsed descriptors. PrepareChange confines changes to the
 * asset, backs each file up at most once and marks the files as changed. The run's missing list is
 * added after all modes, and JoinRepairReport turns the lines into one message that
 * RepairTexturesAndLog also writes to the log.
 */
#include "validation/TextureRepair.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/OutlineDocument.h"
#include "shell/Backups.h"
#include "validation/AssetCheck.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ReportLog.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "validation/TextureRepairWork.h"

namespace kelvarn {

namespace fs = std::filesystem;

namespace {

// Compares ignoring case and breaks ties by the exact bytes. This is a strict order for sort and
// lower_bound, and "A.tga" sorts before "a.tga".
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = LowerCase(a), lb = LowerCase(b);
    return la != lb ? la < lb : a < b;
}

// Absolute, with links of the existing part followed, so a path cannot leave the asset through "..",
// an absolute name or a linked folder.
fs::path Settled(std::string_view path) {
    // If making the path absolute fails, the path is used as given. If resolving links fails, the
    // lexically normalized form is returned.
    std::error_code ec;
    fs::path p = fs::absolute(FsPath(path), ec);
    if (ec) p = FsPath(path);
    fs::path settled = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : settled;
}

}  // namespace

TRepairRun::TRepairRun(const TAssetCheck& check, bool reportOnly)
    : Check(check), Library(Quiet), Facade(Library), reportOnly_(reportOnly),
      folder_(ExcludeTrailingSeparator(NativePath(check.AssetFolder))) {}

// The listing is built on the first call and reused while listed_ stays set. A name must be longer
// than its extension, so a file named only ".texture" is not matched. With no extensions, the call
// just builds the listing.
std::vector<std::string> TRepairRun::FilesBelow(std::initializer_list<std::string_view> extensions) const {
    if (!listed_) {
        listing_.clear();
        FindFilesRecursive(JoinPath(folder_, "*.*"), "*.*", listing_);
        for (const std::string& path : listing_) folded_.insert(LowerCase(path));
        listed_ = true;
    }
    std::vector<std::string> result;
    for (const std::string& path : listing_) {
        const std::string name = ExtractFileName(path);
        for (std::string_view ext : extensions)
            if (EndsWithText(name, ext) && name.size() > ext.size()) {
                result.push_back(path);
                break;
            }
    }
    std::sort(result.begin(), result.end(), LessIgnoringCase);
    return result;
}

std::string TRepairRun::Relative(std::string_view path) const {
    // The prefix ends in a separator, so "C:\a" does not claim "C:\ab\x". A path outside the
    // folder comes back unchanged.
    const std::string prefix = IncludeTrailingSeparator(folder_, fs::path::preferred_separator);
    if (!StartsWith(path, prefix)) return std::string(path);
    return ReplaceChar(path.substr(prefix.size()), '/', '\\');
}

// Every component of the settled root must match the same component of the settled target, and the
// target needs at least one more component. The root itself is therefore not inside.
bool TRepairRun::InsideAsset(std::string_view path) const {
    const fs::path root = Settled(folder_);
    const fs::path target = Settled(path);
    auto r = root.begin(), t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty()) continue;  // a trailing separator
        if (t == target.end() || *r != *t) return false;
    }
    return t != target.end();
}

// An exact path that exists comes first, then a case-insensitive match. If neither exists, the
// joined path is returned for the caller to test.
std::string TRepairRun::Resolve(std::string_view folder, std::string_view name) const {
    const std::string joined = NativePath(JoinPath(folder, ReplaceChar(name, '/', '\\')));
    if (FileExists(joined)) return joined;
    const std::string found = ResolvePathIgnoreCase(joined);
    return found.empty() ? joined : found;
}

// The listed set is checked first, then the disk exactly, then ignoring case, so a file created
// after the listing is still found.
bool TRepairRun::HasFile(const std::string& path) const {
    if (!listed_) FilesBelow({});
    return folded_.count(LowerCase(path)) || FileExists(path) || !ResolvePathIgnoreCase(path).empty();
}

// Keeps missing_ sorted with LessIgnoringCase. A path that SameText matches to its sorted
// neighbour is not added again.
void TRepairRun::AddMissing(const std::string& path) {
    const auto at = std::lower_bound(missing_.begin(), missing_.end(), path, LessIgnoringCase);
    if (at != missing_.end() && SameText(*at, path)) return;
    missing_.insert(at, path);
}

// A path outside the asset gets an error. A file that does not exist yet has nothing to back up.
// Backups are keyed by the settled path, so each file is backed up once per run, however it is
// spelled.
std::string TRepairRun::PrepareChange(const std::string& path) {
    if (!InsideAsset(path)) return "Unable to process file: " + ShownPath(path);
    FilesChanged();  // whatever happens next, the files are read again
    if (!FileExists(path)) return {};
    const std::string key = Settled(path).string();
    if (backedUp_.count(key)) return {};
    if (std::string error = BackupFile(Check.State, path); !error.empty()) return error;
    backedUp_.insert(key);
    return {};
}

bool TRepairRun::LoadBitmap(const std::string& path, Image32& bitmap, int& alphaKind) {
    int compression = 0, bits = 0;
    alphaKind = 0;
    const bool loaded = Facade.LoadImage(path, bitmap, alphaKind, compression, bits);
    Library.FreeImage();
    return loaded && !bitmap.Empty();
}

const TDescriptorImages& TRepairRun::Descriptor(const std::string& path) {
    auto found = descriptors_.find(path);
    if (found == descriptors_.end()) found = descriptors_.emplace(path, ReadDescriptorImages(path)).first;
    return found->second;
}

// Empty lines are skipped. The first line gets a leading '.' and the rest follow "\r\n\t", so
// {"A","","B"} gives ".A\r\n\tB", and no lines give an empty report.
std::string JoinRepairReport(const std::vector<std::string>& lines) {
    std::string report;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        report += report.empty() ? "." : "\r\n\t";
        report += line;
    }
    return report;
}

std::string RepairTextures(const TAssetCheck& check, std::string_view mode, bool reportOnly) {
    using Mode = void (*)(TRepairRun&, std::vector<std::string>&);
    // The loop below pairs kModes[i] with kTextureRepairModes[i], so both tables must list the
    // modes in the same order.
    static constexpr Mode kModes[] = {ConvertTextureFiles, CheckImageSize,         CheckAlphaImages,
                                      MakeUniformImagesSmall, FindMissingImages, FindUnreferencedImages,
                                      ReplaceImageReferences};
    std::string word = LowerCase(Trim(mode));
    // An empty or all-blank mode runs every mode.
    if (word.empty()) word = "all";
    // A misspelt word would otherwise run nothing and say nothing.
    if (word != "all" && std::find(std::begin(kTextureRepairModes), std::end(kTextureRepairModes), word) ==
                             std::end(kTextureRepairModes)) {
        std::string modes = "all";
        for (std::string_view m : kTextureRepairModes) modes.append(", ").append(m);
        return "Repair Textures: unknown mode " + std::string(Trim(mode)) + " (the modes are " + modes + ")";
    }
    TRepairRun run(check, reportOnly);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::size(kModes); ++i)
        if (word == "all" || word == kTextureRepairModes[i]) kModes[i](run, lines);
    check.Step(0, 0);  // the gauge ends
    if (!run.Missing().empty()) {
        lines.emplace_back("Missing Files:");
        for (const std::string& path : run.Missing()) lines.push_back("- " + path);
    }
    return JoinRepairReport(lines);
}

// With no config there is nothing to check, and the report is empty.
std::string RepairTextures(const TTextureRepairContext& context, std::string_view mode) {
    if (!context.Config) return {};
    return RepairTextures(TAssetCheck{context.State, *context.Config, context.AssetFolder, context.ScriptMode,
                                      context.Progress},
                          mode, context.ReportOnly);
}

std::string RepairTexturesAndLog(TProgramState& state, TOutlineDocument& config, const std::string& folder) {
    const DateTime start = state.Clock->Now();
    // The snapshot is taken before any mode edits the config.
    config.PushUndo();
    const std::string report = RepairTextures(TAssetCheck{state, config, folder}, "all");
    std::vector<std::string> lines;
    // The leading '.' is dropped and the report is split back into its lines for the log.
    if (!report.empty()) lines = SplitString(report.substr(1), "\r\n\t");
    AddToLog(state, folder, "Repair Textures", lines, start);
    return report;
}

}  // namespace kelvarn
