#pragma once
#include <QList>
#include <QString>
#include <exception>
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

// Every message of the program goes through one Prompter. The windows install one that shows
// message boxes; tests install a ScriptedPrompter that records and answers from a script.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // `defaultButton`: the button Enter presses (one of `buttons`); 0 leaves the choice to the dialog.
    virtual Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons,
                               MessageButtons defaultButton) = 0;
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

    void answerNext(Answer answer) { m_answers.append(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); m_answers.clear(); }

private:
    QList<Answer> m_answers;
    QList<Shown> m_shown;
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
