#pragma once
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace velmo {

enum class MessageKind { Information, Warning, Error, Confirmation };

enum class Answer { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// The buttons a message offers (a combination of these flags).
enum MessageButton : unsigned {
    BtnOk = 1u << 0,
    BtnCancel = 1u << 1,
    BtnYes = 1u << 2,
    BtnNo = 1u << 3,
    BtnAbort = 1u << 4,
    BtnRetry = 1u << 5,
    BtnIgnore = 1u << 6,
};
using MessageButtons = unsigned;

// What the database was asked to do with a row it refused (the index is the one the error window shows).
enum class TUpdateKind { ukModify = 0, ukInsert = 1, ukDelete = 2 };
// "Geänderter Datensatz", "Neu eingefügter Datensatz", "Gelöschter Datensatz".
QString updateKindText(TUpdateKind kind);

// A row the database refused to store: the update-error window shows it and asks Retry, Ignore or Cancel.
struct UpdateError
{
    struct Field
    {
        QString name;
        QString newValue;
        QString oldValue;
    };
    TUpdateKind kind = TUpdateKind::ukModify;
    QString errorText;
    QList<Field> fields;  // the row's values as edited and as they were
};

// Every message of the program goes through one Prompter. The windows install one that shows
// message boxes; tests install a ScriptedPrompter that records and answers from a script.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // `defaultButton`: the button Enter presses (one of `buttons`); 0 leaves the choice to the dialog.
    virtual Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons,
                               MessageButtons defaultButton) = 0;
    // The update-error window; answers Retry, Ignore or Cancel. Without a window of its own the error is an
    // error message with these three buttons.
    virtual Answer showUpdateError(const UpdateError &error);
};

// The one message routine. Texts may use "\r" for a line break.
Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons = BtnOk,
                   MessageButtons defaultButton = 0);
inline void showInformation(const QString &text) { showMessage(MessageKind::Information, text, BtnOk); }
inline void showWarning(const QString &text) { showMessage(MessageKind::Warning, text, BtnOk); }
inline void showError(const QString &text) { showMessage(MessageKind::Error, text, BtnOk); }
// "Ein Datenbankfehler ist aufgetreten." with the database's message.
QString databaseErrorText(const std::exception &e);
inline void showDatabaseError(const std::exception &e) { showError(databaseErrorText(e)); }
// The update-error window through the prompter.
Answer showUpdateError(const UpdateError &error);

// The one write path of the table editors: runs `store`; when it throws (the database refused the row), the
// update-error window shows the row (`fields`, asked only then) and the error. Retry runs `store` again;
// Cancel returns false, silently (the editor stays in its editing); Ignore, or closing the window otherwise,
// lets the error go on to the caller (rethrown), which shows it in the standard error box.
bool storeOrAskOnUpdateError(TUpdateKind kind, const std::function<void()> &store,
                             const std::function<QList<UpdateError::Field>()> &fields = {});

inline Answer askConfirmation(const QString &text, MessageButtons buttons = BtnYes | BtnNo)
{
    return showMessage(MessageKind::Confirmation, text, buttons);
}

// Installs the prompter (the previous one is returned so tests can restore it).
std::shared_ptr<Prompter> setPrompter(std::shared_ptr<Prompter> prompter);
Prompter &prompter();

// Records every message and answers from a queue; an empty queue answers the default button, or else
// the first offered button of Ok, Yes (so an unexpected question never blocks a test).
class ScriptedPrompter : public Prompter
{
public:
    struct Shown {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
        MessageButtons defaultButton;
    };

    // An empty queue answers the default button when the question has one.
    Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons,
                       MessageButtons defaultButton) override;

    // The update-error window: recorded in updateErrors() (not in shown()); an empty queue answers Ignore, so
    // that the error goes on to the standard error box as it would without the window.
    Answer showUpdateError(const UpdateError &error) override;
    const QList<UpdateError> &updateErrors() const { return m_updateErrors; }

    void answerNext(Answer answer) { m_answers.append(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); m_answers.clear(); m_updateErrors.clear(); }

private:
    QList<Answer> m_answers;
    QList<Shown> m_shown;
    QList<UpdateError> m_updateErrors;
};

// Installs a ScriptedPrompter for the lifetime of the object (tests).
class ScopedScriptedPrompter
{
public:
    ScopedScriptedPrompter();
    ~ScopedScriptedPrompter();
    ScriptedPrompter &operator*() { return *m_prompter; }
    ScriptedPrompter *operator->() { return m_prompter.get(); }

private:
    std::shared_ptr<ScriptedPrompter> m_prompter;
    std::shared_ptr<Prompter> m_previous;
};

}
