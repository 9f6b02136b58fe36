/*
 * Backs the descriptor and LOD editor frames: each keeps a file's text, a parsed field set and a
 * Modified flag, and loads and saves the text through the program's text codec and one
 * TTextDocument. Field edits rewrite the text from the fields, memo edits reparse the fields from
 * the text, and the Loading flag silences both while a file loads.
 */
#include "media/ViewerEditors.h"

#include <algorithm>

#include "media/TextViewDocument.h"
#include "shell/Files.h"
#include "shell/PathText.h"

namespace kelvarn {
namespace {

// Passed to ReadFileBytes as the size limit for an edited file, 1 MiB.
constexpr std::uint64_t kMaxEditedBytes = 1ull << 20;

std::string LoadText(std::string_view path, TEditedFile& file) {
    file.Path = std::string(path);
    file.Modified = false;
    std::string bytes;
    if (ReadFileBytes(path, bytes, kMaxEditedBytes).empty() && DecodeDocument(bytes, file.File).empty()) {
        // The text with the file's own line ends, which the frames' memo conversion follows.
        file.Text.clear();
        for (const TTextLine& line : file.File.lines) file.Text.append(line.text).append(LineEndText(line.end));
        return {};
    }
    // A failed read or decode leaves an empty text and a fresh document rather than part of the
    // failed file.
    file.Text.clear();
    file.File = {};
    return "Unable to load file: " + std::string(path);
}

}  // namespace

bool TEditedFile::CloseQuery(IMessageSink& sink) {
    if (!Modified) return true;
    // A failed save is shown and leaves Modified set, so the close is refused; No drops the
    // changes by clearing the flag, and Cancel keeps them.
    switch (sink.AskYesNoCancel(CloseQueryText(Path))) {
        case Answer::Yes:
            if (std::string error = Save(); !error.empty()) sink.ShowMessage(error, {}, MessageKind::Error);
            break;
        case Answer::No: Modified = false; break;
        case Answer::Cancel: break;
    }
    return !Modified;
}

void TEditedFile::QuerySave(IMessageSink& sink) {
    if (!Modified || !sink.AskYesNo(QuerySaveText(Path))) return;
    if (std::string error = Save(); !error.empty()) sink.ShowMessage(error, {}, MessageKind::Error);
}

std::string TEditedFile::Save() {
    // The memo's line ends, whatever they are, become "\n" for the comparison with the file's lines.
    std::string lines;
    TLineSplitter split{Text};
    std::string_view line;
    TLineEnd end;
    while (split.Next(line, end)) {
        lines.append(line);
        if (end != TLineEnd::None) lines.push_back('\n');
    }
    SetDocumentText(File, lines);
    // Modified is cleared only after the write succeeds.
    if (std::string error = WriteFileAtomic(Path, EncodeDocument(File)); !error.empty()) return error;
    Modified = false;
    return {};
}

std::string TDescriptorEditor::Load(std::string_view path) {
    Loading = true;
    // ChangeCheckBox accepts image names only from this list of the folder's images.
    Images = DescriptorImageFiles(ExtractFileDir(path));
    std::string error = LoadText(path, *this);
    Fields = TextureDescriptor::Parse(Text);
    Loading = false;
    return error;
}

void TDescriptorEditor::Rewrite() {
    if (Loading) return;
    Text = Fields.Write();
    Modified = true;
}

void TDescriptorEditor::ChangeValue(int field, std::string_view value) {
    if (Loading) return;
    // For fields above 1, "-" clears the field; otherwise the value goes to SetValue, and one it
    // refuses leaves the text unchanged.
    if (field > 1 && value == "-") Fields.ClearField(field);
    else if (!Fields.SetValue(field, value)) return;
    Rewrite();
}

void TDescriptorEditor::ChangeCheckBox(int field, bool ticked) {
    if (Loading || field < 0 || field >= kDescriptorFields) return;
    // Fields 0 and 1 name images: a tick sets this path's default image only when the folder lists
    // it, else the field is set empty, as on untick; other fields take their key's first value or
    // are cleared.
    if (field < 2) {
        const std::string image = ticked ? DescriptorDefaultImage(Path) : std::string();
        const bool listed = std::find(Images.begin(), Images.end(), image) != Images.end();
        Fields.SetValue(field, listed ? image : std::string());
    } else if (ticked) {
        Fields.SetValue(field, DescriptorKeys()[static_cast<std::size_t>(field)].Values.front());
    } else {
        Fields.ClearField(field);
    }
    Rewrite();
}

void TDescriptorEditor::MemoChange(std::string_view text) {
    if (Loading) return;
    Text = std::string(text);
    Modified = true;
    Fields = TextureDescriptor::Parse(Text);
}

std::string TDescriptorEditor::Alert() const {
    return CanSave() ? std::string() : std::string("Primary texture must be defined");
}

std::string TDescriptorEditor::Save() {
    if (!CanSave()) return "Cannot save file: Primary texture is not defined";
    return TEditedFile::Save();
}

std::string TLodEditor::Load(std::string_view path) {
    Loading = true;
    MeshFiles.clear();
    std::vector<std::string> found;
    FindFiles(JoinPath(ExtractFileDir(path), "*.*"), "*.im", found, false);
    for (const std::string& file : found) MeshFiles.push_back(ExtractFileName(file));
    std::string error = LoadText(path, *this);
    Fields = LodFile::Parse(Text);
    // The fields come from the file as read; a blank file then shows the default lines, joined
    // with CR LF, while the fields stay as parsed.
    if (error.empty() && Trim(Text).empty()) Text = JoinLines(LodFile::DefaultLines(), "\r\n");
    PadRows();
    Loading = false;
    return error;
}

void TLodEditor::DataChange() {
    if (Loading) return;
    Text = Fields.Write();
    Modified = true;
}

void TLodEditor::MemoChange(std::string_view text) {
    if (Loading) return;
    Text = std::string(text);
    Modified = true;
    Fields = LodFile::Parse(Text);
    PadRows();
}

// The frame shows six rows whatever the file holds.
void TLodEditor::PadRows() {
    if (Fields.Meshes.size() < static_cast<std::size_t>(kLodEditorRows)) Fields.Meshes.resize(kLodEditorRows);
}

std::string TLodEditor::Alert() const {
    std::string alert;
    if (!Fields.Unread.empty()) alert = "Not understood, and left out when a field is changed: " + JoinLines(Fields.Unread, "  ");
    const std::vector<bool> red = RedRows();
    std::string late;
    int count = 0;
    // Only red rows beyond the shown rows are listed, numbered from 1: with six shown rows, red
    // index 7 is named "Mesh row 8".
    for (std::size_t i = kLodEditorRows; i < red.size(); ++i)
        if (red[i]) late += (count++ ? ", " : "") + std::to_string(i + 1);
    if (count > 0)
        alert += (alert.empty() ? "" : "  ") + std::string(count == 1 ? "Mesh row " : "Mesh rows ") + late +
                 " out of order, kept as the file has them: edit the text to change them";
    return alert;
}

std::vector<bool> TLodEditor::RedRows() const {
    std::vector<std::string> percents;
    // Rows missing from the file count as empty percents, so the check covers at least the shown
    // rows.
    for (std::size_t i = 0; i < std::max<std::size_t>(Fields.Meshes.size(), kLodEditorRows); ++i)
        percents.push_back(i < Fields.Meshes.size() ? Fields.Meshes[i].Percent : std::string());
    return CheckMeshOrder(percents);
}

}  // namespace kelvarn
