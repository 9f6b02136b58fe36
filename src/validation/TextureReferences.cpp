// The modes that compare the images with what names them: "missing" (named but absent; stock
// images are made), "unreferenced" (present but named by nothing; offered for deletion) and
// "duplicate" (config values pointed at the image's descriptor).
#include <algorithm>
#include <unordered_set>

#include "catalogue/OutlineDocument.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "validation/TextureRepairWork.h"

namespace kelvarn {

namespace {

// True for names ending in .tga, .bmp or .jpg, using EndsWithText's comparison.
bool NamesImage(std::string_view name) {
    return EndsWithText(name, ".tga") || EndsWithText(name, ".bmp") || EndsWithText(name, ".jpg");
}

// The images the descriptors name, as full paths (each descriptor's names are relative to its folder).
std::vector<std::string> DescriptorImagePaths(TRepairRun& run) {
    // Each descriptor's primary and alpha names are resolved against the descriptor's own folder,
    // with a case-insensitive fallback. Empty names are skipped; duplicates are kept.
    std::vector<std::string> paths;
    for (const std::string& descriptor : run.FilesBelow({".texture.txt"})) {
        const TDescriptorImages images = run.Descriptor(descriptor);
        for (const std::string* name : {&images.Primary, &images.Alpha})
            if (!name->empty()) paths.push_back(run.Resolve(ExtractFileDir(descriptor), *name));
    }
    return paths;
}

// Returns the image-naming tag values of the run's config, as written: they are relative to the
// asset and may use '/'.
std::vector<std::string> ConfigImageNames(const TRepairRun& run) {
    std::vector<std::string> names;
    ListAssetImages(run.Check.Document, names);
    return names;
}

// The key an image is compared by: asset-relative, "\" for "/", ignoring case.
std::string ReferenceKey(const TRepairRun& run, std::string_view path) {
    // For example, "./Tex/A.TGA" joined to the folder gives "tex\a.tga", so spellings that differ
    // only in separators, case or a leading ".\" match. A path outside the folder keeps its full
    // form.
    std::string relative = run.Relative(NativePath(ReplaceChar(path, '/', '\\')));
    while (StartsWith(relative, ".\\")) relative.erase(0, 2);
    return LowerCase(relative);
}

}  // namespace

// Visits every row from the root in NextRow order. The value is trimmed only for the test, and the
// untrimmed value is the one listed.
void ListAssetImages(const TOutlineDocument& config, std::vector<std::string>& list) {
    for (const TOutlineNode* node = config.Root(); node; node = node->NextRow()) {
        const std::string value = TagValueUnquoted(node->Text());
        if (NamesImage(Trim(value))) list.push_back(value);
    }
}

// Candidates are descriptor images and config images that are not on disk. A stock .tga name that
// points into an existing folder inside the asset is made there. Whatever is still absent goes to
// the run's sorted missing list.
void FindMissingImages(TRepairRun& run, std::vector<std::string>& lines) {
    (void)lines;
    std::vector<std::string> candidates;
    for (const std::string& path : DescriptorImagePaths(run))
        if (!run.HasFile(path)) candidates.push_back(path);
    for (const std::string& name : ConfigImageNames(run)) {
        const std::string path = NativePath(JoinPath(run.Folder(), ReplaceChar(name, '/', '\\')));
        if (!run.HasFile(path)) candidates.push_back(path);
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        run.Progress(i, candidates.size());
        const std::string& path = candidates[i];
        const std::string name = ExtractFileName(path);
        const std::string folder = ExtractFileDir(path);
        // Stock images are made where the name points, when that lies inside the asset.
        if (EndsWithText(name, ".tga") && IsStockImageName(name) && run.InsideAsset(path) && DirectoryExists(folder)) {
            if (run.ReportOnly()) continue;  // a real run would make it
            MakeStockImage(folder, name);
            // Marks the files as changed, so the HasFile check just below looks again and finds
            // the image that was made.
            run.FilesChanged();
        }
        // In report-only mode the continue above skips this check, so a stock image that would be
        // made is not listed as missing.
        if (!run.HasFile(path)) run.AddMissing(path);
    }
}

void FindUnreferencedImages(TRepairRun& run, std::vector<std::string>& lines) {
    std::unordered_set<std::string> referenced;
    // References from descriptors and from the config are merged into one key set. Any image below
    // the folder whose key is absent counts as unreferenced.
    for (const std::string& path : DescriptorImagePaths(run)) referenced.insert(ReferenceKey(run, path));
    for (const std::string& name : ConfigImageNames(run))
        referenced.insert(ReferenceKey(run, JoinPath(run.Folder(), ReplaceChar(name, '/', '\\'))));

    std::vector<std::string> unreferenced;
    for (const std::string& path : run.ImagesBelow())
        if (!referenced.count(ReferenceKey(run, path))) unreferenced.push_back(path);
    if (unreferenced.empty()) return;

    lines.emplace_back("Unreferenced files: ");
    std::string question = "Delete Unreferenced Files?";
    for (const std::string& path : unreferenced) {
        lines.push_back("- " + run.Relative(path));
        question += "\r\n- " + run.Relative(path);
    }
    std::vector<std::string> scripts;
    // Script and html files are only detected, not searched; their presence adds a warning to the
    // list and to the question.
    FindFilesRecursive(JoinPath(run.Folder(), "*.*"), "*.gs*;*.htm*", scripts);
    if (!scripts.empty()) {
        lines.emplace_back("Images may be referenced by script or html files");
        question += "\r\nImages may be referenced by script or html files";
    }
    // Report-only runs and batches only list the files; the question is asked and deletion happens
    // only in an interactive real run.
    if (run.ReportOnly() || run.Check.ScriptMode) return;
    if (!run.Check.State.Messages->AskYesNo(question)) return;
    // PrepareChange backs up each file before it is deleted. A failure is reported for that file
    // and the rest are still processed.
    for (const std::string& path : unreferenced) {
        if (std::string error = run.PrepareChange(path); !error.empty()) lines.push_back(error);
        else if (!DeleteFilePath(path)) lines.push_back("Unable to delete file: " + ShownPath(path));
    }
}

// Changes a leaf tag whose value names an image to point at the texture when "<base>.texture.txt"
// exists inside the asset. For example, "body/x.tga" becomes "body/x.texture" if
// body\x.texture.txt is present.
void ReplaceImageReferences(TRepairRun& run, std::vector<std::string>& lines) {
    (void)lines;
    TOutlineDocument* config = &run.Check.Document;
    if (config->Empty()) return;
    std::vector<TOutlineNode*> nodes;
    // All rows are collected before any edit, so the loop visits the rows as they were before
    // ApplyTagEdit ran.
    for (TOutlineNode* node = config->Root()->FirstChild(); node; node = node->NextRow()) nodes.push_back(node);
    for (TOutlineNode* node : nodes) {
        if (node->HasChildren()) continue;
        const std::string quoted = TagValue(node->Text());
        const std::string value = TagValueUnquoted(node->Text());
        if (!NamesImage(value)) continue;
        // The descriptor lies in the value's own folder, beside the image it would replace.
        const std::string base = RemoveFileExt(value);
        const std::string descriptor = NativePath(JoinPath(run.Folder(), ReplaceChar(base, '/', '\\') + ".texture.txt"));
        if (!run.HasFile(descriptor) || !run.InsideAsset(descriptor)) continue;
        if (run.ReportOnly()) continue;
        TTagSpec spec = DefaultTagSpec();
        spec.Path = config->NodePath(node);
        spec.Name = node->WrittenName();
        spec.Value = base + ".texture";
        // The edited value keeps the original's quoting: a quoted value stays quoted, a bare one
        // stays bare.
        spec.ValueKind = StartsWith(quoted, "\"") ? vkQuoted : vkBare;
        config->ApplyTagEdit(spec, node);
    }
}

}  // namespace kelvarn
