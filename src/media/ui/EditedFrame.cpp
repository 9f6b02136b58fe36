/*
 * Provides the helpers that the text-editor frames share. It converts line ends between the memo
 * and the file, adds a scrolling field area, the memo and the Save/Reload/Help header buttons,
 * announces saved asset files on the command bus, and asks before a modified file is closed or
 * left. AddFileMemo finds the buttons by object name through FrameButton, so AddEditorButtons must
 * have run on the frame first.
 */
#include "media/ui/EditedFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

#include "media/TextViewDocument.h"
#include "media/ViewerEditors.h"
#include "shell/CommandBus.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ViewerChoice.h"
#include "shell/ui/FramePanel.h"

namespace kelvarn {

// Bare LF is kept only when the previous file had a '\n' and no "\r\n"; otherwise every '\n'
// becomes "\r\n", including when the previous text had no line breaks at all. For example, memo
// "a\nb" with previous "x\r\ny" gives "a\r\nb". The reserve adds a sixteenth for the extra CRs.
std::string MemoTextToFile(const QString& memoText, const std::string& previousFileText) {
    const bool bareLf = previousFileText.find('\n') != std::string::npos &&
                        previousFileText.find("\r\n") == std::string::npos;
    std::string text = memoText.toStdString();
    if (bareLf) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// "\r\n" is replaced before a lone '\r'; in the other order, each CRLF would turn into two
// newlines.
QString FileTextToMemo(const std::string& fileText) {
    QString text = QString::fromStdString(fileText);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string MemoText(const QPlainTextEdit& memo) {
    // Raw text: a no-break space stays what it is.
    QString text = memo.document()->toRawText();
    // toRawText separates blocks with U+2029, which becomes '\n' here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.toStdString();
}

// The scroll area is named after the fields widget plus "Scroll", or "FieldsScroll" when the
// fields have no name; widgetResizable lets the fields stretch to the area's width.
void AddScrollingFields(TFramePanel& frame, QWidget* fields) {
    auto* scroll = new QScrollArea(frame.Body());
    scroll->setObjectName(fields->objectName().isEmpty() ? QString("FieldsScroll") : fields->objectName() + "Scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(fields);
    frame.BodyLayout()->addWidget(scroll);
}

QPlainTextEdit* AddFileMemo(TFramePanel& frame, const std::function<void()>& changed, const std::function<void()>& save,
                            const std::function<void()>& reload, const std::function<void()>& help) {
    frame.BodyLayout()->addWidget(new QLabel("File Content:", frame.Body()));
    auto* memo = new QPlainTextEdit(frame.Body());
    memo->setObjectName("Memo");
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    frame.BodyLayout()->addWidget(memo, 1);
    QObject::connect(memo, &QPlainTextEdit::textChanged, &frame, changed);
    QObject::connect(FrameButton(frame, "bSave"), &QToolButton::clicked, &frame, save);
    QObject::connect(FrameButton(frame, "bReload"), &QToolButton::clicked, &frame, reload);
    QObject::connect(FrameButton(frame, "bHelp"), &QToolButton::clicked, &frame, help);
    return memo;
}

// The buttons go in front of the header's last item, in the order Save, Reload, ?; `at` advances
// so that each follows the one before.
void AddEditorButtons(TFramePanel& frame) {
    struct ButtonDef {
        const char* name;
        const char* caption;
        const char* hint;
    };
    const ButtonDef buttons[] = {{"bSave", "Save", "Save File"}, {"bReload", "Reload", "Reload File"}, {"bHelp", "?", "Help"}};
    QHBoxLayout* header = frame.HeaderLayout();
    int at = header->count() - 1;
    for (const ButtonDef& def : buttons) {
        auto* b = new QToolButton(&frame);
        b->setObjectName(def.name);
        b->setText(def.caption);
        b->setToolTip(def.hint);
        b->setAutoRaise(true);
        header->insertWidget(at++, b);
    }
}

// Null when the frame has no tool button of that name.
QToolButton* FrameButton(const TFramePanel& frame, const char* name) { return frame.findChild<QToolButton*>(name); }

// Only paths inside the asset folder are announced, and only when the frame has a bus.
void SendFileSaved(TFramePanel& frame, TProgramState& state, const std::string& path) {
    if (auto relative = AssetRelativePath(path, state.AssetPath()); relative && frame.Bus())
        frame.Bus()->SendCommand(ccFileSaved, *relative);
}

// An unmodified file may always close. Yes returns the save's result, so a failed save keeps the
// frame open. No clears Modified, so the question is not asked again. Cancel refuses the close.
bool AskBeforeClose(TProgramState& state, TEditedFile& file, const std::function<bool()>& save) {
    if (!file.Modified) return true;
    switch (state.Messages->AskYesNoCancel(CloseQueryText(file.Path))) {
        case Answer::Yes: return save();
        case Answer::No: file.Modified = false; return true;
        case Answer::Cancel: return false;
    }
    return false;
}

// Yes returns the save's result; No discards the modified mark and lets the caller go on.
bool AskToSave(TProgramState& state, TEditedFile& file, const std::function<bool()>& save) {
    if (!file.Modified) return true;
    if (state.Messages->AskYesNo(QuerySaveText(file.Path))) return save();
    file.Modified = false;
    return true;
}

std::string HeldText(const std::string& path) {
    return "The changes to " + ShownPath(path) + " could not be saved; they stay here until they are saved or given up";
}

}  // namespace kelvarn
