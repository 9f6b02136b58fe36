/*
 * Tests TXMLView, a pane that reads program/bin/tags.xml and shows the tags available to the
 * loaded asset's kind as a tree. CatalogueBed builds on the outline test bed. It copies the test
 * tags file into place, creates the view over the bed's state and outline view, joins it to the
 * bus, counts activations and loads a traincar asset. Each test calls ShowAvailableTags before
 * using the tree. Entry turns a path of row indices into a catalogue node, and Point turns a node
 * into a screen point for PopupContextMenu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

#include "OutlineTestBed.h"
#include "catalogue/ui/XMLView.h"

namespace kelvarn {
namespace {

struct CatalogueBed : test::OutlineBed {
    std::unique_ptr<TXMLView> xml;
    int activated = 0;
    CatalogueBed() {
        // The view looks for tags.xml under the bed's program folder, so the copy must be in place
        // before ShowAvailableTags; ABadFileShowsInThePanesAlert overwrites it afterwards.
        test::WriteBytes(dir / "program/bin/tags.xml",
                         test::ReadBytes(std::string(KELVARN_TEST_DATA) + "/tagspec/tags.xml"));
        xml = std::make_unique<TXMLView>(state, *view);
        xml->Init(&bus);
        // Counts each run of the hook, so a test can check that showing the tags asked once for
        // the pane to come forward.
        xml->SetActivationHook([this] { ++activated; });
        // The tree needs a real size and to be shown, so that visualRect in Point gives an
        // on-screen rectangle.
        xml->resize(500, 400);
        xml->show();
        Load(Asset("car", "kind traincar\nusername \"Car\"\n"));
    }
    // Steps down one child per row index from the top node; once a step gives null, every later
    // step stays null. For example, Entry({2}) is the top's third child, or null.
    const TCatalogueNode* Entry(std::initializer_list<std::size_t> rows) const {
        const TCatalogueNode* node = xml->Catalogue().Top();
        for (std::size_t row : rows) node = node ? node->Child(row) : nullptr;
        return node;
    }
    // Selecting the node makes it the tree's current index, so the centre of its rectangle is a
    // point that maps back to that node.
    QPoint Point(const TCatalogueNode* node) const {
        xml->Select(node);
        return xml->Tree()->visualRect(xml->Tree()->currentIndex()).center();
    }
};

TEST(XMLView, ShowsTheKindExpandedAndComesToTheFront) {
    CatalogueBed bed;
    bed.xml->ShowAvailableTags("");
    QTreeView* tree = bed.xml->Tree();
    const QModelIndex top = tree->model()->index(0, 0);
    // The top row names the kind of the asset loaded in the constructor.
    EXPECT_EQ(top.data().toString(), "Kind traincar: available tags");
    EXPECT_TRUE(tree->isExpanded(top));
    EXPECT_EQ(tree->model()->rowCount(top), static_cast<int>(bed.xml->Catalogue().Top()->ChildCount()));
    // A good file runs the activation hook once and opens no alert.
    EXPECT_EQ(bed.activated, 1);
    EXPECT_FALSE(bed.xml->Alert()->IsOpen());
    // Selecting an element with a help attribute shows it in status panel 2.
    const TCatalogueNode* kind = bed.Entry({2});
    ASSERT_EQ(kind->Text(), "kind");
    bed.xml->Select(kind);
    // Bus messages carry "panel|text", so the kind tag's help text goes to panel 2.
    EXPECT_EQ(bed.bus.Count(ccStatusText, "2|The asset kind; the subsection on kinds explains them"), 1);
    bed.xml->Clear();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    // Clear empties the model and also leaves the catalogue unloaded.
    EXPECT_FALSE(bed.xml->Catalogue().Loaded());
}

TEST(XMLView, MenuNeverOnTheTopNodeAndHelpOnlyWithWiki) {
    CatalogueBed bed;
    bed.xml->ShowAvailableTags("traincar");
    bed.xml->PopupContextMenu(bed.Point(bed.xml->Catalogue().Top()));
    // The menu stays hidden for the top node.
    EXPECT_FALSE(bed.xml->ContextMenu()->isVisible());
    const TCatalogueNode* kind = bed.Entry({2});
    // With Wiki set to "0" the menu still opens, but without the help entry.
    bed.state.Settings().WriteString("Options", "Wiki", "0");  // on unless switched off, as the dialog shows
    bed.xml->PopupContextMenu(bed.Point(kind));
    EXPECT_TRUE(bed.xml->ContextMenu()->isVisible());
    EXPECT_FALSE(bed.xml->Action("mHelpOnTag")->isVisible());
    bed.xml->ContextMenu()->close();
    bed.state.Settings().WriteString("Options", "Wiki", "1");
    bed.xml->PopupContextMenu(bed.Point(kind));
    EXPECT_TRUE(bed.xml->Action("mHelpOnTag")->isVisible());
    bed.xml->ContextMenu()->close();
    // Row 1 is the kuid entry, which has no help attribute, so help stays hidden even with Wiki
    // on.
    bed.xml->PopupContextMenu(bed.Point(bed.Entry({1})));  // kuid: no help
    EXPECT_FALSE(bed.xml->Action("mHelpOnTag")->isVisible());
    bed.xml->ContextMenu()->close();
    std::string helped;
    // Replacing HelpLink captures the help path instead of following it.
    bed.xml->HelpLink = [&](const std::string& path) { helped = path; };
    bed.xml->Select(kind);
    bed.xml->Action("mHelpOnTag")->trigger();
    EXPECT_EQ(helped, "config.txt\\kind");
}

TEST(XMLView, CopiesTheTreeAndAddsToTheMainOutline) {
    CatalogueBed bed;
    bed.xml->ShowAvailableTags("");
    bed.xml->Action("mCopyTree")->trigger();
    // The copied text must equal CatalogueTreeText of the whole catalogue.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), CatalogueTreeText(bed.xml->Catalogue().Top()));
    // A tag with a default goes into the main outline, written as its tag definitions say.
    const TCatalogueNode* top = bed.xml->Catalogue().Top();
    const TCatalogueNode* offset = nullptr;
    // The entry is found by its text, because row order comes from tags.xml.
    for (std::size_t i = 0; i < top->ChildCount(); ++i)
        if (top->Child(i)->Text() == "offset") offset = top->Child(i);
    ASSERT_NE(offset, nullptr);
    bed.xml->Select(offset);
    bed.xml->Action("mAddToConfig")->trigger();
    ASSERT_NE(bed.Node("offset"), nullptr);
    // The tag is written with the default from its definition.
    EXPECT_EQ(bed.Node("offset")->Text(), "offset 0,0,0");
    // The add is one undoable edit that marks the document modified.
    EXPECT_TRUE(bed.document.Modified());
    EXPECT_TRUE(bed.document.CanUndo());
}

// Add to Config on a tag the config has keeps its value, says so in the outline's strip and selects it.
TEST(XMLView, AddToConfigSelectsTheTagThereInsteadOfReplacingIt) {
    CatalogueBed bed;
    bed.Load(bed.Asset("kuids", "kind traincar\nkuid <kuid:123456:5003>\nusername \"Table fx\"\n"));
    bed.xml->ShowAvailableTags("");
    const std::string before = bed.document.ConfigFileText();
    const TCatalogueNode* top = bed.xml->Catalogue().Top();
    for (const char* name : {"kuid", "username"}) {
        const TCatalogueNode* entry = nullptr;
        for (std::size_t i = 0; i < top->ChildCount(); ++i)
            if (top->Child(i)->Text() == name) entry = top->Child(i);
        ASSERT_NE(entry, nullptr) << name;
        // Selecting kind in the outline first shows that the later selection really moved to the
        // existing tag.
        bed.Select("kind");
        bed.xml->Select(entry);
        bed.xml->Action("mAddToConfig")->trigger();
        // The config text is unchanged for a tag the asset already holds.
        EXPECT_EQ(bed.document.ConfigFileText(), before) << name;
        EXPECT_EQ(bed.view->Selected(), bed.Node(name)) << name;
        EXPECT_TRUE(bed.view->Alert()->IsOpen()) << name;
    }
    // Neither add recorded an edit.
    EXPECT_FALSE(bed.document.Modified());
    EXPECT_FALSE(bed.document.CanUndo());
}

TEST(XMLView, ABadFileShowsInThePanesAlert) {
    CatalogueBed bed;
    // An unclosed root element, written after construction, is read at the next ShowAvailableTags.
    test::WriteBytes(bed.dir / "program/bin/tags.xml", "<TAGS>");
    bed.xml->ShowAvailableTags("");
    EXPECT_TRUE(bed.xml->Alert()->IsOpen());
    EXPECT_TRUE(ContainsStr(bed.xml->Alert()->Text(), "tags.xml")) << bed.xml->Alert()->Text();
    EXPECT_EQ(bed.xml->Tree()->model()->rowCount(), 0);
}

}  // namespace
}  // namespace kelvarn
