/*
 * Implements the shared modal editor window: a toolbar of fixed commands above content supplied by
 * subclasses, a save button whose state follows two flags, and keyboard handling for the whole
 * window. Every button click and key shortcut ends in runCommand. It checks the button's enabled
 * state, plays the click sound and calls the subclass hook inside guarded, so exceptions become
 * error messages. Closing always goes through reject, which asks to save pending changes first. An
 * application-wide event filter sees key presses meant for this window's controls before they do
 * and routes them to handleKey.
 */
#include "widgets/editorwindow.h"
#include "common/asktosave.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "widgets/help.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Runs a piece of a command; an exception becomes an error message.
template <typename Work>
void guarded(Work &&work)
{
    try {
        work();
    } catch (const std::exception &e) {
        // The exception text is taken as UTF-8 for the message.
        showError(QString::fromUtf8(e.what()));
    }
}

// Walks from the widget up through its parents and stops at the window boundary, so controls of an
// owning window never count.
bool isInside(const QWidget *widget, bool (*kind)(const QWidget *))
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (kind(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

bool isMemo(const QWidget *w) { return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w); }
bool isGrid(const QWidget *w) { return qobject_cast<const QAbstractItemView *>(w); }
bool isGridOrMemo(const QWidget *w) { return isGrid(w) || isMemo(w); }

// Uses the desktop theme's icon when there is one, otherwise the style's standard pixmap.
QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback, const QStyle *style)
{
    return QIcon::fromTheme(QLatin1String(name), style->standardIcon(fallback));
}

}

EditorWindow::EditorWindow(QWidget *parent) : QDialog(parent), m_toolBar(new QToolBar(this))
{
    m_toolBar->setObjectName(QStringLiteral("tbrToolBar"));
    // Read once at construction; changing the option later does not affect an open window.
    m_toolBar->setToolButtonStyle(run().readSwitch(QStringLiteral("ShowButtonCaptions")) ? Qt::ToolButtonTextUnderIcon
                                                                                          : Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(32, 32));
    const QStyle *s = style();
    makeButton(New, QStringLiteral("tbtnNew"), QStringLiteral("Neu"), QStringLiteral("Strg+N"),
               themeIcon("document-new", QStyle::SP_FileIcon, s));
    makeButton(Open, QStringLiteral("tbtnOpen"), QStringLiteral("Öffnen"), QStringLiteral("Strg+O"),
               themeIcon("document-open", QStyle::SP_DialogOpenButton, s));
    makeButton(Save, QStringLiteral("tbtnSave"), QStringLiteral("Speichern"), QStringLiteral("Strg+S"),
               themeIcon("document-save", QStyle::SP_DialogSaveButton, s));
    makeButton(Find, QStringLiteral("tbtnFind"), QStringLiteral("Suchen"), QStringLiteral("Strg+F"),
               themeIcon("edit-find", QStyle::SP_FileDialogContentsView, s));
    makeButton(Print, QStringLiteral("tbtnPrint"), QStringLiteral("Drucken"), QStringLiteral("Strg+D"),
               themeIcon("document-print", QStyle::SP_FileDialogDetailedView, s));
    makeButton(Delete, QStringLiteral("tbtnDelete"), QStringLiteral("Löschen"), QString(),
               themeIcon("edit-delete", QStyle::SP_TrashIcon, s));
    m_toolBar->addSeparator();
    makeButton(Help, QStringLiteral("tbtnHelp"), QStringLiteral("Hilfe"), QString(),
               themeIcon("help-contents", QStyle::SP_DialogHelpButton, s));
    makeButton(Exit, QStringLiteral("tbtnExit"), QStringLiteral("Schließen"), QStringLiteral("Strg+Q"),
               themeIcon("window-close", QStyle::SP_DialogCloseButton, s));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);

    // Sets the initial state of Save: disabled, since nothing has been modified yet.
    updateSaveButton();
    // Like a key preview: the window sees the keys of all its controls before they do.
    qApp->installEventFilter(this);
}

QToolButton *EditorWindow::makeButton(Command command, const QString &objectName, const QString &caption,
                                      const QString &keys, const QIcon &icon)
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    // Tooltip example: caption "Neu" with keys "Strg+N" gives "Neu (Strg+N)"; a button without
    // keys shows only its caption.
    button->setToolTip(keys.isEmpty() ? caption : caption + QStringLiteral(" (") + keys + QLatin1Char(')'));
    // Copies the style chosen in the constructor, so captions follow the same option.
    button->setToolButtonStyle(m_toolBar->toolButtonStyle());
    // NoFocus keeps the focus in the edited control when a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    // Clicks go through runCommand just as the keys do, so the enabled check and the sound apply
    // to both.
    connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
    m_toolBar->addWidget(button);
    // m_buttons is indexed by Command; the constructor fills all eight entries before
    // updateSaveButton or any command reads them.
    m_buttons[command] = button;
    return button;
}

QToolButton *EditorWindow::addToolButton(const QString &objectName, const QString &caption, const QIcon &icon)
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(m_toolBar->toolButtonStyle());
    button->setFocusPolicy(Qt::NoFocus);
    // Before the separator that precedes "Hilfe" and "Schließen".
    const QList<QAction *> actions = m_toolBar->actions();
    // The last three actions are the separator, Hilfe and Schließen. With the constructor's nine
    // actions, index 6 is the separator, and every button added later still lands just before it.
    m_toolBar->insertWidget(actions.at(actions.size() - 3), button);
    return button;
}

void EditorWindow::setContent(QWidget *content)
{
    // Appended to the constructor's vertical layout, so the content sits below the toolbar.
    layout()->addWidget(content);
}

QToolButton *EditorWindow::commandButton(Command command) const { return m_buttons[command]; }

void EditorWindow::setModified(bool modified)
{
    m_modified = modified;
    updateSaveButton();
}

void EditorWindow::setCommandEnabled(Command command, bool enabled)
{
    if (command == Save) {
        m_saveAllowed = enabled;
        updateSaveButton();
    } else {
        m_buttons[command]->setEnabled(enabled);
    }
}

bool EditorWindow::isCommandEnabled(Command command) const
{
    // isEnabledTo(m_toolBar) looks only at the button's own state up to the toolbar, so a disabled
    // window or toolbar does not make commands look disabled.
    return m_buttons[command]->isEnabledTo(m_toolBar);
}

void EditorWindow::updateSaveButton()
{
    // Enabled only while both the permission and the changes hold; both setters route through
    // here.
    m_buttons[Save]->setEnabled(m_saveAllowed && m_modified);
}

void EditorWindow::runCommand(Command command)
{
    // Keys reach here too, so a disabled button also disables its shortcut.
    if (!isCommandEnabled(command))
        return;
    playSound(Sound::Click);
    switch (command) {
    case New: guarded([this] { newRecord(); }); break;
    case Open: guarded([this] { openRecord(); }); break;
    case Save:
        guarded([this] {
            // Changes are cleared, and afterSave runs, only when saveRecord reports success.
            if (saveRecord()) {
                setModified(false);
                afterSave();
            }
        });
        break;
    case Find: guarded([this] { findRecord(); }); break;
    case Print: guarded([this] { printRecord(); }); break;
    case Delete: guarded([this] { deleteRecord(); }); break;
    case Help: showHelpTopic(helpTopic()); break;
    // Exit goes through reject, so the save question applies to it.
    case Exit: reject(); break;
    }
}

bool EditorWindow::askToSavePendingChanges()
{
    // Changes count as pending only while saving is allowed.
    switch (askToSave(m_modified && m_saveAllowed)) {
    case CloseDecision::Close:
        return true;
    case CloseDecision::CloseWithoutSaving:
        setModified(false);
        return true;
    case CloseDecision::SaveAndClose:
        // A failed save keeps the window open with the changes still marked.
        if (!saveRecord())
            return false;
        setModified(false);
        return true;
    case CloseDecision::StayOpen:
        return false;
    }
    // Reached only for a value outside CloseDecision.
    return false;
}

void EditorWindow::reject()
{
    bool mayClose = false;
    // An exception in the question or in the save leaves mayClose false, so the window stays open.
    guarded([&] { mayClose = askToSavePendingChanges(); });
    if (mayClose)
        QDialog::reject();
}

void EditorWindow::showPage(int index)
{
    // Indexes out of range are ignored, so paging past the first or last page does nothing; for
    // example, Page Up on page 0 asks for -1.
    if (m_pages && index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

bool EditorWindow::handleKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is dropped so that Enter on the number block matches like Return.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_N: runCommand(New); return true;
        case Qt::Key_O: runCommand(Open); return true;
        case Qt::Key_S: runCommand(Save); return true;
        case Qt::Key_F: runCommand(Find); return true;
        case Qt::Key_D: runCommand(Print); return true;
        // Plays the sound itself because this key bypasses runCommand and its enabled check.
        case Qt::Key_Q:
            playSound(Sound::Click);
            closeWithoutAsking();
            return true;
        case Qt::Key_X: runCommand(Exit); return true;
        default: break;
        }
    }
    // Memos page through their text; everywhere else the page keys switch pages.
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && m_pages
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier) && !isInside(receiver, isMemo)) {
        // With Ctrl the page keys jump to the ends: the first page for Page Up, the last for Page
        // Down.
        const bool ctrl = mods == Qt::ControlModifier;
        if (key == Qt::Key_PageUp)
            showPage(ctrl ? 0 : m_pages->currentIndex() - 1);
        else
            showPage(ctrl ? m_pages->count() - 1 : m_pages->currentIndex() + 1);
        return true;
    }
    // Grids and memos take Enter themselves, a focused button is pressed by it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier
        && !isInside(receiver, isGridOrMemo) && !qobject_cast<QAbstractButton *>(receiver)) {
        // Enter acts like Tab: focus moves to the next control in tab order.
        focusNextChild();
        return true;
    }
    // Unhandled keys go on to their control as usual.
    return false;
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and so sees events of every window; only key presses of
    // widgets in this window are taken.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // While the window is disabled, keys are left alone.
        if (widget->window() == this && isEnabled()) {
            // A key the focused control ignores travels on to its parents: judge it by that control.
            QWidget *focus = QApplication::focusWidget();
            // When the event reaches a parent of the focused control, the checks use the focused
            // control, so Page Down in a memo still counts as inside a memo.
            QWidget *origin = focus && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget;
            auto *key = static_cast<QKeyEvent *>(event);
            if (handleKey(origin, key->key(), key->modifiers()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}
