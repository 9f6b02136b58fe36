/*
 * Checks the text view's document layer: bytes are decoded into shown text with "\n" line ends and
 * encoded back, so an unedited document returns its exact bytes and an edit changes only its own
 * line. Files that are not text get a message and are shown read-only. Also covers loading and
 * saving through real files, tab width limits, the close and save prompts, and the find cycle's
 * restart after a miss.
 */
#include <gtest/gtest.h>

#include "media/TextViewDocument.h"
#include "support/TestSupport.h"
#include "support/TextCodecCases.h"

namespace kelvarn {
namespace {

TEST(TextViewDocument, FilesShowTheirTextAndKeepTheirBytes) {
    for (const test::TextCase& c : test::TextCases()) {
        SCOPED_TRACE(c.what);
        TTextViewDocument doc = DocumentFromBytes(c.bytes);
        ASSERT_EQ(doc.notText, "");
        EXPECT_EQ(doc.text, c.shown);
        TTextDocument unedited = doc.file;
        EXPECT_EQ(DocumentToBytes(unedited, doc.text), c.bytes);
        EXPECT_EQ(DocumentToBytes(doc.file, test::EditedLine(doc.text)), c.edited);
    }
}

TEST(TextViewDocument, FilesThatAreNoTextAreShownButNeverWritten) {
    for (const std::string& bytes : test::NotTextCases()) {
        const TTextViewDocument doc = DocumentFromBytes(bytes);
        EXPECT_NE(doc.notText, "");
        EXPECT_EQ(doc.text.find('\r'), std::string::npos);
    }
    EXPECT_EQ(NotTextMessage("/a/b.txt", "it holds NUL bytes"),
              "/a/b.txt is not a text file (it holds NUL bytes); it is shown read-only");
}

TEST(TextViewDocument, LoadAndSaveThroughFiles) {
    test::TempDir dir;
    TTextViewDocument doc;
    const std::string missing = dir / "none.txt";
    EXPECT_EQ(LoadTextViewFile(missing, doc).rfind("Unable to load file: " + missing, 0), 0u);
    // Mixed line ends "x\r\ny\ny\r\n" show as "x\ny\ny\n". Saving with "z" appended gives each old
    // line its own end back and leaves the new tail without one.
    test::WriteBytes(dir / "a.txt", "x\r\ny\ny\r\n");
    ASSERT_EQ(LoadTextViewFile(dir / "a.txt", doc), "");
    EXPECT_EQ(doc.text, "x\ny\ny\n");
    ASSERT_EQ(SaveTextViewFile(dir / "a.txt", doc.text + "z", doc.file), "");
    EXPECT_EQ(test::ReadBytes(dir / "a.txt"), "x\r\ny\ny\r\nz");
}

TEST(TextViewDocument, TabsAndQuestions) {
    // Widths clamp to 2..20: 1 becomes 2, 21 becomes 20, and 5 stays.
    EXPECT_EQ(ClampTabWidth(1), 2);
    EXPECT_EQ(ClampTabWidth(21), 20);
    EXPECT_EQ(ClampTabWidth(5), 5);
    // A stop is columns times column width: 4 × 7.5 = 30 pixels.
    EXPECT_DOUBLE_EQ(TabStopPixels(4, 7.5), 30.0);
    // A font of one width: its characters' width; any other: its average one.
    EXPECT_DOUBLE_EQ(TabColumnWidth(7.828125, 7.8125, 7.8125), 7.8125);
    EXPECT_DOUBLE_EQ(TabColumnWidth(6.59375, 3.1, 10.2), 6.59375);
    EXPECT_EQ(CloseQueryText("/a/b.txt"), "Save File: /a/b.txt?");
    EXPECT_EQ(QuerySaveText("/a/b.txt"), "'/a/b.txt' may have changed.\n\nSave file to disc?");
}

TEST(TextViewDocument, FindCycleRestartsAfterAMiss) {
    TFindCycle cycle;
    // With no miss, the search starts at the given position. After Missed it starts once at 0,
    // then goes back to the caller's position.
    EXPECT_EQ(cycle.StartFrom(7), 7u);
    cycle.Missed();
    EXPECT_EQ(cycle.StartFrom(7), 0u);
    EXPECT_EQ(cycle.StartFrom(7), 7u);
}

}  // namespace
}  // namespace kelvarn
