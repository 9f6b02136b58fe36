/*
 * Shows one picture file in a viewer frame, lets the user edit it, and saves it again.
 * LoadImageFile reads the file through the image facade into image_. ShowPictures turns it into
 * the colour picture of layer A and, when there is alpha, a grey alpha picture for layer B. Each
 * layer paints its picture scaled by the frame's Scale(). Hot-zone clicks, buttons and menu
 * commands change image_ through RunBusy and Changed, which rebuild the layers, refresh a visible
 * floating preview, set modified_ and send Validate. Saving runs through QuickSaveRoute.
 * EditThumbnail fills thumbnail_ and sets screenshot_ before calling QuickSave, so the next save
 * writes the thumbnail.
 */
#include "media/ui/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

#include "media/AlphaTools.h"
#include "media/ImageMenuRules.h"
#include "media/ImageViewRules.h"
#include "media/NormalMaps.h"
#include "media/Resample.h"
#include "media/StrellImage.h"
#include "media/TextViewDocument.h"
#include "media/ThumbnailCore.h"
#include "media/ui/ImageDialogs.h"
#include "media/ui/Thumbnail.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"
#include "shell/ViewerChoice.h"
#include "shell/ui/MenuParts.h"

namespace kelvarn {

namespace {

// Passed to the base frame and sent as the text of every command this view issues.
constexpr const char* kFrameName = "ImageView";
// LoadImageFile compares each loaded file name with this, ignoring case, to set placeholder_; a
// placeholder is shown but never edited.
constexpr const char* kPlaceholderName = "Kelvarn.jpg";

// Clicking a button sends its tag through Send. Most tags also appear in kMenuItems, so a button
// and its menu item issue the same command.
constexpr THeaderButtonRow kButtons[] = {
    {"bSplash", "Float", "Floating Preview", 2501},
    {"bImageInfo", "Info", "Image Information", 2502},
    {"bMaskToBlend", "Blend", "Mask to Blend", 2503},
    {"bBlendToMask", "Mask", "Blend to Mask", 2504},
    {"bRemoveAlpha", "No Alpha", "Remove Alpha Channel", 2505},
    {"bInvertAlpha", "Invert", "Invert Alpha Channel", 2506},
    {"bImportAlpha", "Import", "Alpha from File", 2507},
    {"bMaskFromImage", "Key", "Alpha from Image", 2508},
    {"bResize", "Resize", "Resize Image", 2509},
    {"bSaveImage", "Save", "Save Image", 2510},
    {"bNormal", "Normal", "Create Normal Map", 2511},
    {"bUniform", "Uniform", "Make Non Uniform", 2513},
    {"bScreenshot", "Thumb", "Thumbnail from Image", 2515},
};
// The context menu; a null name is a separator.
constexpr TMenuItemRow kMenuItems[] = {
    {"mFloatPreview", "Floating Preview", 2501, false},
    {"mImageInfo", "Image Information...", 2502, false},
    {nullptr, nullptr, 0, false},
    {"mMasktoBlend", "Mask to Blend", 2503, false},
    {"mBlendToMask", "Blend to Mask", 2504, false},
    {"mRemoveAlpha", "Remove Alpha Channel", 2505, false},
    {"mInvertAlpha", "Invert Alpha Channel", 2506, false},
    {"mImportAlpha", "Alpha from File...", 2507, false},
    {"mMaskfromImage", "Alpha from Image...", 2508, false},
    {nullptr, nullptr, 0, false},
    {"mResize", "Resize Image...", 2509, false},
    {"mUniform", "Make Non Uniform", 2513, false},
    {nullptr, nullptr, 0, false},
    {"mSaveImage", "Save Image...", 2510, false},
    {"mRevert", "Revert to Original", 2512, false},
};

// Caption and pattern pairs in the order TGA, JPEG, BMP, which matches the filter indexes 0, 1 and
// 2 that SaveImage picks.
constexpr const char* kSaveFilter = "TGA Images (*.tga)|*.tga|JPEG Images (*.jpg)|*.jpg|BMP Images (*.bmp)|*.bmp";

// The three checkerboards (light, mid, dark): our own 16-pixel tiles of two greys.
QPixmap CheckerTile(int index) {
    // Any index outside 0..2 is clamped to the nearest tone pair.
    static constexpr QRgb kTones[3][2] = {{0xFFFFFFFF, 0xFFD8D8D8}, {0xFF9A9A9A, 0xFF7A7A7A}, {0xFF303030, 0xFF181818}};
    QImage tile(16, 16, QImage::Format_RGB32);
    const auto& tones = kTones[std::clamp(index, 0, 2)];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) tile.setPixel(x, y, ((x / 8) + (y / 8)) % 2 ? tones[1] : tones[0]);
    return QPixmap::fromImage(tile);
}

// The zone cursors: our own small drawings, black with a white outline, hot spot in the middle.
QCursor ZoneCursor(int number) {
    // Starts transparent, so only the stroked path shows in the cursor.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    switch (number) {
        case crMask: path.addEllipse(8, 8, 16, 16); path.addRect(12, 12, 8, 8); break;
        case crZoom: path.addEllipse(6, 6, 14, 14); path.moveTo(18, 18); path.lineTo(27, 27); break;
        case crBackground: path.addRect(6, 6, 10, 10); path.addRect(16, 16, 10, 10); break;
        case crRotateLeft: path.arcMoveTo(6, 6, 20, 20, 180); path.arcTo(6, 6, 20, 20, 180, -270); path.moveTo(6, 16); path.lineTo(3, 11); path.moveTo(6, 16); path.lineTo(11, 13); break;
        case crRotateRight: path.arcMoveTo(6, 6, 20, 20, 0); path.arcTo(6, 6, 20, 20, 0, 270); path.moveTo(26, 16); path.lineTo(29, 11); path.moveTo(26, 16); path.lineTo(21, 13); break;
        case crFlip: path.moveTo(16, 4); path.lineTo(16, 28); path.moveTo(11, 9); path.lineTo(16, 4); path.lineTo(21, 9); path.moveTo(11, 23); path.lineTo(16, 28); path.lineTo(21, 23); break;
        // Any cursor number not listed above gets this two-headed horizontal arrow.
        default: path.moveTo(4, 16); path.lineTo(28, 16); path.moveTo(9, 11); path.lineTo(4, 16); path.lineTo(9, 21); path.moveTo(23, 11); path.lineTo(28, 16); path.lineTo(23, 21); break;
    }
    // The wide white stroke goes first and the narrow black one over it, leaving a white rim; in
    // the other order the white would cover the black.
    p.strokePath(path, QPen(Qt::white, 4));
    p.strokePath(path, QPen(Qt::black, 2));
    return QCursor(pixmap, 16, 16);
}

// Builds each cursor once, on first use, and caches it. References stay valid because std::map
// never moves its nodes on insert.
const QCursor& CursorFor(int number) {
    static std::map<int, QCursor> cursors;
    auto found = cursors.find(number);
    if (found == cursors.end()) found = cursors.emplace(number, ZoneCursor(number)).first;
    return found->second;
}

// An empty image counts as not uniform; a one-pixel image counts as uniform.
bool AllPixelsEqual(const Image32& image) {
    return !image.Pixels.empty() && std::all_of(image.Pixels.begin(), image.Pixels.end(),
                                                [&](std::uint32_t p) { return p == image.Pixels.front(); });
}

// "A|*.a|B|*.b" as Qt's ";;" filter list.
QStringList QtFilters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out;
}

}  // namespace

// --- the layers

TImageLayer::TImageLayer(TImageView& owner, const QString& name, QWidget* parent) : QWidget(parent), owner_(owner) {
    // The object name also picks which hint label name the layer uses.
    setObjectName(name);
    // Mouse tracking makes moves with no button held reach LayerMouseMove, which drives the hover
    // hints and cursors.
    setMouseTracking(true);
    // Right clicks emit customContextMenuRequested, which the frame connects to its own shared
    // menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    hint_ = new QLabel(this);
    hint_->setObjectName(name == "ImageA" ? "HintA" : "HintB");
    hint_->setAutoFillBackground(true);
    hint_->setMargin(2);
    hint_->hide();
}

// Returns an empty rect when there is no picture and the whole layer for the placeholder.
// Otherwise the picture is scaled by DisplayScale and centred, at least 1x1: if DisplayScale gives
// 0.5, a 512x256 picture in a 400x300 layer becomes 256x128 at (72,86).
QRect TImageLayer::PictureRect() const {
    if (picture_.isNull()) return {};
    if (owner_.Placeholder()) return rect();
    const double scale = DisplayScale(owner_.Scale(), picture_.width(), picture_.height(), width(), height());
    const int w = std::max(1, static_cast<int>(picture_.width() * scale));
    const int h = std::max(1, static_cast<int>(picture_.height() * scale));
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void TImageLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The checkerboard fills the layer first, so transparent parts of the picture show it; with no
    // picture only the checkerboard is drawn.
    p.drawTiledPixmap(rect(), owner_.Checkerboard());
    if (picture_.isNull()) return;
    const QRect target = PictureRect();
    // Enlarged pictures keep their pixels sharp; reduced ones are smoothed.
    p.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < picture_.width());
    p.drawImage(target, picture_);
}

// Positions are in the layer's own coordinates, as the hot zones expect.
void TImageLayer::mouseMoveEvent(QMouseEvent* event) { owner_.LayerMouseMove(this, event->position().toPoint()); }

void TImageLayer::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button acts on a hot zone; the right button opens the context menu instead.
    if (event->button() == Qt::LeftButton) owner_.LayerMouseUp(this, event->position().toPoint());
}

void TImageLayer::leaveEvent(QEvent*) { owner_.LayerLeave(this); }

// --- the frame

TImageView::TImageView(TProgramState& state, QWidget* parent)
    : TViewerFrame<IViewerFrame>(kFrameName, "Image", true, parent), state_(state) {
    // A row holding the button column on the left and the image panel, which takes all spare
    // width.
    auto* row = new QWidget(Body());
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    BodyLayout()->addWidget(row, 1);

    header_ = new QWidget(row);
    header_->setObjectName("Header");
    auto* headerLayout = new TButtonColumns(header_, kHeaderColumns);
    headerLayout->setContentsMargins(2, 2, 2, 2);
    headerLayout->setSpacing(1);
    for (const THeaderButtonRow& def : kButtons) {
        QToolButton* b = AddHeaderButton(header_, headerLayout, def);
        // Kept by object name for Button().
        buttons_[def.name] = b;
        connect(b, &QToolButton::clicked, this, [this, tag = def.tag] { Send(tag, kFrameName); });
    }
    rowLayout->addWidget(header_);

    imagePanel_ = new QWidget(row);
    imagePanel_->setObjectName("ImagePanel");
    imagePanel_->setFocusPolicy(Qt::StrongFocus);
    // The filter lets eventFilter re-arrange the layers whenever the panel itself is resized.
    imagePanel_->installEventFilter(this);
    // Both layers are children of the panel outside any layout; ArrangeLayers sets their geometry
    // by hand.
    layerA_ = new TImageLayer(*this, "ImageA", imagePanel_);
    layerB_ = new TImageLayer(*this, "ImageB", imagePanel_);
    rowLayout->addWidget(imagePanel_, 1);

    menu_ = new QMenu(this);
    menu_->setObjectName("ContextMenu");
    // The menu carries the same code that Validate sends.
    menu_->setProperty("tag", 2500);
    for (const TMenuItemRow& def : kMenuItems) {
        if (!def.name) {
            menu_->addSeparator();
            continue;
        }
        QAction* a = menu_->addAction(def.caption);
        a->setObjectName(def.name);
        a->setProperty("tag", def.tag);
        // Only the floating preview item is checkable.
        a->setCheckable(def.tag == 2501);
        actions_[def.name] = a;
        connect(a, &QAction::triggered, this, [this, tag = def.tag] { Send(tag, kFrameName); });
    }
    // Both layers open the same menu at the global position of the click.
    for (TImageLayer* layer : {layerA_, layerB_})
        connect(layer, &QWidget::customContextMenuRequested, this,
                [this, layer](const QPoint& at) { OpenContextMenu(layer->mapToGlobal(at)); });

    // Returns an empty string on cancel. An out-of-range filterIndex leaves Qt's default filter
    // selected.
    ChooseSaveFile = [this](const std::string& caption, const std::string& folder, const std::string& filter,
                            int filterIndex) {
        QFileDialog dialog(this, QString::fromStdString(caption), QString::fromStdString(NativePath(folder)));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList filters = QtFilters(filter);
        dialog.setNameFilters(filters);
        if (filterIndex >= 0 && filterIndex < filters.size()) dialog.selectNameFilter(filters[filterIndex]);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return dialog.selectedFiles().front().toStdString();
    };
    // Qt returns an empty name on cancel, which callers read as "nothing chosen".
    ChooseOpenFile = [this](const std::string& caption, const std::string& folder, const std::string& filter) {
        return QFileDialog::getOpenFileName(this, QString::fromStdString(caption), QString::fromStdString(NativePath(folder)),
                                            QtFilters(filter).join(";;"))
            .toStdString();
    };
    // Advancing the background once builds checker_ and the hint palettes before the first paint.
    // ClearView then starts the view empty.
    SetBackground();
    ClearView();
}

QToolButton* TImageView::Button(const char* name) const {
    const auto b = buttons_.find(name);
    return b == buttons_.end() ? nullptr : b->second;
}

QAction* TImageView::MenuAction(const char* name) const {
    const auto a = actions_.find(name);
    return a == actions_.end() ? nullptr : a->second;
}

void TImageView::Init(ICommandBus* target) {
    // The base Init comes first so that Bus() is set when ClearView sends Validate.
    TViewerFrame::Init(target);
    cursorFlag_ = ReadSettingBool(state_.Settings(), keys::ImageCursor);
    ClearView();
}

void TImageView::Send(int code, const std::string& text) {
    // Commands are dropped while there is no bus, for example those sent from the constructor
    // before Init.
    if (Bus()) Bus()->SendCommand(code, text);
}

void TImageView::Validate() { Send(2500, ""); }

void TImageView::OpenContextMenu(const QPoint& global) {
    // The menu takes the mouse: the layer never sees it leave, so its hint would stay.
    for (TImageLayer* layer : {layerA_, layerB_}) LayerLeave(layer);
    // Validate is sent before popup, so whatever its handler does happens before the menu appears.
    Validate();
    menu_->popup(global);
}

std::string TImageView::AssetFolder() const { return NativePath(state_.AssetPath()); }

bool TImageView::Uniform() const { return AllPixelsEqual(image_); }

void TImageView::Describe(const std::string& text) {
    // The text is also kept in described_.
    described_ = text;
    state_.SendStatusText(stPanel2, text);
}

void TImageView::ClearView() {
    TImageInfo info;
    // Frees the facade's texture before the view state is reset.
    ImageFacade().TextureCommand(tcFreeImage, 0, "", info);
    image_ = {};
    thumbnail_ = {};
    path_.clear();
    // With every flag and size reset here, ArrangeLayers sees an empty image, chooses layout 0 and
    // hides layer B.
    alphaKind_ = compression_ = bits_ = 0;
    layout_ = 0;
    fit_ = maskView_ = modified_ = screenshot_ = placeholder_ = false;
    scale_ = 1.0;
    if (Alert()) Alert()->Close();
    // The floating preview never goes on showing a picture the view no longer holds.
    if (preview_ && preview_->PreviewVisible()) preview_->HidePreview();
    layerA_->SetPicture({});
    layerB_->SetPicture({});
    ArrangeLayers();
    Describe("");
    Validate();  // the commands of the picture go with it
}

std::string TImageView::LoadFile(const std::string& path, int) { return LoadImageFile(path); }

std::string TImageView::LoadImageFile(const std::string& path) {
    // Read before ClearView, because ClearView hides the preview; it is shown again below once the
    // new picture is loaded.
    const bool previewShown = preview_ && preview_->PreviewVisible();
    ClearView();
    // Set even when the file is missing, so the path stays known to later calls.
    path_ = path;
    // This message does not start with "*", unlike the load failures below that FindThumbnail
    // turns into alerts.
    if (!FileExists(path)) return "File not found: " + ShownPath(path);
    Image32 bitmap;
    int kind = 0;
    bool loaded = false;
    // An exception from the loader becomes the same kind of message as a refused file.
    try {
        loaded = ImageFacade().LoadImage(path, bitmap, kind, compression_, bits_);
    } catch (...) {
        Activated();
        return "Cannot load file: " + ShownPath(path);
    }
    if (!loaded || bitmap.Empty()) {
        // In front and empty: no picture shown before may stand for the one refused.
        Activated();
        const std::string reason = ImageLoadReason(ImageFacade().Library());
        // An empty reason is reported as a possibly empty file.
        return reason.empty() ? "*** possible empty file ***" : "*** Cannot load " + ShownPath(path) + ": " + reason;
    }
    image_ = std::move(bitmap);
    alphaKind_ = ViewerAlphaKind(kind, image_);
    // Any kind of alpha forces 32-bit depth.
    if (alphaKind_ > 0) image_.Depth = 32;
    placeholder_ = SameText(ExtractFileName(path), kPlaceholderName);
    // Pictures with alpha start in mask view; maskView_ sets the second argument that ShowPictures
    // and SetMaskView pass to ToQImage for layer A.
    maskView_ = alphaKind_ > 0;
    fit_ = false;
    // A new picture always starts unfitted, whatever the previous one used.
    scale_ = ZoomScale(image_.Width, false);
    ShowPictures();
    ArrangeLayers();
    if (previewShown) preview_->ShowPreview(image_);
    Activated();
    const std::string description = DescribeImage(path, image_, bits_);
    Describe(description);
    Validate();
    if (PictureShown) PictureShown();
    return description;
}

void TImageView::RevertToOriginal() {
    // A copy is needed: LoadImageFile clears path_ in ClearView, which would empty a reference to
    // path_ before it is used.
    const std::string path = path_;
    if (!path.empty()) LoadImageFile(path);
}

std::string TImageView::FindThumbnail() {
    // Expands to the placeholder picture beside the program.
    const std::string placeholder = NativePath(ExpandMacros(state_, "%bin%\\Kelvarn.jpg"));
    const TThumbnailChoice choice = kelvarn::FindThumbnail(AssetFolder(), placeholder);
    // With no thumbnail found the view is left empty and the caller gets an empty string.
    if (choice.Path.empty()) {
        ClearView();
        return {};
    }
    std::string message = LoadImageFile(choice.Path);
    // A damaged thumbnail says why it is not shown, where the picture would be.
    if (StartsWith(message, "*")) Alert()->ShowAlert(message, true, 1);
    // Shown after the load, so the chosen thumbnail is on screen under the alert.
    if (choice.Multiple) Alert()->ShowAlert("Multiple thumbnail images found", true, 1);
    return message;
}

void TImageView::ShowPictures() {
    layerA_->SetPicture(ToQImage(image_, !maskView_));
    // Layer B gets the alpha as a grey picture only when there is alpha; otherwise it gets a null
    // picture and paints only the checkerboard.
    layerB_->SetPicture(alphaKind_ > 0 ? ToQImage(AlphaAsGrey(image_), true) : QImage());
}

void TImageView::ArrangeLayers() {
    const int w = imagePanel_->width(), h = imagePanel_->height();
    // Layout 0 is a single layer, 1 is side by side and 2 is stacked.
    layout_ = image_.Empty() ? 0 : ChooseLayout(alphaKind_ > 0, image_.Width, image_.Height, w, h);
    switch (layout_) {
        case 1: {
            // Splits on the frame width less the header: a frame of 810 with a 100-wide header
            // gives a = 354, and both geometries are clamped to the panel width.
            const int a = std::max(0, (width() - header_->width()) / 2 - 1);
            layerA_->setGeometry(0, 0, std::min(a, w), h);
            layerB_->setGeometry(std::min(a, w), 0, std::max(0, w - a), h);
            layerB_->show();
            break;
        }
        case 2: {
            // With h = 600, a = 299: layer A is 299 high and layer B starts at 299 and is 301
            // high.
            const int a = std::max(0, h / 2 - 1);
            layerA_->setGeometry(0, 0, w, a);
            layerB_->setGeometry(0, a, w, std::max(0, h - a));
            layerB_->show();
            break;
        }
        default:
            layerA_->setGeometry(0, 0, w, h);
            // Layer B is given zero width as well as being hidden.
            layerB_->setGeometry(w, 0, 0, h);
            layerB_->hide();
            break;
    }
    // Repaints both layers so PictureRect is recomputed for their new sizes.
    layerA_->update();
    layerB_->update();
}

void TImageView::resizeEvent(QResizeEvent* event) {
    TViewerFrame::resizeEvent(event);
    // The side-by-side split uses the frame width, so a frame resize must re-arrange the layers
    // too.
    ArrangeLayers();
}

bool TImageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imagePanel_ && event->type() == QEvent::Resize) ArrangeLayers();
    return TViewerFrame::eventFilter(watched, event);
}

// Callers pass true when the picture's size or alpha presence may change, since those decide the
// layout.
void TImageView::Changed(bool chooseLayout) {
    modified_ = true;
    ShowPictures();
    if (chooseLayout) ArrangeLayers();
    // A hidden preview is left alone; FloatingPreview shows the current image when it is next
    // opened.
    if (preview_ && preview_->PreviewVisible()) preview_->ShowPreview(image_);
    Validate();
}

bool TImageView::Editable() const { return !image_.Empty() && !placeholder_; }

// Does nothing for an empty image or the placeholder, so no edit and no Changed happens there. The
// wait cursor is used only when cursorFlag_ is set.
void TImageView::RunBusy(const std::function<void()>& work) {
    if (!Editable()) return;
    if (cursorFlag_) QApplication::setOverrideCursor(Qt::WaitCursor);
    work();
    if (cursorFlag_) QApplication::restoreOverrideCursor();
}

// --- the mouse

void TImageView::LayerMouseMove(TImageLayer* layer, const QPoint& at) {
    // Outside editable pictures no zone is looked up.
    const THotZone zone = !Editable() ? THotZone{} : HotZone(at.x(), at.y(), layer->width(), layer->height(), alphaKind_ > 0);
    QLabel* hint = layer->Hint();
    if (zone.Action == THotAction::None) {
        hint->hide();
        layer->unsetCursor();
        return;
    }
    hint->setText(QString::fromUtf8(zone.Hint.data(), static_cast<qsizetype>(zone.Hint.size())));
    hint->adjustSize();
    // The hint sits 16 pixels right of and 6 above the pointer, and is raised over the picture.
    hint->move(at.x() + 16, at.y() - 6);
    hint->show();
    hint->raise();
    if (cursorFlag_) layer->setCursor(CursorFor(zone.Cursor));
}

void TImageView::LayerLeave(TImageLayer* layer) {
    layer->Hint()->hide();
    layer->unsetCursor();
}

void TImageView::LayerMouseUp(TImageLayer* layer, const QPoint& at) {
    // The program's placeholder picture is shown, never changed: every asset without a thumbnail shows it.
    if (!Editable()) return;
    // The zone is looked up again at the release point, so a drag that ends elsewhere acts on the
    // zone under the release.
    const THotZone zone = HotZone(at.x(), at.y(), layer->width(), layer->height(), alphaKind_ > 0);
    switch (zone.Action) {
        case THotAction::RotateLeft:
        case THotAction::RotateRight:
        case THotAction::Flip:
        // The action goes through as an int and TransformImage casts it back.
        case THotAction::Mirror: TransformImage(static_cast<int>(zone.Action)); break;
        case THotAction::Mask: SetMaskView(!maskView_); break;
        case THotAction::Zoom: Zoom(); break;
        case THotAction::Background: SetBackground(); break;
        case THotAction::None: break;
    }
}

void TImageView::Zoom() {
    fit_ = !fit_;
    // Only the scale changes. PictureRect reads it at paint time, so the layers need a repaint but
    // no new layout.
    scale_ = ZoomScale(image_.Width, fit_);
    layerA_->update();
    layerB_->update();
    Validate();
}

void TImageView::SetBackground() {
    // Cycles 0, 1, 2 and back to 0; the hint labels get black text on the lightest background and
    // white text otherwise.
    background_ = (background_ + 1) % 3;
    checker_ = CheckerTile(background_);
    static constexpr QRgb kLabel[3] = {0xFFFFFF, 0x808080, 0x000000};
    const QColor text = background_ == 0 ? Qt::black : Qt::white;
    for (TImageLayer* layer : {layerA_, layerB_}) {
        QPalette p = layer->Hint()->palette();
        p.setColor(QPalette::Window, QColor(kLabel[background_]));
        p.setColor(QPalette::WindowText, text);
        layer->Hint()->setPalette(p);
        layer->update();
    }
}

void TImageView::SetMaskView(bool on) {
    // Rebuilds only layer A; layer B and modified_ are left unchanged.
    maskView_ = on;
    layerA_->SetPicture(ToQImage(image_, !maskView_));
    Validate();
}

void TImageView::TransformImage(int action) {
    const auto a = static_cast<THotAction>(action);
    // Also guarded here, since this method can be called without going through LayerMouseUp.
    if (!Editable()) return;
    if (a == THotAction::Mirror) MirrorImage(image_);
    else if (a == THotAction::Flip) FlipImage(image_);
    else if (a == THotAction::RotateLeft || a == THotAction::RotateRight) RotateImage(image_, a == THotAction::RotateRight);
    else return;
    // Only rotations re-choose the layout, because they swap width and height.
    Changed(a == THotAction::RotateLeft || a == THotAction::RotateRight);
}

// --- the alpha tools

void TImageView::InvertAlpha() {
    RunBusy([this] {
        kelvarn::InvertAlpha(image_);
        // Alpha presence is unchanged, so the layout is kept.
        Changed(false);
    });
}

void TImageView::RemoveAlpha() {
    RunBusy([this] {
        kelvarn::RemoveAlpha(image_);
        // With no alpha, the layout is re-chosen and layer B drops out.
        alphaKind_ = 0;
        maskView_ = false;
        Changed(true);
    });
}

void TImageView::BlendToMask() {
    RunBusy([this] {
        kelvarn::BlendToMask(image_);
        alphaKind_ = 1;
        Changed(false);
    });
}

void TImageView::MaskToBlend() {
    RunBusy([this] {
        // The returned kind replaces the old one.
        alphaKind_ = kelvarn::MaskToBlend(image_);
        Changed(false);
    });
}

void TImageView::ImportAlpha() {
    if (!Editable() || !dialogs_) return;
    // The dialog runs before RunBusy, so cancelling leaves the image untouched. It is given the
    // current size.
    const std::optional<Image32> grey = dialogs_->MergeImageDialog(path_, image_.Width, image_.Height);
    if (!grey) return;
    // grey is captured by reference; this is valid because RunBusy runs the work before returning.
    RunBusy([this, &grey] {
        image_.Depth = 32;
        alphaKind_ = AlphaFromGrey(image_, *grey);
        maskView_ = alphaKind_ > 0;
        Changed(true);
    });
}

void TImageView::MaskFromImage() {
    if (!Editable() || !dialogs_) return;
    // The top-left pixel is passed as the dialog's starting colour.
    const std::optional<Image32> mask = dialogs_->AlphaFromImageDialog(image_, image_.At(0, 0));
    if (!mask) return;
    RunBusy([this, &mask] {
        image_.Depth = 32;
        AlphaFromGrey(image_, *mask);
        // The kind returned by AlphaFromGrey is ignored here; the result is always treated as a
        // mask.
        alphaKind_ = 1;
        maskView_ = true;
        Changed(true);
    });
}

void TImageView::ImageResize() {
    if (!Editable() || !dialogs_) return;
    const std::optional<TResizeChoice> choice = dialogs_->ResizeDialog(image_.Width, image_.Height, alphaKind_ == 1);
    if (!choice) return;
    RunBusy([this, &choice] {
        // A failed resample returns before Changed, so nothing is marked modified.
        if (!ResampleBitmap(image_, choice->Width, choice->Height)) return;
        if (choice->Mask) {
            kelvarn::BlendToMask(image_);
            alphaKind_ = 1;
        }
        // Keeps the current fit mode for the new width.
        scale_ = ZoomScale(image_.Width, fit_);
        Changed(true);
    });
}

void TImageView::CreateNormalMap() {
    RunBusy([this] {
        kelvarn::CreateNormalMap(image_);
        Changed(false);
    });
}

std::string TImageView::MakeNonUniform(bool interactive) {
    if (!Editable()) return {};
    // Interactive refusals are shown and then offer ImportAlpha; non-interactive callers get the
    // refusal text back.
    if (std::string refusal = NonUniformRefusal(AssetFolder(), path_, interactive); !refusal.empty()) {
        if (!interactive) return refusal;
        Alert()->ShowAlert(refusal, true, 1);
        ImportAlpha();
        return {};
    }
    RunBusy([this] {
        const std::string ext = LowerCase(ExtractFileExt(path_));
        // The flag is true only for .jpg and .jpeg files.
        MakePixelsNonUniform(image_, ext == ".jpg" || ext == ".jpeg");
        fit_ = false;
        scale_ = ZoomScale(image_.Width, false);
        Changed(true);
    });
    // Describes the picture again even when RunBusy did nothing.
    Describe(DescribeImage(path_, image_, bits_));
    return {};
}

void TImageView::FloatingPreview() {
    if (!preview_) return;
    // Toggles the preview; it opens only when there is an image.
    if (preview_->PreviewVisible()) preview_->HidePreview();
    else if (!image_.Empty()) preview_->ShowPreview(image_);
    Validate();
}

void TImageView::ImageInfo() {
    if (ShowFileHeader) ShowFileHeader(ExpandMacros(state_, "%pfe%"));
}

void TImageView::UpdateMenuState() {
    TImageMenuFacts facts;
    facts.AlphaKind = alphaKind_;
    facts.Modified = modified_;
    facts.Uniform = Uniform();
    facts.Extension = state_.AssetFileExt();
    facts.PreviewVisible = preview_ && preview_->PreviewVisible();
    facts.Editable = Editable();
    // The menu states are worked out from these facts alone.
    ApplyMenuStates(menu_, this, ImageViewMenuStates(facts));
}

// --- saving

void TImageView::SendSaved(const std::string& path) {
    const std::optional<std::string> relative = AssetRelativePath(path, AssetFolder());
    // Sends a path relative to the asset folder when there is one, otherwise the full path.
    Send(ccFileSaved, relative ? *relative : path);
}

bool TImageView::SaveTo(const std::string& path, int kind) {
    // The savers make their bitmap 24-bit: they get a copy, the view keeps its alpha.
    Image32 copy = image_;
    TStrellImage& facade = ImageFacade();
    bool saved = false;
    switch (static_cast<TQuickSaveKind>(kind)) {
        case TQuickSaveKind::Jpeg: saved = facade.SaveJPEG(path, copy); break;
        case TQuickSaveKind::Bmp: saved = facade.SaveBMP(path, copy); break;
        case TQuickSaveKind::Tga: saved = facade.SaveTGA(path, copy, alphaKind_); break;
        // Any other kind fails quietly, with no alert.
        default: return false;
    }
    if (!saved) Alert()->ShowAlert("Unable to save " + ShownPath(path), true, 1);
    return saved;
}

std::string TImageView::SaveFile(const std::string&) {
    QuickSave();
    return {};
}

void TImageView::QuickSave() {
    // The placeholder is saved only when a thumbnail is waiting.
    if (placeholder_ && !screenshot_) return;
    const TQuickSaveRoute route = QuickSaveRoute(path_, AssetFolder(), screenshot_, modified_);
    switch (route.Kind) {
        case TQuickSaveKind::Nothing: return;
        case TQuickSaveKind::Screenshot: {
            // The flag covers this one save only, whatever becomes of it.
            screenshot_ = false;
            std::string target = route.Target;
            if (route.AskName) {
                if (!ChooseSaveFile) return;
                target = ChooseSaveFile("Thumbnail Filename?", AssetFolder(), "JPG Image (*.jpg)|*.jpg", 0);
                if (target.empty()) return;
                // A name without an extension gets ".jpg".
                if (ExtractFileExt(target).empty()) target += ".jpg";
            }
            // The saver receives a copy, so thumbnail_ keeps its pixels.
            Image32 copy = thumbnail_;
            if (copy.Empty()) return;
            if (!ImageFacade().SaveJPEG(target, copy)) {
                Alert()->ShowAlert("Unable to save " + ShownPath(target), true, 1);
                return;
            }
            SendSaved(target);
            // The thumbnail now on disc is what the view shows and describes, not the picture or
            // placeholder it was made over.
            LoadImageFile(target);
            return;
        }
        case TQuickSaveKind::SaveAs: SaveImage(); return;
        default:
            // modified_ is cleared only after a successful save.
            if (!SaveTo(route.Target, static_cast<int>(route.Kind))) return;
            modified_ = false;
            SendSaved(route.Target);
            Validate();
            return;
    }
}

void TImageView::SaveImage() {
    if (!Editable() || !ChooseSaveFile) return;
    const std::string ext = LowerCase(ExtractFileExt(path_));
    // .jpg selects filter 1, .bmp filter 2, and anything else, .jpeg included, the TGA filter.
    const int filterIndex = ext == ".jpg" ? 1 : ext == ".bmp" ? 2 : 0;
    const std::string target = ChooseSaveFile("Save Image", ExpandMacros(state_, "%p%"), kSaveFilter, filterIndex);
    if (target.empty()) return;
    const std::string chosen = LowerCase(ExtractFileExt(target));
    const TQuickSaveKind kind = chosen == ".tga"   ? TQuickSaveKind::Tga
                                : chosen == ".jpg" ? TQuickSaveKind::Jpeg
                                : chosen == ".bmp" ? TQuickSaveKind::Bmp
                                                   : TQuickSaveKind::Nothing;
    if (kind == TQuickSaveKind::Nothing) {
        state_.Messages->ShowMessage("Cannot save to that type", "", MessageKind::Warning);
        return;
    }
    // This is only a warning; the save still goes ahead.
    if (kind != TQuickSaveKind::Tga && alphaKind_ > 0)
        state_.Messages->ShowMessage("Alpha Channel will be lost", "", MessageKind::Warning);
    if (!SaveTo(target, static_cast<int>(kind))) return;
    // Only saving over the file being shown clears modified_; a copy saved elsewhere leaves the
    // view modified.
    if (SameText(NativePath(target), NativePath(path_))) {
        modified_ = false;
        Validate();
    }
    SendSaved(target);
}

void TImageView::EditThumbnail() {
    if (!thumbnails_) return;
    Image32 picture;
    // The program's placeholder is no picture of the asset: an asset without a thumbnail gets the
    // picture chooser.
    if (!placeholder_ && image_.Width == kThumbnailWidth && image_.Height == kThumbnailHeight) {
        picture = image_;
        const std::string watermark = NativePath(ExpandMacros(state_, "%bin%\\watermark.tga"));
        if (!thumbnails_->MakeThumbnail(picture, FileExists(watermark) ? watermark : std::string())) return;
    } else {
        if (!ChooseOpenFile) return;
        std::string folder = ReadSetting(state_.Settings(), keys::ScreenshotFolder);
        // An empty setting uses the default screenshot folder; a set one has its macros expanded.
        folder = folder.empty() ? ExpandMacros(state_, "%trainz%\\UserData\\Screenshots") : ExpandMacros(state_, folder);
        // Without the simulator's screenshots (no simulator folder set), the asset's own pictures.
        if (!DirectoryExists(NativePath(folder))) folder = AssetFolder();
        const std::string file = ChooseOpenFile("Open Picture", folder,
                                                "Pictures (*.jpg *.bmp *.tga *.png)|*.jpg;*.bmp;*.tga;*.png");
        if (file.empty()) return;
        // A picture of another size is cropped by the user, the watermark left for them to choose.
        std::string error;
        if (!thumbnails_->MakeThumbnailFromFile(file, picture, error)) {
            if (!error.empty()) Alert()->ShowAlert(error, true, 1);
            return;
        }
    }
    // screenshot_ makes the QuickSave below take the thumbnail route.
    thumbnail_ = std::move(picture);
    screenshot_ = true;
    QuickSave();
}

bool TImageView::CloseQuery() {
    // The placeholder file, in any case of its name, always closes without asking.
    if (ContainsText(LowerCase(ExtractFileName(path_)), "kelvarn.jpg")) return true;
    if (modified_) {
        switch (state_.Messages->AskYesNoCancel("Save File: " + ShownPath(path_), "")) {
            // Yes saves, and closing is allowed only if that save cleared modified_; Cancel keeps
            // it set, so closing is refused.
            case Answer::Yes: QuickSave(); break;
            case Answer::No: modified_ = false; break;
            case Answer::Cancel: break;
        }
    }
    return !modified_;
}

bool TImageView::QuerySave() {
    // Unmodified pictures and the placeholder pass without asking.
    if (!modified_ || placeholder_) return true;
    if (!state_.Messages->AskYesNo(QuerySaveText(path_))) {
        // No gives the changes up, as the other viewers do: the same change of asset asks once.
        modified_ = false;
        Validate();
        return true;
    }
    QuickSave();
    // True only if QuickSave saved and cleared modified_.
    return !modified_;
}

}  // namespace kelvarn
