// The editor window's tag pages: each page editor fills its controls from the tag's value and the
// rules of TagEditorPages.h, and OK turns the shown page's fields back into the record.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

#include "catalogue/TagEditing.h"
#include "catalogue/WikiHelp.h"
#include "catalogue/ui/Editor.h"
#include "media/GridModel.h"
#include "shell/MessageSink.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "shell/ui/ColourBox.h"
#include "shell/ui/Frames.h"
#include "shell/ui/XEdit.h"

namespace kelvarn {

namespace {

// Converts UTF-8 text to a QString with an explicit length, so any embedded zero bytes stay part
// of the text.
QString Qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
// The reverse conversion: QString::toStdString yields UTF-8.
std::string Ss(const QString& text) { return text.toStdString(); }

// One width per editor section, all -1, handed to ArrangeSections wherever no section needs its
// own width; EndPage replaces only section A's entry.
constexpr std::array<int, kEditorSections> kDefaultWidths = {-1, -1, -1, -1, -1};

// Read fresh from the settings on each call; ChoosePage and bOKClick both take it.
std::string Language(const TProgramState& state) { return ReadSetting(state.Settings(), keys::Language); }

// Returns the trimmed text's number, or fallback when it does not parse: " 2.5 " gives 2.5, "abc"
// gives fallback.
double ParsedOr(const std::string& text, double fallback) {
    double value = 0;
    return TryParseDouble(Trim(text), value) ? value : fallback;
}

// Signals are blocked while the setup is applied, so the valueChanged handlers in ConnectPages do
// not take the filling for a user edit.
void SetupSpin(QDoubleSpinBox* spin, const TNumberSetup& s, const std::string& start) {
    const QSignalBlocker block(spin);
    // Integer tags always get 0 decimals, whatever decimals the setup carries.
    spin->setDecimals(s.isInt ? 0 : s.decimals);
    // Without limits the range is ±1e12, so large values are not clamped to QDoubleSpinBox's
    // default range.
    if (s.limited) spin->setRange(s.min, s.max);
    else spin->setRange(-1e12, 1e12);
    spin->setSingleStep(s.step);
    // Set last because setValue clamps to the current range and rounds to the current decimals; an
    // unparseable start shows 0.
    spin->setValue(ParsedOr(start, 0));
}

}  // namespace

// --- the enum combo

void TEnumCombo::showPopup() {
    // BeforePopup runs only on the step from closed to open, and hidePopup runs AfterPopup only on
    // the step back, so the two callbacks come in pairs.
    if (!open_) {
        open_ = true;
        if (BeforePopup) BeforePopup();
    }
    // The base popup opens after BeforePopup, so it lists the entries as BeforePopup left them.
    QComboBox::showPopup();
}

void TEnumCombo::hidePopup() {
    // The popup closes first; AfterPopup then restores the current entry.
    QComboBox::hidePopup();
    if (open_) {
        open_ = false;
        if (AfterPopup) AfterPopup();
    }
}

void TEnumCombo::keyPressEvent(QKeyEvent* event) {
    // Up or Down on a closed combo opens the list instead of stepping to the next entry, so arrow
    // keys alone never change the value.
    if (!open_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        showPopup();
        return;
    }
    // While the list is open, Escape and Delete are dropped here and never reach QComboBox's
    // handler.
    if (open_ && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete)) return;
    QComboBox::keyPressEvent(event);
}

// --- wiring of the page controls

void TEditor::ConnectPages() {
    // Bool: the check box writes the field; keys in the field set it and the box follows.
    connect(StringCheck, &QCheckBox::clicked, this, [this](bool checked) {
        // StringCheck and StringValue are shared by several pages, so the box writes "1" or "0"
        // only on the Bool page.
        if (plan_.page == TEditorPage::Bool) StringValue->setText(checked ? "1" : "0");
    });
    // The filter sends key presses to PageEvent, which handles digits and spaces on the Bool page.
    StringValue->installEventFilter(this);
    // A bare number in the KUID field is completed when the field is left.
    connect(StringValue, &QLineEdit::editingFinished, this, [this] {
        // Runs on every editingFinished, but acts only on the String page with the KUID character
        // class.
        if (plan_.page != TEditorPage::String || plan_.charClass != ctKuid) return;
        // CompleteKuid gets the field text, the UserID setting and the current KUID. The text is
        // replaced only when the result differs, so an already complete value is left untouched.
        const std::string done = CompleteKuid(Ss(StringValue->text()), ReadSetting(state_.Settings(), keys::UserID),
                                              state_.CurrentKuid);
        if (done != Ss(StringValue->text())) StringValue->setText(Qs(done));
    });
    // Enum: the value's entry leaves the list while it is open; a chosen entry comes back cleaned.
    EnumCombo->BeforePopup = [this] {
        // The blocker keeps the removal and the index reset from emitting index signals.
        const QSignalBlocker block(EnumCombo);
        // Row 0 holds the value itself, put there by EditEnum. It is kept in enumCurrent_ before
        // removal, so the open list shows only the choices.
        enumCurrent_ = Ss(EnumCombo->currentText());
        if (EnumCombo->count() > 0) EnumCombo->removeItem(0);
        // Index -1 leaves no entry preselected in the open list.
        EnumCombo->setCurrentIndex(-1);
    };
    EnumCombo->AfterPopup = [this] {
        const QSignalBlocker block(EnumCombo);
        // Closed without a choice: the value stays what it was.
        EnumCombo->insertItem(0, Qs(enumCurrent_));
        EnumCombo->setCurrentIndex(0);
    };
    connect(EnumCombo, &QComboBox::activated, this, [this](int index) {
        // Index -1 means no entry and is ignored.
        if (index < 0) return;
        // CleanEntry gets the tag type, the entry text and Record.Ext. Its result is what
        // AfterPopup puts at row 0, and PageFields then reads it through currentText.
        enumCurrent_ = CleanEntry(TagTypeOf(Record), Ss(EnumCombo->itemText(index)), Record.Ext);
    });
    // Set: checking builds the value; Ctrl+I, Ctrl+T and Ctrl+U invert, check and uncheck all.
    connect(SCheck, &QListWidget::itemChanged, this, [this] { SetChecksChange(); });
    // The filter gives PageEvent the Ctrl+I, Ctrl+T and Ctrl+U keys.
    SCheck->installEventFilter(this);
    connect(SetValue, &QLineEdit::textEdited, this, [this] {
        // textEdited fires only for the user's typing. setChanged_ tells StoreRecord and
        // PageFields that the value was edited.
        if (!filling_) setChanged_ = true;
    });
    // Numbers: a change by the user is what OK takes, and so is a number typed, even one that reads
    // as the value shown (0.12 typed where 0.12345 shows as 0.12); the step label's clicks change
    // the step.
    connect(NumberValue, &QDoubleSpinBox::valueChanged, this, [this] {
        // Compares with numberFilled_, recorded by EditNumber. Stepping back to the start clears
        // the flag again: filled 5, stepped to 6 gives true, and back to 5 gives false.
        if (!filling_) numberChanged_ = NumberValue->value() != numberFilled_;
    });
    // The spin box's inner line edit reports typing. numberTyped_ stays set until OpenPlan clears
    // it, so PageFields reports a change even when the typed number equals the one shown.
    connect(NumberValue->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this] {
        if (!filling_) numberTyped_ = true;
    });
    // One pair of connections per element spin box; i and spin are captured by value.
    for (std::size_t i = 0; i < NListElement.size(); ++i) {
        QDoubleSpinBox* spin = NListElement[i];
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, i, spin] {
            if (filling_) return;
            // Stepped, the element shows a value of the spin box's own making.
            if (i < nlistTypedText_.size() && Ss(spin->cleanText()) != nlistTypedText_[i]) nlistTypedText_[i].clear();
            // Every change to an element rebuilds NListValue.
            NListChange();
        });
        connect(spin->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this, i, spin] {
            if (filling_) return;
            // The vectors are sized by OpenPlan, so index i is checked against their size first.
            if (i < nlistTyped_.size()) nlistTyped_[i] = true;
            // The exact typed text is kept, so EditedNumberList can write it as typed rather than
            // as the spin box formats it.
            if (i < nlistTypedText_.size()) nlistTypedText_[i] = Ss(spin->cleanText());
            NListChange();
        });
    }
    // Mouse presses on either step label reach PageEvent, which changes the step.
    NumberStep->installEventFilter(this);
    LabelE0_1->installEventFilter(this);
    // activated fires only on a user choice, and IDComboChange runs only while section A shows the
    // combo, that is, in the chooser.
    connect(IDCombo, &QComboBox::activated, this, [this] {
        if (ShownPage(esA) == epCombo) IDComboChange();
    });
    // Opens the colour dialog, which writes its result into StringValue.
    connect(ColourButton, &QPushButton::clicked, this, [this] { EditColour(); });
}

// A true result from PageEvent consumes the event; anything else goes to QDialog's filter.
bool TEditor::eventFilter(QObject* watched, QEvent* event) {
    if (PageEvent(watched, event)) return true;
    return QDialog::eventFilter(watched, event);
}

bool TEditor::PageEvent(QObject* watched, QEvent* event) {
    // On the Bool page, a typed digit or space is handed to BoolFieldKey with the current text.
    // The result replaces the field and sets the check box, and returning true keeps the key from
    // the line edit.
    if (watched == StringValue && event->type() == QEvent::KeyPress && plan_.page == TEditorPage::Bool) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys with no text or other characters, such as arrows and letters, pass on unchanged.
        if (text.size() != 1 || !(text[0].isDigit() || text[0] == ' ')) return false;
        const std::string value = BoolFieldKey(Ss(StringValue->text()), char32_t(text[0].unicode()));
        StringValue->setText(Qs(value));
        StringCheck->setChecked(value == "1");
        return true;
    }
    if (watched == SCheck && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without Ctrl, the list's ordinary keys work as usual.
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        const int k = key->key();
        if (k != Qt::Key_I && k != Qt::Key_T && k != Qt::Key_U) return false;
        {
            // itemChanged is blocked so SetChecksChange runs once after all items change, not once
            // per item.
            const QSignalBlocker block(SCheck);
            for (int i = 0; i < SCheck->count(); ++i) {
                QListWidgetItem* item = SCheck->item(i);
                const bool on = k == Qt::Key_T || (k == Qt::Key_I && item->checkState() != Qt::Checked);
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }
        }
        // A single rebuild of the set value after the whole change.
        SetChecksChange();
        return true;
    }
    if ((watched == NumberStep || watched == LabelE0_1) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only left and right clicks change the step; other buttons pass on.
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
        // StepAfterClick gets the current step, whether the left button was used, and whether the
        // tag is an integer. SetStep then applies the new step to every spin box and both labels.
        SetStep(StepAfterClick(number_.step, mouse->button() == Qt::LeftButton, number_.isInt));
        return true;
    }
    return false;
}

// --- the shared steps

void TEditor::BeginPage(int size, const std::string& name) {
    // filling_ stays true until EndPage, so handlers fired while the controls are filled neither
    // mark changes nor rebuild values.
    filling_ = true;
    ResetEditor(size);
    ShowTagLabel(name, plan_.translation);
    TagValue->setText(Qs(name));
    // The name is added only when it is missing, so a repeated open does not list it twice, and it
    // is then selected.
    if (IDCombo->findText(Qs(name)) < 0) IDCombo->addItem(Qs(name));
    IDCombo->setCurrentIndex(IDCombo->findText(Qs(name)));
    // The status line: a user tag's definition among the config's extensions, else the help text.
    std::string status = HelpDescription(Record.Help);
    // With no help text, the record's path is the status line.
    if (status.empty()) status = Record.Path;
    if (plan_.page == TEditorPage::UserTag || plan_.page == TEditorPage::UserTable)
        if (std::string definition = TagDefinition ? TagDefinition(name) : std::string(); !definition.empty())
            status = definition;
    HelpLabel->setText(Qs(status));
}

// Finishes what BeginPage started. pages holds one page id per section, with -1 for an empty
// section.
void TEditor::EndPage(int size, const std::array<int, kEditorSections>& pages, QWidget* focus) {
    // Section A is as wide as the tag's name needs, at least its default.
    std::array<int, kEditorSections> widths = kDefaultWidths;
    // For example, a name 60 pixels wide gives max(100, 76) = 100, and one 120 pixels wide gives
    // 136.
    if (pages[esA] == epLabel) widths[esA] = std::max(100, QFontMetrics(PLabel->font()).horizontalAdvance(PLabel->text()) + 16);
    ArrangeSections(pages, widths);
    bEditHelp->show();
    // The translation controls show only when the plan asks for them.
    if (plan_.translation) {
        for (QWidget* w : std::initializer_list<QWidget*>{TranslateLabel, TranslateValue, BigTranslateLabel, BigTranslateValue})
            w->show();
    }
    // A positive size places the window at the mouse; a negative one leaves it where it is.
    if (size > 0) PositionAtCursor(40, 40, focus);
    else focus_ = focus;
    // Cleared last, after every setText above, so handler calls from here on count as user edits.
    filling_ = false;
}

// Entry point for editing one tag: fills the record, chooses its page and opens it. IDCombo is
// cleared, so it holds only the name that BeginPage adds.
void TEditor::TagEditor(const std::string& path, const std::string& name, const std::string& value) {
    Record.Path = path;
    Record.Name = name;
    Record.Value = value;
    ResetEditor(-1);
    IDCombo->clear();
    EditPath = path;
    // plan_ carries the page, size, character class, message and translation flag that OpenPlan
    // and the page editors read.
    plan_ = ChoosePage(Record, Language(state_));
    OpenPlan(plan_.size, name, value);
    // EditPath is set both before and after the opening, so the path stays the tag's path whatever
    // the page editors do.
    EditPath = path;
}

// Clears the change flags and typed-element state, then dispatches to the page editor. EditPath is
// saved and restored around the page editor, so the caller's path survives.
void TEditor::OpenPlan(int size, const std::string& name, const std::string& value) {
    numberChanged_ = nlistChanged_ = numberTyped_ = setChanged_ = false;
    // One typed flag and one typed text per element spin box, all cleared.
    nlistTyped_.assign(NListElement.size(), false);
    nlistTypedText_.assign(NListElement.size(), std::string());
    const std::string keepPath = EditPath;
    switch (plan_.page) {
        // The Message page shows the plan's message and the tag label without translation.
        case TEditorPage::Message:
            ShowNotEditable(size, plan_.message);
            ShowTagLabel(name, false);
            break;
        case TEditorPage::List: EditList(size, name); break;
        case TEditorPage::UserTable: EditUserTable(size, name); break;
        case TEditorPage::UserTag: EditUserTag(size, name, value); break;
        case TEditorPage::Memo: EditMemo(size, name, value); break;
        case TEditorPage::String: EditString(size, name, value, plan_.charClass); break;
        case TEditorPage::Bool: EditBool(size, name, value); break;
        case TEditorPage::Enum: EditEnum(size, name, value); break;
        case TEditorPage::Set: EditSet(size, name, value); break;
        case TEditorPage::Number: EditNumber(size, name, value); break;
        case TEditorPage::NumberList: EditNumberList(size, name, value); break;
    }
    EditPath = keepPath;
}

// --- the page editors

void TEditor::EditString(int size, const std::string& name, const std::string& value, TCharType charClass) {
    BeginPage(size, name);
    // The character class limits what can be typed into the field.
    StringValue->SetCharType(charClass);
    StringValue->setText(Qs(value));
    // The companion value fills the translation field, which EndPage shows only when
    // plan_.translation is set.
    TranslateValue->setText(Qs(Record.CompanionValue));
    // Colour tags show their text and the colour button.
    const int c = IsColourType(TagTypeOf(Record)) ? epColour : -1;
    EndPage(size, {epLabel, -1, c, -1, epString}, StringValue);
}

void TEditor::EditBool(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    StringValue->SetCharType(ctBool);
    // Anything but "1" after trimming becomes "0": " 1 " gives "1", while "2" or "" gives "0".
    const std::string v = Trim(value) == "1" ? "1" : "0";
    StringValue->setText(Qs(v));
    StringCheck->setChecked(v == "1");
    EndPage(size, {epLabel, -1, epCheck, -1, epString}, StringValue);
}

void TEditor::EditMemo(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    // MemoToText turns the stored value into the text shown for editing.
    BigStringValue->setPlainText(Qs(MemoToText(value)));
    BigTranslateValue->setPlainText(Qs(MemoToText(Record.CompanionValue)));
    EndPage(size, {epLabel, -1, -1, -1, epBigString}, BigStringValue);
}

void TEditor::EditUserTag(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    StringValue->setText(Qs(value));
    // Focus goes to the tag's name field, which user tags let the user edit.
    EndPage(size, {epLabel, epTagName, -1, -1, epString}, TagValue);
}

void TEditor::EditUserTable(int size, const std::string& name) {
    BeginPage(size, name);
    // A user table has a name but no value field.
    EndPage(size, {epLabel, epTagName, -1, -1, -1}, TagValue);
}

void TEditor::EditList(int size, const std::string& name) {
    BeginPage(size, name);
    tableShown_.assign(state_.CsvList.begin() + std::min<std::ptrdiff_t>(1, std::ssize(state_.CsvList)), state_.CsvList.end());
    table_.ShowTagList(state_.CsvList, TagTypeOf(Record));
    table_.FillClose();
    EndPage(size, {epLabel, -1, -1, -1, epTable}, table_.MainControl());
}

void TEditor::EditEnum(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    std::vector<std::string> list;
    // Any message from Fillcombo is shown, but the list it returned is still used.
    if (std::string message = Fillcombo(state_, Record, state_.AssetPath(), FillSources(), list); !message.empty())
        state_.Messages->ShowMessage(message);
    // Sorted without regard to case: "b", "A", "c" gives "A", "b", "c". Duplicates stay.
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
    {
        const QSignalBlocker block(EnumCombo);
        EnumCombo->clear();
        // Row 0 is the current value and the sorted choices follow; BeforePopup removes row 0 when
        // the list opens.
        EnumCombo->addItem(Qs(value));
        for (const std::string& entry : list) EnumCombo->addItem(Qs(entry));
        EnumCombo->setCurrentIndex(0);
    }
    // Matches row 0, so a list closed without a choice restores this value.
    enumCurrent_ = value;
    EnumCombo->show();
    EndPage(size, {epLabel, -1, -1, epEnum, -1}, EnumCombo);
}

void TEditor::EditSet(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    // setItems_ is kept for SetChecksChange and SaveSetToIni; any fill message is shown, but the
    // items are still used.
    if (std::string message = FillSetList(state_, Record, state_.AssetPath(), FillSources(), setItems_); !message.empty())
        state_.Messages->ShowMessage(message);
    const std::vector<bool> checked = ChecksFromSetValue(setItems_, value);
    {
        // The blocker keeps itemChanged from running SetChecksChange while items are added.
        const QSignalBlocker block(SCheck);
        SCheck->clear();
        for (std::size_t i = 0; i < setItems_.size(); ++i) {
            auto* item = new QListWidgetItem(Qs(setItems_[i]), SCheck);
            // The user-checkable flag lets clicks toggle each item.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The field shows the original text rather than a value rebuilt from the checks, so an
    // untouched value keeps its own form.
    SetValue->setText(Qs(value));
    SCheck->show();
    EndPage(size, {epLabel, -1, -1, epSet, -1}, SCheck);
}

// Does nothing while a page is being filled; otherwise marks the set as edited and rebuilds its
// text from every item's check.
void TEditor::SetChecksChange() {
    if (filling_) return;
    setChanged_ = true;
    std::vector<bool> checked;
    for (int i = 0; i < SCheck->count(); ++i) checked.push_back(SCheck->item(i)->checkState() == Qt::Checked);
    // SetValueFromChecks gets the items, one checked flag per list row, and the tag's name.
    SetValue->setText(Qs(SetValueFromChecks(setItems_, checked, Record.Name)));
}

void TEditor::EditNumber(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    // false asks for a single number; EditNumberList passes true to get one entry per element.
    number_ = NumberSetup(Record, value, false);
    SetupSpin(NumberValue, number_, number_.start);
    // Read after SetupSpin, so it holds the value as the spin box rounded or clamped it, not the
    // raw text. With 2 decimals, "0.12345" is recorded as 0.12.
    numberFilled_ = NumberValue->value();
    NumberStep->setText(Qs(number_.stepLabel));
    EndPage(size, {epLabel, -1, -1, epNumber, -1}, NumberValue);
}

void TEditor::EditNumberList(int size, const std::string& name, const std::string& value) {
    BeginPage(size, name);
    number_ = NumberSetup(Record, value, true);
    // Every spin box gets a filled value, including hidden ones.
    nlistFilled_.assign(NListElement.size(), 0);
    for (std::size_t i = 0; i < NListElement.size(); ++i) {
        const bool used = i < number_.elements.size();
        // Only the first elements.size() spin boxes and captions show. With 3 elements and 4
        // boxes, boxes 0 to 2 show and box 3 is hidden.
        NListElement[i]->setVisible(used);
        if (i < NListCaption.size()) NListCaption[i]->setVisible(used);
        if (used) SetupSpin(NListElement[i], number_, number_.elements[i]);
        nlistFilled_[i] = NListElement[i]->value();
    }
    // The field starts as the raw value until NListChange rebuilds it.
    NListValue->setText(Qs(value));
    LabelE0_1->setText(Qs(number_.stepLabel));
    EndPage(size, {epLabel, -1, -1, epNumberList, -1}, NListElement[0]);
}

// Walks the visible elements. An element counts as changed when its value differs from its filled
// value or when it was typed into, and EditedNumberList builds the list text from these.
void TEditor::NListChange() {
    std::vector<std::string> texts;
    std::vector<bool> changed;
    for (std::size_t i = 0; i < number_.elements.size() && i < NListElement.size(); ++i) {
        texts.push_back(Ss(NListElement[i]->cleanText()));
        changed.push_back(i >= nlistFilled_.size() || NListElement[i]->value() != nlistFilled_[i] ||
                          (i < nlistTyped_.size() && nlistTyped_[i]));
    }
    // nlistChanged_ is true when any element changed.
    nlistChanged_ = std::find(changed.begin(), changed.end(), true) != changed.end();
    NListValue->setText(Qs(EditedNumberList(number_.elements, texts, changed, number_.isInt, number_.decimals, nlistTypedText_)));
}

// The step goes into number_ and into every spin box. NumberStep shows it after the record's
// units, and LabelE0_1 shows the step text alone.
void TEditor::SetStep(double step) {
    number_.step = step;
    NumberValue->setSingleStep(step);
    for (QDoubleSpinBox* spin : NListElement) spin->setSingleStep(step);
    const std::string text = "\xC2\xB1" + StepText(step);
    NumberStep->setText(Qs(Record.Units + " " + text));
    LabelE0_1->setText(Qs(text));
}

// --- the chooser

void TEditor::MultiTagEditor(const std::string& path, const std::string& name, const std::vector<std::string>& names,
                             const std::string& caption) {
    ResetEditor(600155);
    EditPath = path;
    // The names are copied and then sorted without regard to case.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
    for (const std::string& n : sorted) IDCombo->addItem(Qs(n));
    const int at = IDCombo->findText(Qs(name));
    // Falls back to the first name when the given one is not listed; with no names the combo stays
    // empty, and IDComboChange returns at once.
    IDCombo->setCurrentIndex(at >= 0 ? at : 0);
    ComboCaption_->setText(Qs(caption));
    setWindowTitle(Qs(caption));
    // The chooser's own layout: the combo in section A and the string field in section E.
    ArrangeSections({epCombo, -1, -1, -1, epString}, kDefaultWidths);
    PositionAtCursor(40, 40, IDCombo);
    // The first choice opens its value page at once.
    IDComboChange();
}

// Rebuilds the record for the chosen name and opens its page in place, then restores the combo,
// caption and title that opening the page replaces.
void TEditor::IDComboChange() {
    const std::string name = Ss(IDCombo->currentText());
    if (name.empty()) return;
    // The path, caption and title are saved before OpenPlan, since the page editors reset the
    // window's controls.
    const std::string base = EditPath;  // the chooser's path (the container, ending in "\")
    const std::string caption = Ss(ComboCaption_->text());
    const std::string title = Ss(windowTitle());
    // The callback supplies the record when one is set; otherwise a default spec gets the path
    // base + name and the name.
    if (ChooserRecordOf) {
        Record = ChooserRecordOf(name);
    } else {
        Record = DefaultTagSpec();
        Record.Path = base + name;
        Record.Name = name;
    }
    plan_ = ChoosePage(Record, Language(state_));
    const int type = TagTypeOf(Record);
    // A list type starts from its captions row (callback 232 renders it into the CSV list).
    if (IsListType(type)) state_.SendCommand(ccContainerTable, "");
    // The chooser's names stay; the value page of the chosen type joins them in place.
    std::vector<std::string> names;
    // The names are captured before OpenPlan, because opening a page changes IDCombo's entries.
    for (int i = 0; i < IDCombo->count(); ++i) names.push_back(Ss(IDCombo->itemText(i)));
    // Colour types always get the String page with no message, so their text field and colour
    // button show even when ChoosePage picked a message page.
    if (IsColourType(type)) {
        plan_.page = TEditorPage::String;
        plan_.message.clear();
    }
    // A size of -1 keeps EndPage from moving the window to the mouse.
    OpenPlan(-1, name, Record.Value);
    {
        const QSignalBlocker block(IDCombo);
        // The refill with the saved names runs under a blocker, so it emits no combo signals.
        IDCombo->clear();
        for (const std::string& n : names) IDCombo->addItem(Qs(n));
        IDCombo->setCurrentIndex(IDCombo->findText(Qs(name)));
    }
    ComboCaption_->setText(Qs(caption));
    setWindowTitle(Qs(title));
    // A container chosen here is added by OK: the page says what the chooser does, not that its name
    // cannot be edited.
    if (type == ttContainer) MessageLabel->setText(Qs(caption + ": " + name));
    // In place, but at least as large as the chosen page needs: a table, say, shows more than a row.
    if (const TEditorSize own = DecodeEditorSize(plan_.size); !own.keep)
        resize(size().expandedTo(QSize(own.width, own.height)));
    // The container's path stays EditPath for the next choice.
    EditPath = base;
    // The chooser keeps its name choice on top of the value page.
    std::array<int, kEditorSections> pages{};
    // The sections keep the pages the value page chose; section A then becomes the combo, and
    // section C the colour button for colour types.
    for (int s = 0; s < kEditorSections; ++s) pages[static_cast<std::size_t>(s)] = ShownPage(s);
    pages[esA] = epCombo;
    if (IsColourType(type)) pages[esC] = epColour;
    ArrangeSections(pages, kDefaultWidths);
    focus_ = IDCombo;
}

// --- colour

void TEditor::EditColour() {
    // With no colour dialog set, nothing happens.
    if (!ColourBox) return;
    // The format, compared without regard to case, picks the dialog: "rgba", "hls", or RGB for
    // anything else.
    const std::string format = LowerCase(Record.Format);
    const std::string caption = Ss(windowTitle());
    const std::string text = Ss(StringValue->text());
    if (format == "rgba") ColourBox->PrepareRgbaColour(caption, text);
    else if (format == "hls") ColourBox->PrepareHlsColour(caption, text);
    else ColourBox->PrepareRgbColour(caption, text);
    // Centres the dialog in the primary screen's available area; with no primary screen it stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = ColourBox->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        ColourBox->move(r.topLeft());
    }
    // Only an accepted dialog writes its colour back, formatted in the record's format.
    if (ColourBox->exec() == QDialog::Accepted) StringValue->setText(Qs(ColourBox->GetColourString(format)));
}

// --- OK

TFillSources TEditor::FillSources() const {
    TFillSources sources;
    // Clears the ConfigList member, sends ccListChildren with the rest of the path, then returns
    // whatever the member holds. If nothing fills it during the command, the list comes back
    // empty.
    sources.ConfigList = [this](const std::string& rest, std::vector<std::string>& list) {
        auto* self = const_cast<TEditor*>(this);
        self->ConfigList.clear();
        state_.SendCommand(ccListChildren, rest);
        list = ConfigList;
    };
    sources.Prepared = PreparedList;
    return sources;
}

// Takes every page's controls and change flags at once, whichever page is shown; NumberValue uses
// cleanText, without prefix or suffix.
TPageFields TEditor::PageFields() const {
    TPageFields f;
    f.IDCombo = Ss(IDCombo->currentText());
    f.TagValue = Ss(TagValue->text());
    f.StringValue = Ss(StringValue->text());
    f.TranslateValue = Ss(TranslateValue->text());
    f.BigStringValue = Ss(BigStringValue->toPlainText());
    f.BigTranslateValue = Ss(BigTranslateValue->toPlainText());
    f.EnumCombo = Ss(EnumCombo->currentText());
    f.SetValue = Ss(SetValue->text());
    f.SetChanged = setChanged_;
    f.NumberValue = Ss(NumberValue->cleanText());
    // A number counts as changed when it was stepped to a new value or typed at all.
    f.NumberChanged = numberChanged_ || numberTyped_;
    f.NListValue = Ss(NListValue->text());
    f.NListChanged = nlistChanged_;
    f.GridModified = table_.Modified();
    return f;
}

// The table's cells travel as CSV lines into a grid of their own, so OK reads what the table holds,
// every row and cell of it.
void TEditor::LoadTableCells(GridModel& grid) const {
    // One empty line goes ahead of the data rows, and each row of DataCells becomes one CSV line.
    std::vector<std::string> lines{""};
    for (const std::vector<std::string>& row : table_.DataCells()) lines.push_back(JoinCsvLine(row));
    grid.LoadTable(lines);
}

// Returns whether OK may go on; only a modified table on a List page showing its table is checked.
bool TEditor::TableRowsAccepted() {
    // Only while the tag's table shows: the window serves other tasks between tag edits.
    if (plan_.page != TEditorPage::List || ShownPage(esE) != epTable || !table_.Modified()) return true;
    GridModel grid;
    LoadTableCells(grid);
    // TableRowsRefusal compares the table's new CSV with the record and with the rows shown when
    // the page opened; an empty result means accepted.
    const std::string refusal = TableRowsRefusal(GridToCsv(grid), Record, tableShown_);
    if (refusal.empty()) return true;
    // The rows stay on the page, as typed, to be corrected.
    state_.Messages->ShowMessage(refusal, "", MessageKind::Error);
    return false;
}

// Turns the shown page into the record through bOKClick. Returns false for message pages unless
// the tag is a colour type, whose message page is replaced by the String page.
bool TEditor::StoreRecord() {
    TPageFields fields = PageFields();
    GridModel grid;
    if (plan_.page == TEditorPage::List && fields.GridModified) {
        LoadTableCells(grid);
        // fields.Grid points at the local grid, which lives until StoreRecord returns and so
        // outlasts the bOKClick call.
        fields.Grid = &grid;
    }
    if (plan_.page == TEditorPage::Set) {
        std::string error;
        const std::string saved =
            SaveSetToIni(state_, Record.Source, Ss(SetValue->text()), setItems_, cbSaveSet->isChecked(), error);
        // An untouched value is no edit: its items stay in their own order.
        if (setChanged_) SetValue->setText(Qs(saved));
        // Re-read, since the text may have been replaced by the saved form.
        fields.SetValue = Ss(SetValue->text());
        if (!error.empty()) state_.Messages->ShowMessage(error, "", MessageKind::Error);
    }
    bOKClick(Record, fields, Language(state_), ReadSetting(state_.Settings(), keys::UserID), state_.CurrentKuid,
             state_.CsvList);
    return plan_.page != TEditorPage::Message || IsColourType(TagTypeOf(Record));
}

}  // namespace kelvarn
