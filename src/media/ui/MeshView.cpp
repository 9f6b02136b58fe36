/*
 * Hosts the mesh viewer: a header column of buttons, and a GL surface drawn by renderer_ from the
 * view state in view_ into the context wrapper context_. The GL widget passes initialisation,
 * painting, keys, the mouse and the wheel to its owner, which asks view_ and redraws when view_
 * reports a change. GL objects are touched only between makeCurrent and doneCurrent, and only
 * while glReady_ is set. InitializeGl sets that flag; the context's destruction and Close clear
 * it. closed_ makes loading, clearing and context creation do nothing after Close. Many buttons
 * only send their number, with the frame name, to the command bus.
 */
#include "media/ui/MeshView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_1_1>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "media/StrellImage.h"
#include "media/Textures.h"
#include "media/ui/Selector.h"
#include "shell/Colours.h"
#include "shell/CommandBus.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ViewerChoice.h"
#include "shell/ui/MenuParts.h"
#include "shell/ui/QtServices.h"

namespace kelvarn {

namespace {

// Once a mesh is shown, view_.MouseReady is set only after this many milliseconds by the
// single-shot mouse timer.
constexpr int kMouseReadyMs = 500;
// The size of the offscreen render that Screenshot turns into a thumbnail.
constexpr int kThumbnailWidth = 240;
constexpr int kThumbnailHeight = 180;
constexpr const char* kFrameName = "MeshView";
// The thumbnail's file name, saved in the asset folder or beside the mesh.
constexpr const char* kScreenshotName = "$screenshot$.jpg";

// In the header's order; the five display modes form one group.
constexpr THeaderButtonRow kButtons[] = {
    {"bRender", "Render", "Rendered View", 2664},
    {"bWireframe", "Wire", "Wireframe View", 2665},
    {"bTextureList", "Textures", "Texture List", 2653},
    {"bAttachmentList", "Points", "Attachment Points", 2652},
    {"bBumps", "Bumps", "Bump Mapping", 2654},
    {"bBounds", "Guides", "Show Guides", 2663},
    {"bTopView", "Top", "Top View", 2657},
    {"bLeftView", "Left", "Left View", 2658},
    {"bRightView", "Right", "Right View", 2659},
    {"bFrontView", "Front", "Front View", 2660},
    {"bBackView", "Back", "Back View", 2661},
    {"bZoomBounds", "Zoom", "Zoom to Bounds", 2662},
    {"bColour", "Colour", "Background Colour", 2655},
    {"bImageInfo", "Info", "Mesh Information", 2650},
    {"bViewAsText", "Text", "View as Text", 2651},
    {"bScreenshot", "Thumb", "Make Thumbnail", 2656},
};

// The tags ButtonClick and MeshButtonAction treat specially. kShowAllTag is not a header button
// and reaches only MeshButtonAction.
constexpr int kRenderTag = 2664, kWireframeTag = 2665, kTextureListTag = 2653, kAttachmentListTag = 2652,
              kBumpsTag = 2654, kBoundsTag = 2663, kShowAllTag = 2692;

// The preset buttons by number; the view is chosen by the second letter of the name.
const std::map<int, std::string_view> kPresetButtons = {{2657, "bTopView"},    {2658, "bLeftView"},
                                                         {2659, "bRightView"},  {2660, "bFrontView"},
                                                         {2661, "bBackView"},   {2662, "bZoomBounds"},
                                                         {2666, "bPointBounds"}};

// Turns the Qt keys the view knows into view_'s own key values; every other key becomes Other.
TViewKey ViewKey(int key) {
    switch (key) {
        case Qt::Key_PageUp: return TViewKey::PageUp;
        case Qt::Key_PageDown: return TViewKey::PageDown;
        case Qt::Key_Left: return TViewKey::Left;
        case Qt::Key_Right: return TViewKey::Right;
        case Qt::Key_Up: return TViewKey::Up;
        case Qt::Key_Down: return TViewKey::Down;
        default: return TViewKey::Other;
    }
}

}  // namespace

TMeshGlWidget::TMeshGlWidget(TMeshView& owner, QWidget* parent) : QOpenGLWidget(parent), owner_(owner) {
    setObjectName("MeshImage");
    // StrongFocus lets the surface take the keyboard focus by click or Tab, so keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

void TMeshGlWidget::initializeGL() { owner_.InitializeGl(); }

// The size arguments are ignored. The widget's logical size times its device pixel ratio is
// rounded instead: 400 x 300 at a ratio of 1.5 gives 600 x 450.
void TMeshGlWidget::resizeGL(int, int) {
    const qreal ratio = devicePixelRatioF();
    owner_.view_.Resize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
}

void TMeshGlWidget::paintGL() { owner_.Paint(); }

void TMeshGlWidget::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers();
    const TKeyModifiers modifiers{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
                                  (m & Qt::AltModifier) != 0};
    // A key view_ handles is consumed and redrawn. Any other key goes to the base class.
    if (owner_.view_.KeyDown(ViewKey(event->key()), modifiers)) {
        update();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void TMeshGlWidget::mousePressEvent(QMouseEvent* event) {
    // Taking the focus on press makes the arrow and page keys that follow act on this view.
    setFocus(Qt::MouseFocusReason);
    owner_.view_.MouseDown(static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
}

void TMeshGlWidget::mouseMoveEvent(QMouseEvent* event) {
    const Qt::MouseButtons b = event->buttons();
    // view_ is told which buttons are held and returns whether anything changed; only then does
    // Changed redraw. The wheel below works the same way with the vertical angle delta.
    owner_.Changed(owner_.view_.MouseMove(b & Qt::LeftButton, b & Qt::RightButton,
                                          static_cast<float>(event->position().x()),
                                          static_cast<float>(event->position().y())));
}

void TMeshGlWidget::wheelEvent(QWheelEvent* event) {
    owner_.Changed(owner_.view_.MouseWheel(event->angleDelta().y()));
    event->accept();
}

TMeshView::TMeshView(TProgramState& state, QWidget* parent)
    : TViewerFrame<IViewerFrame>(kFrameName, "Mesh", true, parent), state_(state), renderer_(context_) {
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
    // The five display-mode buttons form an exclusive group, so checking one unchecks the others.
    // Guides is checkable on its own; the rest are plain buttons.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    for (const THeaderButtonRow& def : kButtons) {
        QToolButton* b = AddHeaderButton(header_, headerLayout, def);
        const bool mode = def.tag == kRenderTag || def.tag == kWireframeTag || def.tag == kTextureListTag ||
                          def.tag == kAttachmentListTag || def.tag == kBumpsTag;
        b->setCheckable(mode || def.tag == kBoundsTag);
        if (mode) modes->addButton(b);
        buttons_[def.name] = b;
        connect(b, &QToolButton::clicked, this, [this, b] { ButtonClick(b); });
    }
    rowLayout->addWidget(header_);

    background_ = new QWidget(row);
    background_->setObjectName("Background");
    background_->setAutoFillBackground(true);
    auto* backgroundLayout = new QVBoxLayout(background_);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    // Without a GL that can draw (a remote desktop, the offscreen platform) a GL widget would take the
    // whole window down: the view then keeps a plain surface and says why when asked for a mesh.
    if (OpenGLAvailable()) {
        // image_ stays null without GL, while surface_ is always set. MainControl, Redraw and the
        // focus therefore go through surface_, and the GL paths wait on glReady_, which stays
        // false because initializeGL never runs.
        image_ = new TMeshGlWidget(*this, background_);
        surface_ = image_;
    } else {
        surface_ = new QWidget(background_);
        surface_->setObjectName("MeshImage");
    }
    backgroundLayout->addWidget(surface_);
    rowLayout->addWidget(background_, 1);

    Button("bBumps")->setEnabled(false);  // until a mesh with a bump texture is shown
    Button("bScreenshot")->setEnabled(false);  // until a mesh is shown
    // A single shot: each mesh shown restarts it, and ShowMesh or ClearMesh stops it when a mesh
    // is replaced or cleared.
    mouseTimer_.setSingleShot(true);
    mouseTimer_.setInterval(kMouseReadyMs);
    connect(&mouseTimer_, &QTimer::timeout, this, [this] { view_.MouseReady = true; });
}

TMeshView::~TMeshView() {
    // The context goes with the widget after this object's members: nothing may reach them then.
    QObject::disconnect(contextGone_);
}

QToolButton* TMeshView::Button(const char* name) const {
    const auto b = buttons_.find(name);
    return b == buttons_.end() ? nullptr : b->second;
}

QWidget* TMeshView::MainControl() { return surface_; }

void TMeshView::Redraw() { surface_->update(); }

void TMeshView::Init(ICommandBus* target) {
    TViewerFrame::Init(target);
    // Until the context is made, bump shading counts as possible; the context takes it back if not.
    view_.ReadSettings(state_.Settings(), !glReady_ || context_.BumpFlag());
    Button("bBounds")->setChecked(view_.Guides);
    ShowModeButton();
    SetPanelColour();
}

void TMeshView::InitializeGl() {
    // Creation failures are reported through the program's Messages. No context is made once the
    // view is closed.
    glReady_ = !closed_ && context_.CreateContext(image_->context(), *state_.Messages);
    if (!glReady_) return;
    context_.InitGL(view_.Background);
    // The old connection is dropped first, so a repeated initialisation leaves exactly one
    // handler. That handler releases the renderer and context under a current context before the
    // context goes.
    QObject::disconnect(contextGone_);
    contextGone_ = connect(image_->context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        image_->makeCurrent();
        renderer_.Release();
        context_.ReleaseContext();
        glReady_ = false;
        image_->doneCurrent();
    });
    // Takes back the bump mode that Init allowed before the context existed, when the context
    // turns out unable to do bump shading.
    if (view_.DisplayMode == dmBumps && !context_.BumpFlag()) {
        view_.SetDisplayMode(dmTextured);
        ShowModeButton();
    }
    UpdateMenuState();
}

void TMeshView::Paint() {
    // Nothing is drawn until the context is ready. BeforeDraw, when set, runs before every frame.
    if (!glReady_) return;
    try {
        if (BeforeDraw) BeforeDraw();
        renderer_.RenderMesh(view_, MarkerColours());
    } catch (...) {
        // Whatever went wrong inside a frame, the view shows the placeholder instead and says why;
        // the placeholder failing in turn leaves the view empty.
        const TDrawFailure failure = view_.DrawFailed(PlaceholderPath());
        auto report = [this, alert = failure.Alert] {
            Alert()->ShowAlert(alert, true, 1);
            header_->hide();
            UpdateMenuState();
        };
        if (failure.ShowPlaceholder)
            QTimer::singleShot(0, this, [this, report] {
                ShowMesh(PlaceholderPath());
                report();
            });
        else
            report();
    }
}

void TMeshView::Changed(bool changed) {
    if (changed) Redraw();
}

// The placeholder mesh comes from the program's %bin% folder.
std::string TMeshView::PlaceholderPath() const { return NativePath(ExpandMacros(state_, "%bin%\\invisible.im")); }

TMarkerColours TMeshView::MarkerColours() const {
    return {SchemeColour(&state_.Settings(), kPointColourKind, false),
            SchemeColour(&state_.Settings(), kSelectedPointColourKind, false)};
}

void TMeshView::Send(int code, const std::string& text) {
    // Before Init gives the frame a bus, commands are dropped.
    if (Bus()) Bus()->SendCommand(code, text);
}

std::string TMeshView::LoadFile(const std::string& path, int) {
    // Always returns an empty message: load problems appear in the view's own alert strip and
    // message boxes.
    ShowMesh(path);
    return {};
}

void TMeshView::ShowMesh(const std::string& fileName) {
    if (closed_) return;
    // Without a GL widget the pixel-format error is shown once for the life of the view. The load
    // still goes on, so view_ reads the mesh.
    if (!image_ && !glRefusalShown_) {
        glRefusalShown_ = true;
        state_.Messages->ShowMessage(kPixelFormatError, kPixelFormatCaption, MessageKind::Error);
    }
    header_->show();
    Alert()->Close();
    mouseTimer_.stop();
    // The renderer drops the previous model under the current context before view_ loads the new
    // one.
    if (glReady_) {
        image_->makeCurrent();
        renderer_.ForgetModel();
        image_->doneCurrent();
    }
    TMessageList messages;
    const std::string alert = view_.ShowMesh(fileName, &textures_, messages);
    // Load messages become information boxes; the single alert view_ returns goes to the strip.
    for (const TMessageBoxText& m : messages) state_.Messages->ShowMessage(m.Text, m.Caption, MessageKind::Information);
    if (!alert.empty()) Alert()->ShowAlert(alert, true, 1);
    // The same size calculation as resizeGL, done here because the plain fallback surface never
    // receives resizeGL.
    const qreal ratio = surface_->devicePixelRatioF();
    view_.Resize(static_cast<int>(std::lround(surface_->width() * ratio)),
                 static_cast<int>(std::lround(surface_->height() * ratio)));
    ShowModeButton();
    UpdateMenuState();
    Send(2600, "");
    Activated();  // in front first: a hidden surface cannot take the focus
    surface_->setFocus();
    if (selector_) {
        selector_->SetPointSize(view_.PointSize);
        // LineLevel runs from 0 to 1 and the selector takes a whole percent: 0.37 becomes 37.
        selector_->SetLineColour(static_cast<int>(std::lround(view_.LineLevel * 100)));
        selector_->Model().ResetKept();
    }
    // The ready delay starts only for a loaded mesh that is not already taking mouse input.
    if (view_.Loaded && !view_.MouseReady) mouseTimer_.start();
    Redraw();
}

void TMeshView::ClearMesh(const std::string& reason) {
    if (closed_) return;
    mouseTimer_.stop();
    if (glReady_) {
        image_->makeCurrent();
        renderer_.ForgetModel();
        image_->doneCurrent();
    }
    view_.ClearMesh();
    // An empty reason closes any alert; a reason is shown instead.
    if (reason.empty()) Alert()->Close();
    else Alert()->ShowAlert(reason, true, 1);
    UpdateMenuState();
    Send(2600, "");
    Redraw();
}

void TMeshView::ButtonClick(QToolButton* button) {
    // The button's number is read from its "tag" property.
    const int tag = button->property("tag").toInt();
    switch (tag) {
        case kRenderTag:
        case kWireframeTag:
            HideSelector();
            view_.SetDisplayMode(tag == kRenderTag ? dmTextured : dmWireframe);
            Redraw();
            Send(tag, kFrameName);
            break;
        case kAttachmentListTag: OpenSelector(tag, smPoints); break;
        case kTextureListTag: OpenSelector(tag, smTextures); break;
        // Bumps only hides the selector and tells the bus; the mode changes when MeshButtonAction
        // receives kBumpsTag.
        case kBumpsTag:
            HideSelector();
            Send(tag, kFrameName);
            break;
        case kBoundsTag:
            view_.Guides = button->isChecked();
            Redraw();
            Send(tag, kFrameName);
            break;
        // Presets, zoom, colour, information, text and thumbnail only send their number here.
        default: Send(tag, kFrameName); break;
    }
}

void TMeshView::OpenSelector(int tag, int mode) {
    HideSelector();
    Send(tag, kFrameName);  // the main window fills the selector's list
    // The mode changes even when no selector exists; only the window part below needs one.
    view_.SetDisplayMode(mode == smPoints ? dmAttachmentPoints : dmTextureList);
    ShowModeButton();
    Redraw();
    if (!selector_) return;
    selector_->SetCommandTarget(Bus());
    selector_->SetOpener(mode == smPoints ? "bAttachmentList" : "bTextureList");
    selector_->setWindowTitle(mode == smPoints ? " Attachment Points" : " Texture List");
    selector_->SetMode(mode);
    selector_->show();
    selector_->raise();
}

void TMeshView::HideSelector() {
    if (selector_ && selector_->isVisible()) selector_->hide();
}

void TMeshView::ShowModeButton() {
    const char* name = nullptr;
    switch (view_.DisplayMode) {
        case dmWireframe: name = "bWireframe"; break;
        case dmTextureList: name = "bTextureList"; break;
        case dmAttachmentPoints: name = "bAttachmentList"; break;
        case dmBumps: name = "bBumps"; break;
        // A suspended mode leaves the buttons as they are. Every mode without a case, textured
        // included, checks Render.
        case dmSuspended: return;
        default: name = "bRender"; break;
    }
    Button(name)->setChecked(true);
}

void TMeshView::SetPanelColour() {
    QPalette palette = background_->palette();
    palette.setColor(QPalette::Window, ToQColor(view_.Background));
    background_->setPalette(palette);
}

void TMeshView::ImageInfoClick() { Alert()->ShowAlert(view_.ImageInfoText(), false, 0); }

void TMeshView::MeshButtonAction(int tag) {
    // Only the bumps and show-all tags change the mode; any other tag just re-checks the current
    // mode's button and redraws.
    if (tag == kBumpsTag) {
        view_.SetDisplayMode(dmBumps);
    } else if (tag == kShowAllTag) {
        if (selector_) view_.ShowAll = selector_->ShowAllChecked();
        view_.SetDisplayMode(dmAttachmentPoints);
    }
    ShowModeButton();
    Redraw();
}

void TMeshView::ColourClick() {
    // Without a colour picker, or when the picker is cancelled, nothing changes. The chosen colour
    // is handed to view_ along with the settings.
    if (!PickColour) return;
    const std::optional<TColor> colour = PickColour("Select Background Colour", view_.Background);
    if (!colour) return;
    view_.SetBackgroundColour(state_.Settings(), *colour);
    SetPanelColour();
    Redraw();
}

void TMeshView::PresetViewClick(int tag) {
    const auto button = kPresetButtons.find(tag);
    if (button == kPresetButtons.end()) return;
    // The second letter of the button name picks the view: "bTopView" gives 'T', "bZoomBounds"
    // 'Z', "bPointBounds" 'P'. An unknown number does nothing.
    view_.PresetViewClick(button->second[1]);
    Redraw();
}

void TMeshView::AdjustPointSize(int size) {
    // A size of 20 becomes 15, and 1 becomes 3.
    view_.PointSize = std::clamp(size, 3, 15);
    Redraw();
}

void TMeshView::AdjustLineWeight(int position) {
    // Maps 0..100 to 0.0..1.0, the reverse of ShowMesh's scaling. A position of 150 gives 1.0.
    view_.LineLevel = static_cast<float>(std::clamp(position, 0, 100)) * 0.01f;
    Redraw();
}

void TMeshView::RenderPoints(const std::string& name) {
    // Any earlier alert goes first; RenderTexture below shows a new one only when view_ returns
    // one.
    Alert()->Close();
    if (selector_) view_.ShowAll = selector_->ShowAllChecked();
    view_.RenderPoints(name);
    ShowModeButton();
    Redraw();
}

void TMeshView::RenderTexture(const std::string& name) {
    Alert()->Close();
    if (const std::string alert = view_.RenderTexture(name); !alert.empty()) Alert()->ShowAlert(alert, true, 1);
    ShowModeButton();
    Redraw();
}

void TMeshView::UpdateMenuState() {
    // Bumps needs a model with a bump texture, a ready context and a context able to do bump
    // shading.
    Button("bBumps")->setEnabled(view_.Model && view_.Model->BumpTexturePresent() && glReady_ &&
                                 context_.BumpFlag());
    // A thumbnail of an empty view would be a picture of nothing.
    Button("bScreenshot")->setEnabled(view_.Loaded && glReady_);
}

Image32 TMeshView::RenderToImage(int width, int height) {
    Image32 picture;
    if (!glReady_ || width <= 0 || height <= 0) return picture;
    image_->makeCurrent();
    // Draws into an offscreen framebuffer with a depth buffer at the requested size. If binding
    // fails, the returned picture stays empty.
    QOpenGLFramebufferObject target(width, height, QOpenGLFramebufferObject::Depth);
    if (target.bind()) {
        // view_ takes the thumbnail's size only for this one render; its screen size is restored
        // afterwards, so the widget's next frame is unaffected.
        const int savedWidth = view_.ViewWidth, savedHeight = view_.ViewHeight;
        view_.Resize(width, height);
        bool drawn = true;
        try {
            renderer_.RenderMesh(view_, MarkerColours());
        } catch (...) {
            drawn = false;  // the widget's own next frame reports it
        }
        view_.Resize(savedWidth, savedHeight);
        if (drawn) {
            // Read as RGB: the clear colour's alpha is 0, which must not make the picture transparent.
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
            context_.Gl().glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            picture.Depth = 24;
            picture.Resize(width, height);
            for (int y = 0; y < height; ++y) {
                // GL returns the rows bottom-up, so picture row y comes from GL row height - 1 -
                // y. At 240 x 180, row 0 reads GL row 179 from a 129600-byte buffer. Each pixel is
                // packed as opaque 0xFFRRGGBB.
                const std::uint8_t* p = rgb.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
                for (int x = 0; x < width; ++x, p += 3)
                    picture.At(x, y) = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            }
        }
        target.release();
    }
    image_->doneCurrent();
    // Asks for a fresh on-screen frame once the offscreen render is done.
    Redraw();
    return picture;
}

void TMeshView::Screenshot() {
    // Needs the thumbnail editor and a loaded mesh. An empty render, or the editor returning
    // false, also ends here without saving.
    if (!thumbnails_ || !view_.Loaded) return;
    Image32 picture = RenderToImage(kThumbnailWidth, kThumbnailHeight);
    if (picture.Empty()) return;
    const std::string watermark = NativePath(ExpandMacros(state_, "%bin%\\watermark.tga"));
    // The watermark is passed only when the file exists, otherwise an empty path.
    if (!thumbnails_->MakeThumbnail(picture, FileExists(watermark) ? watermark : std::string())) return;
    // In the asset folder; a mesh shown from outside any asset keeps its thumbnail beside it.
    const bool inAsset = !state_.AssetPath().empty();
    const std::string folder = inAsset ? NativePath(state_.AssetPath()) : ExtractFileDir(view_.FileName);
    const std::string path = JoinPath(folder, kScreenshotName);
    TTextures library(state_);
    if (!TStrellImage(library).SaveJPEG(path, picture)) {
        Alert()->ShowAlert("Unable to save " + ShownPath(path), true, 1);
        return;
    }
    // In an asset the bare name is sent; outside one, the full path.
    Send(ccFileSaved, inAsset ? std::string(kScreenshotName) : path);
}

void TMeshView::Close() {
    // The renderer and context are released under a current context while it still exists.
    if (glReady_) {
        image_->makeCurrent();
        renderer_.Release();
        context_.ReleaseContext();
        image_->doneCurrent();
    }
    glReady_ = false;
    // From here on ShowMesh, ClearMesh and InitializeGl do nothing; the model is dropped and the
    // view's options are written to the settings.
    closed_ = true;
    mouseTimer_.stop();
    view_.Model.reset();
    view_.Loaded = false;
    view_.SaveOptions(state_.Settings());
}

}  // namespace kelvarn
