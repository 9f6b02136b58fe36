/*
 * Runs a modal dialog that lists the asset folder's audio files, shows the probed data of the
 * selected one, plays it through a shared player, repairs it in place with a backup, and writes
 * its duration to a tag. FormShow rebuilds the list each time the dialog is shown. ShowAudioInfo
 * and PlayRow keep lastDuration_, which decides whether the tag can be saved. ConnectAudio routes
 * the player's callbacks to the form: a state change calls UpdateControls, and the end of a sound
 * calls PlaybackOver. repairing_ and cancelRepair_ are shared between the repair loop and
 * closeEvent/reject, which can run inside the repair's processEvents calls.
 */
#include "media/ui/AudioForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "media/AudioFile.h"
#include "media/AudioPlayer.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ui/MainWindow.h"

namespace kelvarn {

namespace {
// Converts through fromStdString, so the std::string is read as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

TAudioForm::TAudioForm(TProgramState& state, TAudioPlayer& player, QWidget* parent)
    : QDialog(parent), state_(state), player_(player) {
    setObjectName("AudioForm");
    setWindowTitle("Kelvarn Audio Editor");
    auto* layout = new QVBoxLayout(this);

    auto* files = new QGroupBox("Audio &Files", this);
    auto* filesLayout = new QVBoxLayout(files);
    waveList_ = new QListWidget(files);
    waveList_->setObjectName("WaveList");
    filesLayout->addWidget(waveList_);
    layout->addWidget(files, 2);

    auto* data = new QGroupBox("Waveform Data", this);
    auto* dataLayout = new QVBoxLayout(data);
    waveData_ = new QPlainTextEdit(data);
    waveData_->setObjectName("WaveData");
    waveData_->setReadOnly(true);
    waveData_->setContextMenuPolicy(Qt::NoContextMenu);
    waveData_->setFont(QFont("Monospace"));
    dataLayout->addWidget(waveData_);
    layout->addWidget(data, 2);

    auto* save = new QGroupBox("Save &Duration To Tag", this);
    auto* saveLayout = new QHBoxLayout(save);
    saveLayout->addWidget(new QLabel("extensions\\", save));
    eSaveToTag_ = new QLineEdit(save);
    eSaveToTag_->setObjectName("eSaveToTag");
    saveLayout->addWidget(eSaveToTag_, 1);
    bSaveToTag_ = new QPushButton("Sa&ve", save);
    bSaveToTag_->setObjectName("bSaveToTag");
    saveLayout->addWidget(bSaveToTag_);
    layout->addWidget(save);

    auto* footer = new QHBoxLayout;
    bPlay_ = new QPushButton("&Play", this);
    bStop_ = new QPushButton("&Stop", this);
    bRepair_ = new QPushButton("&Repair", this);
    bClose_ = new QPushButton("&Close", this);
    autoPlay_ = new QCheckBox("&Autoplay", this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    bPlay_->setObjectName("bPlay");
    bStop_->setObjectName("bStop");
    bRepair_->setObjectName("bRepair");
    bClose_->setObjectName("bClose");
    autoPlay_->setObjectName("AutoPlay");
    progress_->setObjectName("ProgressBar");
    for (QWidget* w : {static_cast<QWidget*>(bPlay_), static_cast<QWidget*>(bStop_), static_cast<QWidget*>(bRepair_),
                       static_cast<QWidget*>(autoPlay_)})
        footer->addWidget(w);
    footer->addWidget(progress_, 1);
    footer->addWidget(bClose_);
    layout->addLayout(footer);
    resize(520, 460);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(250);
    // Polls the player every 250 ms only while the timer runs; UpdateControls starts it only while
    // a sound plays.
    connect(progressTimer_, &QTimer::timeout, this, [this] { progress_->setValue(player_.Progress()); });
    // A new selection probes its file; FormShow blocks this signal while it refills the list and
    // calls ShowAudioInfo once itself.
    connect(waveList_, &QListWidget::currentRowChanged, this, [this](int row) { ShowAudioInfo(row); });
    connect(waveList_, &QListWidget::itemDoubleClicked, this, [this] { bPlayClick(); });
    connect(bPlay_, &QPushButton::clicked, this, [this] { bPlayClick(); });
    connect(bStop_, &QPushButton::clicked, this, [this] { bStopClick(); });
    connect(bRepair_, &QPushButton::clicked, this, [this] { bRepairClick(); });
    connect(bClose_, &QPushButton::clicked, this, [this] { close(); });
    connect(bSaveToTag_, &QPushButton::clicked, this, [this] { bSaveToTagClick(); });
    connect(eSaveToTag_, &QLineEdit::textChanged, this, [this] { UpdateSaveButton(); });
    // Run before the list has rows: with no current row, Play and Repair start disabled.
    UpdateControls();
}

// Empty for any row outside the list, including -1 when nothing is selected, and when no
// AssetFolder callback is set; every caller treats an empty path as nothing to do.
std::string TAudioForm::PathOf(int row) const {
    if (row < 0 || row >= waveList_->count() || !AssetFolder) return {};
    return JoinPath(AssetFolder(), waveList_->item(row)->text().toStdString());
}

// The folder and current file come from optional callbacks, each empty when unset. The first entry
// equal to the current file is selected, else row 0, else -1 for an empty list. For example, with
// a.wav, b.wav, c.wav and current "b.wav", row 1 is selected. The signal blocker keeps clear,
// addItem and setCurrentRow from probing files along the way.
void TAudioForm::FormShow() {
    const std::string folder = AssetFolder ? AssetFolder() : std::string();
    const std::string current = CurrentFile ? CurrentFile() : std::string();
    const QSignalBlocker block(waveList_);
    waveList_->clear();
    int selected = -1;
    for (const std::string& file : ListAudioFiles(folder)) {
        // The match is exact and case-sensitive; `selected < 0` keeps the first match.
        if (selected < 0 && !current.empty() && file == current) selected = waveList_->count();
        waveList_->addItem(Q(file));
    }
    if (selected < 0 && waveList_->count() > 0) selected = 0;
    waveList_->setCurrentRow(selected);
    ShowAudioInfo(selected);
    UpdateControls();
}

// lastDuration_ drops to -1 first, so the Save button stays off unless the probe reports no error.
// The data panel shows the text report whether or not the probe failed.
void TAudioForm::ShowAudioInfo(int row) {
    const std::string path = PathOf(row);
    lastDuration_ = -1;
    if (path.empty()) {
        waveData_->clear();
    } else {
        const AudioInfo info = ProbeAudio(path);
        if (info.error.empty()) lastDuration_ = info.Duration();
        // Qualified so that the free function is called and not this member of the same name.
        waveData_->setPlainText(Q(kelvarn::ShowAudioInfo(path)));
    }
    UpdateSaveButton();
}

// On success, the player's own duration replaces the probed one. An error that begins with '.' is
// not shown; any other error is shown only when a message sink exists.
void TAudioForm::PlayRow(int row) {
    const std::string path = PathOf(row);
    if (path.empty()) return;
    progress_->setValue(0);
    const std::string error = player_.PlayChained(path);
    if (error.empty()) {
        lastDuration_ = player_.Duration();
        UpdateSaveButton();
    } else if (error[0] != '.' && state_.Messages) {
        state_.Messages->ShowMessage(error, "", MessageKind::Error);
    }
}

void TAudioForm::bPlayClick() { PlayRow(waveList_->currentRow()); }

void TAudioForm::bStopClick() { player_.Stop(); }

// Reached through the player's PlaybackOver callback. Autoplay moves on only while the box is
// ticked and the dialog is visible, and it stops after the last row.
void TAudioForm::PlaybackOver() {
    progress_->setValue(0);
    if (!autoPlay_->isChecked() || !isVisible()) return;
    const int next = waveList_->currentRow() + 1;
    if (next >= waveList_->count()) return;
    // The row-changed signal is not blocked here, so ShowAudioInfo runs before PlayRow.
    waveList_->setCurrentRow(next);  // shows its information
    PlayRow(next);
}

// Returns when nothing is selected or a repair is already running; a second click can arrive
// through processEvents. Playback is stopped first. The list is disabled for the whole repair, so
// row still names the same item afterwards.
void TAudioForm::bRepairClick() {
    const int row = waveList_->currentRow();
    const std::string path = PathOf(row);
    if (path.empty() || repairing_) return;
    player_.Stop();
    repairing_ = true;
    cancelRepair_ = false;
    UpdateControls();
    // Throttles the progress callback so that events are processed at most about every 40 ms.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The same backup as the Repair menu takes, just before the source is replaced.
    const std::string error = RepairAudioFileWithBackup(state_, path, [&](std::int64_t position, std::int64_t length) {
        // Events every few tens of ms keep the form alive and let Close cancel.
        if (sinceEvents.elapsed() >= 40) {
            progress_->setValue(ProgressPercent(position, length));
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        // Returning false asks the repair to stop once Close or Escape has set cancelRepair_.
        return !cancelRepair_;
    });
    // The flag is cleared before any message box, so controls updated from there see the form
    // idle.
    repairing_ = false;
    progress_->setValue(0);
    // The old name is read before FormShow clears and refills the list.
    const std::string repaired = waveList_->item(row)->text().toStdString();
    // A leading '.' marks an informational result; it is shown without the dot, as Information. No
    // message is shown after a cancel.
    const bool informational = !error.empty() && error[0] == '.';
    if (!error.empty() && state_.Messages && !cancelRepair_)
        state_.Messages->ShowMessage(informational ? error.substr(1) : error, "",
                                     informational ? MessageKind::Information : MessageKind::Error);
    // FilesChanged runs even after a cancel when the result was success or informational.
    if ((error.empty() || informational) && FilesChanged) FilesChanged();
    if (cancelRepair_) {
        UpdateControls();
        return;
    }
    FormShow();
    // The repaired sound stays selected under its new name.
    const QString wanted = Q(ChangeFileExt(repaired, ".wav"));
    // There is no break, so the last case-insensitive match wins; setCurrentRow also shows that
    // file's data.
    for (int i = 0; i < waveList_->count(); ++i)
        if (waveList_->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) waveList_->setCurrentRow(i);
    UpdateControls();
}

// The checks of UpdateSaveButton are repeated. For a name such as "x", the key becomes
// "config.txt\\extensions\\x", with the value built from lastDuration_.
void TAudioForm::bSaveToTagClick() {
    const std::string name = eSaveToTag_->text().toStdString();
    if (!IsPlainTagName(name) || lastDuration_ < 0 || !SaveTag) return;
    const std::string error = SaveTag("config.txt\\extensions\\" + name, DurationTagValue(lastDuration_));
    if (!error.empty() && state_.Messages) state_.Messages->ShowMessage(error, "", MessageKind::Error);
}

// Idle means neither playing nor repairing. The list stays locked while busy, so the current row
// cannot change under a sound or a repair.
void TAudioForm::UpdateControls() {
    const bool playing = player_.Playing();
    const bool idle = !playing && !repairing_;
    waveList_->setEnabled(idle);
    bPlay_->setEnabled(idle && waveList_->currentRow() >= 0);
    bRepair_->setEnabled(idle && waveList_->currentRow() >= 0);
    bStop_->setEnabled(playing);
    if (playing) progressTimer_->start();
    else progressTimer_->stop();
    UpdateSaveButton();
}

// Needs no repair running, a known duration (>= 0) and a plain tag name.
void TAudioForm::UpdateSaveButton() {
    bSaveToTag_->setEnabled(!repairing_ && lastDuration_ >= 0 && IsPlainTagName(eSaveToTag_->text().toStdString()));
}

void TAudioForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// cancelRepair_ is set only while a repair runs, so a later repair does not start already
// cancelled.
void TAudioForm::closeEvent(QCloseEvent* event) {
    cancelRepair_ = repairing_;
    player_.Stop();
    QDialog::closeEvent(event);
}

// Escape reaches QDialog::reject and not closeEvent, so it must cancel and stop playback here too.
void TAudioForm::reject() {
    cancelRepair_ = repairing_;
    player_.Stop();
    QDialog::reject();
}

// The player, the form and the timer are captured by reference or pointer, so they must outlive
// the main window's use of these callbacks. SetEndTimer starts the single-shot timer for a
// positive ms and stops it otherwise. ShowEditor opens the form modally through exec.
void ConnectAudio(TMain& main, TAudioPlayer& player, TAudioForm& form) {
    auto* endTimer = new QTimer(&main);
    endTimer->setObjectName("AudioTimer");
    endTimer->setSingleShot(true);
    QObject::connect(endTimer, &QTimer::timeout, &main, [&player] { player.EndTimerFired(); });
    player.SetEndTimer = [endTimer](int ms) {
        if (ms > 0) endTimer->start(ms);
        else endTimer->stop();
    };
    player.ShowEditor = [&form] { form.exec(); };
    player.StateChanged = [&form] { form.UpdateControls(); };
    player.PlaybackOver = [&form] { form.PlaybackOver(); };
}

}  // namespace kelvarn
