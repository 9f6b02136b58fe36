/*
 * Builds the level-of-detail frame's fields and keeps them in step with the text memo through the
 * editor object editor_. A field edit goes through DataChange, which copies every field into
 * editor_.Fields, lets the editor rebuild its text and then refreshes the memo. A memo edit goes
 * through MemoChange, which hands the text to the editor and then rewrites the fields. The
 * loading_ flag is raised whenever the code itself writes to a widget, so the change signals those
 * writes fire are not fed back into the editor. ShowState colours the memo and any field the
 * editor flags, and shows or withdraws the editor's alert.
 */
#include "media/ui/LODView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "media/ui/EditedFrame.h"
#include "shell/Colours.h"
#include "shell/ProgramState.h"
#include "shell/ui/Alert.h"
#include "shell/ui/QtServices.h"

namespace kelvarn {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Paints the field's Base role light red, or restores it from the application palette's normalFrom
// role. It also records the state in the "lightRed" property, which IsRed reads back, so tests
// need not compare colours. Version and multiplier restore from Button; the mesh percents restore
// from Base.
void SetRed(QWidget* field, bool red, QPalette::ColorRole normalFrom) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, red ? QColor::fromRgb(kLodLightRed) : QPalette().color(normalFrom));
    field->setPalette(p);
    field->setProperty("lightRed", red);
}

// Writes only when the text differs. A field that already shows the value then fires no
// textChanged, and the field the user is typing in is left alone when the fields are rewritten
// after an edit.
void SetText(QLineEdit* edit, const std::string& text) {
    if (edit->text() != Q(text)) edit->setText(Q(text));
}

}  // namespace

TLODView::TLODView(TProgramState& state, QWidget* parent)
    : TEditedFrame<TLodEditor>("LODView", "Level of Detail", state, parent) {
    AddEditorButtons(*this);
    auto* fields = new QWidget(Body());
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    // One validator serves every numeric edit. With the C locale a dot is the decimal separator
    // whatever the system locale, and standard notation refuses exponent forms.
    auto* numbers = new QDoubleValidator(this);
    numbers->setLocale(QLocale::c());
    numbers->setNotation(QDoubleValidator::StandardNotation);
    int row = 0;
    // Puts the caption, the edit and the note in one grid row and advances the shared row counter,
    // so the rows stack in the order of the calls. Each edit's textChanged goes to DataChange.
    auto addEdit = [&](const char* name, const char* caption, const char* note) {
        auto* edit = new QLineEdit(fields);
        edit->setObjectName(name);
        edit->setValidator(numbers);
        edit->setPlaceholderText("0.0");
        grid->addWidget(new QLabel(caption, fields), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(note, fields), row, 2);
        ++row;
        connect(edit, &QLineEdit::textChanged, this, [this] { DataChange(); });
        return edit;
    };
    version_ = addEdit("eVersion", "Version:", "Value should be 1.0");
    offset_ = addEdit("eOffset", "Offset:", "Limits repeated changes of LOD.");
    calcPoint_ = new QComboBox(fields);
    calcPoint_->setObjectName("cbCalcPoint");
    calcPoint_->setEditable(true);  // another word in the file is kept as it is
    calcPoint_->setInsertPolicy(QComboBox::NoInsert);
    calcPoint_->addItems({"center", "near", "far"});
    grid->addWidget(new QLabel("CalcPoint:", fields), row, 0);
    grid->addWidget(calcPoint_, row, 1);
    grid->addWidget(new QLabel("Reference point used for LOD changes.", fields), row, 2);
    ++row;
    connect(calcPoint_, &QComboBox::currentTextChanged, this, [this] { DataChange(); });
    multiplier_ = addEdit("eMultiplier", "Multiplier:", "Value should be 1.0");
    animationCutOff_ = addEdit("eAnimationCutOff", "AnimationCutOff:", "Size at which animation ceases.");
    renderCutOff_ = addEdit("eRenderCutOff", "RenderCutOff:", "Size at which model is not rendered.");
    attachmentCutOff_ = addEdit("eAttachmentCutOff", "AttachmentCutOff:", "Size at which :Cull attachments are hidden.");
    // The fixed mesh rows: a tick box, a percent edit and a file combo, named from 1 (cbMesh1,
    // eMesh1, fMesh1). The "&" in the caption gives each row's digit as its keyboard mnemonic.
    for (int i = 0; i < kLodEditorRows; ++i, ++row) {
        const auto n = static_cast<std::size_t>(i);
        const QString number = QString::number(i + 1);
        rowBoxes_[n] = new QCheckBox("Mesh &" + number + ":", fields);
        rowBoxes_[n]->setObjectName("cbMesh" + number);
        rowPercents_[n] = new QLineEdit(fields);
        rowPercents_[n]->setObjectName("eMesh" + number);
        rowPercents_[n]->setValidator(numbers);
        rowPercents_[n]->setToolTip("% of screen");
        rowPercents_[n]->setPlaceholderText("0.0");
        rowFiles_[n] = new QComboBox(fields);
        rowFiles_[n]->setObjectName("fMesh" + number);
        rowFiles_[n]->setEditable(true);  // a mesh outside the folder's list is kept as named
        rowFiles_[n]->setInsertPolicy(QComboBox::NoInsert);
        auto* percentRow = new QHBoxLayout;
        percentRow->addWidget(rowPercents_[n]);
        percentRow->addWidget(new QLabel("% of screen", fields));
        grid->addWidget(rowBoxes_[n], row, 0);
        grid->addLayout(percentRow, row, 1);
        grid->addWidget(rowFiles_[n], row, 2);
        // clicked, unlike toggled, fires only for the user's own clicks, so setChecked in
        // ShowFields never reaches DataChange.
        connect(rowBoxes_[n], &QCheckBox::clicked, this, [this] { DataChange(); });
        connect(rowPercents_[n], &QLineEdit::textChanged, this, [this] { DataChange(); });
        connect(rowFiles_[n], &QComboBox::currentTextChanged, this, [this] { DataChange(); });
    }
    // Remembered so that ShowExtraRows can add the rows past the fixed ones to the same grid,
    // directly below them.
    grid_ = grid;
    extraAt_ = row;
    grid->setColumnStretch(2, 1);
    AddScrollingFields(*this, fields);
    memo_ = AddFileMemo(
        *this, [this] { MemoChange(); }, [this] { SaveClick(); }, [this] { Reload(); },
        [this] {
            if (OpenHelpPage) OpenHelpPage("lm.txt");
        });
    Clear();
}

QToolButton* TLODView::Button(const char* name) const { return FrameButton(*this, name); }
QLineEdit* TLODView::Edit(const char* name) const { return findChild<QLineEdit*>(name); }
bool TLODView::IsRed(const QWidget* field) { return field->property("lightRed").toBool(); }

void TLODView::DataChange() {
    // Signals fired while the code itself writes to the widgets, or while no file is shown, are
    // ignored.
    if (loading_ || editor_.Path.empty()) return;
    LodFile& f = editor_.Fields;
    f.Version = version_->text().toStdString();
    f.Offset = offset_->text().toStdString();
    f.CalcPoint = calcPoint_->currentText().toStdString();
    f.Multiplier = multiplier_->text().toStdString();
    f.AnimationCutOff = animationCutOff_->text().toStdString();
    f.RenderCutOff = renderCutOff_->text().toStdString();
    f.AttachmentCutOff = attachmentCutOff_->text().toStdString();
    // Every row is copied, not just the one that changed, so the editor always rebuilds its text
    // from the whole form.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kLodEditorRows); ++i) {
        f.Meshes[i].Ticked = rowBoxes_[i]->isChecked();
        f.Meshes[i].Percent = rowPercents_[i]->text().toStdString();
        f.Meshes[i].File = rowFiles_[i]->currentText().toStdString();
    }
    // The editor rebuilds its text from the fields; ShowText then puts that text in the memo and
    // refreshes the colours and buttons.
    editor_.DataChange();
    ShowText();
}

void TLODView::MemoChange() {
    if (loading_ || editor_.Path.empty()) return;
    // MemoTextToFile is given the editor's current text along with the memo's. After the editor
    // has read the text, the fields and colours are redrawn from what it parsed.
    editor_.MemoChange(MemoTextToFile(QString::fromStdString(MemoText(*memo_)), editor_.Text));
    ShowFields();
    ShowState();
}

void TLODView::ShowFields() {
    // Saves and restores the flag instead of clearing it, so a call made while another writer
    // already holds it does not end that writer's guard early.
    const bool was = loading_;
    loading_ = true;
    const LodFile& f = editor_.Fields;
    SetText(version_, f.Version);
    SetText(offset_, f.Offset);
    if (calcPoint_->currentText() != Q(f.CalcPoint)) calcPoint_->setCurrentText(Q(f.CalcPoint));
    SetText(multiplier_, f.Multiplier);
    SetText(animationCutOff_, f.AnimationCutOff);
    SetText(renderCutOff_, f.RenderCutOff);
    SetText(attachmentCutOff_, f.AttachmentCutOff);
    // The combo items are rebuilt only when the editor's mesh file list has changed. clear() on an
    // editable combo changes its text and fires currentTextChanged, which loading_ blocks; the
    // loop below then sets each row's text again.
    if (shownMeshFiles_ != editor_.MeshFiles) {
        shownMeshFiles_ = editor_.MeshFiles;
        for (QComboBox* combo : rowFiles_) {
            combo->clear();
            for (const std::string& file : shownMeshFiles_) combo->addItem(Q(file));
        }
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(kLodEditorRows); ++i) {
        // A row the file does not have shows a default-constructed row.
        const TLodMeshRow row = i < f.Meshes.size() ? f.Meshes[i] : TLodMeshRow();
        rowBoxes_[i]->setChecked(row.Ticked);
        SetText(rowPercents_[i], row.Percent);
        if (rowFiles_[i]->currentText() != Q(row.File)) rowFiles_[i]->setCurrentText(Q(row.File));
    }
    ShowExtraRows();
    loading_ = was;
}

// The rows past the sixth, as the text has them: read only, so that no one takes them for rows the
// fields leave out, and coloured by the same order check.
void TLODView::ShowExtraRows() {
    const std::vector<TLodMeshRow>& meshes = editor_.Fields.Meshes;
    // With six fixed rows, a file of eight meshes gives two extra rows; a file of six or fewer
    // gives none.
    const std::size_t extras = meshes.size() > static_cast<std::size_t>(kLodEditorRows) ? meshes.size() - kLodEditorRows : 0;
    // The widgets are rebuilt only when the count changes. All the old ones are deleted first, so
    // the numbering and object names stay consecutive.
    if (extraPercents_.size() != extras) {
        for (QWidget* w : extraWidgets_) delete w;
        extraWidgets_.clear();
        extraPercents_.clear();
        extraFiles_.clear();
        QWidget* fields = grid_->parentWidget();
        for (std::size_t i = 0; i < extras; ++i) {
            // Numbering continues after the fixed rows, and the rows are placed from grid row
            // extraAt_ downward.
            const QString number = QString::number(kLodEditorRows + static_cast<int>(i) + 1);
            const int row = extraAt_ + static_cast<int>(i);
            auto* caption = new QLabel("Mesh " + number + ":", fields);
            auto* percent = new QLineEdit(fields);
            percent->setObjectName("eMesh" + number);
            auto* file = new QLineEdit(fields);
            file->setObjectName("fMesh" + number);
            auto* unit = new QLabel("% of screen", fields);
            for (QLineEdit* edit : {percent, file}) {
                edit->setReadOnly(true);
                edit->setToolTip("A row past the sixth: edit it in the text");
            }
            auto* percentRow = new QWidget(fields);
            auto* percentLayout = new QHBoxLayout(percentRow);
            percentLayout->setContentsMargins(0, 0, 0, 0);
            // Reparented into the container so that deleting percentRow, the only one of the three
            // kept in extraWidgets_, also deletes the edit and its unit label.
            percent->setParent(percentRow);
            unit->setParent(percentRow);
            percentLayout->addWidget(percent);
            percentLayout->addWidget(unit);
            grid_->addWidget(caption, row, 0);
            grid_->addWidget(percentRow, row, 1);
            grid_->addWidget(file, row, 2);
            extraWidgets_.insert(extraWidgets_.end(), {caption, percentRow, file});
            extraPercents_.push_back(percent);
            extraFiles_.push_back(file);
        }
    }
    // The values are refreshed on every call, including when the widgets were kept. An unticked
    // row shows no file name.
    for (std::size_t i = 0; i < extras; ++i) {
        const TLodMeshRow& row = meshes[kLodEditorRows + i];
        SetText(extraPercents_[i], row.Percent);
        SetText(extraFiles_[i], row.Ticked ? row.File : std::string());
    }
}

void TLODView::ShowText() {
    const bool was = loading_;
    // Guards against setPlainText firing the memo's change callback, which would otherwise run
    // MemoChange on text the editor itself produced.
    loading_ = true;
    memo_->setPlainText(FileTextToMemo(editor_.Text));
    loading_ = was;
    ShowState();
}

void TLODView::ShowState() {
    QPalette p = memo_->palette();
    // The memo's text takes the scheme's modified colour while the editor holds unsaved changes,
    // and the normal colour otherwise.
    p.setColor(QPalette::Text, ToQColor(SchemeColour(&state_.Settings(), editor_.Modified ? skModified : skNormal, true)));
    memo_->setPalette(p);
    Button("bSave")->setEnabled(editor_.Modified);
    Button("bReload")->setEnabled(!editor_.Path.empty());
    const bool shown = !editor_.Path.empty();
    SetRed(version_, shown && editor_.VersionRed(), QPalette::Button);
    SetRed(multiplier_, shown && editor_.MultiplierRed(), QPalette::Button);
    // An index past the end of the editor's list counts as not red.
    const std::vector<bool> red = editor_.RedRows();
    for (std::size_t i = 0; i < static_cast<std::size_t>(kLodEditorRows); ++i)
        SetRed(rowPercents_[i], i < red.size() && red[i], QPalette::Base);
    for (std::size_t i = 0; i < extraPercents_.size(); ++i) {
        const std::size_t row = kLodEditorRows + i;
        SetRed(extraPercents_[i], shown && row < red.size() && red[row], QPalette::Base);
    }
    // The strip says what is wrong now: its own earlier text goes once that is mended.
    const std::string alert = shown ? editor_.Alert() : std::string();
    // A non-empty alert is shown again on every call, so it stays up while the problem remains.
    if (!alert.empty())
        Alert()->ShowAlert(alert, true, 0);
    else if (!shownAlert_.empty() && Alert()->Text() == shownAlert_)
        Alert()->Close();
    // Remembered so that a later call closes only the alert this frame put up, not a text
    // something else has since put in the strip.
    shownAlert_ = alert;
}

}  // namespace kelvarn
