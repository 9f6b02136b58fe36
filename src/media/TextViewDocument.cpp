/*
 * Bridges files on disk and the text view: bytes decode into a TTextDocument plus the UTF-8 text
 * shown, and the view's text goes back into that same TTextDocument to be encoded and written
 * atomically. It also holds the view's small rules: tab widths, save prompts and read-only program
 * files.
 */
#include "media/TextViewDocument.h"

#include <algorithm>
#include <filesystem>

#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/Text.h"

namespace kelvarn {

TTextViewDocument DocumentFromBytes(std::string_view bytes) {
    TTextViewDocument document;
    document.notText = DecodeDocument(bytes, document.file);
    // An empty reason means the codec accepted the bytes, so the shown text comes from the decoded
    // lines.
    if (document.notText.empty()) {
        document.text = DocumentText(document.file);
        return document;
    }
    // Shown as far as it can be: every line end as one "\n".
    const std::string shown = DecodeText(bytes).text;
    TLineSplitter lines{shown};
    std::string_view line;
    TLineEnd end;
    while (lines.Next(line, end)) {
        document.text.append(line);
        // TLineEnd::None marks a last line with no end, so a file without a final line end shows
        // none.
        if (end != TLineEnd::None) document.text.push_back('\n');
    }
    return document;
}

std::string DocumentToBytes(TTextDocument& file, std::string_view viewText) {
    // file is changed in place before encoding, so the caller must pass the TTextDocument loaded
    // for this text.
    SetDocumentText(file, viewText);
    return EncodeDocument(file);
}

std::string LoadTextViewFile(std::string_view path, TTextViewDocument& document) {
    std::string bytes;
    if (std::string error = ReadFileBytes(path, bytes); !error.empty())
        return "Unable to load file: " + ShownPath(path) + "\n" + error;
    // document is replaced only after a successful read; on a read error it keeps what it held.
    document = DocumentFromBytes(bytes);
    return {};
}

std::string SaveTextViewFile(std::string_view path, std::string_view viewText, TTextDocument& file) {
    return WriteFileAtomic(path, DocumentToBytes(file, viewText));
}

std::string NotTextMessage(std::string_view path, std::string_view why) {
    return ShownPath(path) + " is not a text file (" + std::string(why) + "); it is shown read-only";
}

int ClampTabWidth(int width) { return std::clamp(width, kMinTabWidth, kMaxTabWidth); }

double TabStopPixels(int width, double columnWidth) { return ClampTabWidth(width) * columnWidth; }

double TabColumnWidth(double averageCharWidth, double narrowAdvance, double wideAdvance) {
    // Equal positive advances mark a fixed-width font: both 8 gives 8, and with a tab width of 4 a
    // stop every 32 pixels.
    return narrowAdvance > 0 && narrowAdvance == wideAdvance ? narrowAdvance : averageCharWidth;
}

std::string CloseQueryText(std::string_view path) { return "Save File: " + ShownPath(path) + "?"; }

std::string QuerySaveText(std::string_view path) {
    return "'" + ShownPath(path) + "' may have changed.\n\nSave file to disc?";
}

bool IsShownOnlyProgramFile(const TProgramState& state, std::string_view path) {
    const std::string name = ExtractFileName(NativePath(path));
    bool shownOnly = false;
    for (std::string_view shipped : {"introduction.txt", "Release Notes.txt", "macros.txt", "effect-kind.txt"})
        if (SameText(name, shipped)) shownOnly = true;
    if (!shownOnly) return false;
    std::error_code ec;
    // If equivalent fails, for example on a path that does not exist, ec is set and the file
    // counts as ordinary.
    return std::filesystem::equivalent(FsPath(ExtractFileDir(NativePath(path))), FsPath(ExpandMacros(state, "%bin%")), ec) && !ec;
}

}  // namespace kelvarn
