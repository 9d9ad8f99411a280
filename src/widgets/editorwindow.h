#pragma once
#include <QDialog>

class QIcon;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace velmo {

// The common build of the editors and master-data windows, shown modally.
//
// Toolbar `tbrToolBar`, captions shown when the option ShowButtonCaptions is on:
//   tbtnNew "Neu" (Ctrl+N)      tbtnOpen "Öffnen" (Ctrl+O)   tbtnSave "Speichern" (Ctrl+S)
//   tbtnFind "Suchen" (Ctrl+F)  tbtnPrint "Drucken" (Ctrl+D) tbtnDelete "Löschen"
//   tbtnHelp "Hilfe"            tbtnExit "Schließen" (Ctrl+X; Ctrl+Q see closeWithoutAsking())
// Every command plays the click sound first, then runs its hook; a key does nothing while its button
// is disabled. An exception that leaves a hook is shown as an error message.
//
// "Speichern" is enabled exactly while the record has changes (and saving is allowed). Every way of
// closing (the button, the keys, Escape, the window's close box) asks "Möchten Sie die Änderungen
// speichern?" first when there are changes.
//
// Keys across the window: Enter moves to the next control (not in grids, memos and buttons);
// Page Up / Page Down show the previous / next page of the page control given to setPages(),
// with Ctrl the first / last page (not in memos, which page through their text).
class EditorWindow : public QDialog
{
    Q_OBJECT

public:
    enum Command { New, Open, Save, Find, Print, Delete, Help, Exit };

    explicit EditorWindow(QWidget *parent = nullptr);

    QToolButton *commandButton(Command command) const;
    bool isModified() const { return m_modified; }

    // The topic "Hilfe" opens (it may depend on the page in front); empty opens nothing.
    virtual QString helpTopic() const { return {}; }

public slots:
    void setModified(bool modified = true);
    void markModified() { setModified(true); }

    // What the command's button does; nothing while the command is disabled.
    void runCommand(Command command);

protected:
    // The commands' work. saveRecord() returns true when the record was stored (or there was nothing
    // to store); the window then has no changes any more. afterSave() follows a successful "Speichern".
    virtual void newRecord() {}
    virtual void openRecord() {}
    virtual bool saveRecord() { return true; }
    virtual void afterSave() {}
    virtual void findRecord() {}
    virtual void printRecord() {}
    virtual void deleteRecord() {}
    // Ctrl+Q: closing without the save question where the window offers it; otherwise as "Schließen".
    virtual void closeWithoutAsking() { reject(); }

    // The window's controls, below the toolbar.
    void setContent(QWidget *content);
    // The page control that Page Up / Page Down switch.
    void setPages(QTabWidget *pages) { m_pages = pages; }

    // Enables or disables a command. For Save this is the permission: the button is enabled only while
    // the permission is given and the record has changes.
    void setCommandEnabled(Command command, bool enabled);
    bool isCommandEnabled(Command command) const;

    // A further toolbar button, placed before "Hilfe". Its click sound is the caller's.
    QToolButton *addToolButton(const QString &objectName, const QString &caption, const QIcon &icon);

    // Before the record on screen is replaced or the window closes: when there are changes, asks
    // whether to save them. "Ja" saves, "Nein" drops the changes. False when the user cancelled or the
    // save failed: the caller must stop.
    bool askToSavePendingChanges();

    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *makeButton(Command command, const QString &objectName, const QString &caption,
                            const QString &keys, const QIcon &icon);
    bool handleKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers);
    void showPage(int index);
    void updateSaveButton();

    QToolBar *m_toolBar = nullptr;
    QToolButton *m_buttons[Exit + 1] = {};
    QTabWidget *m_pages = nullptr;
    bool m_modified = false;
    bool m_saveAllowed = true;
};

}
