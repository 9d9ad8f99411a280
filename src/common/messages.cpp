/*
 * Routes every message of the program through one process-wide Prompter, kept in a function-local
 * static. Until setPrompter installs another, a TracePrompter writes each message to the trace log
 * and returns the answer an unattended run would choose. Passing null to setPrompter brings the
 * tracing one back. ScopedScriptedPrompter installs a recording prompter when it is built and
 * restores the previous one when it is destroyed. storeOrAskOnUpdateError wraps a database write
 * in a loop that asks the prompter after each failure.
 */
#include "common/messages.h"
#include "common/storerefusal.h"
#include "common/trace.h"

#include <QStringList>

namespace velmo {

namespace {

Answer answerOf(MessageButtons button)
{
    // Only a single flag maps to an answer; 0 or a combination of flags gives None.
    switch (button) {
    case BtnOk: return Answer::Ok;
    case BtnCancel: return Answer::Cancel;
    case BtnYes: return Answer::Yes;
    case BtnNo: return Answer::No;
    case BtnAbort: return Answer::Abort;
    case BtnRetry: return Answer::Retry;
    case BtnIgnore: return Answer::Ignore;
    default: return Answer::None;
    }
}

// What a message answers when nobody is there to click: its default button, else Ok or Yes.
Answer unattendedAnswer(MessageButtons buttons, MessageButtons defaultButton)
{
    // Traced: Yes|No with default BtnNo gives No. Retry|Ignore|Cancel with default 0 offers
    // neither Ok nor Yes, so it gives Cancel.
    if (defaultButton & buttons)
        return answerOf(defaultButton);
    if (buttons & BtnOk)
        return Answer::Ok;
    if (buttons & BtnYes)
        return Answer::Yes;
    return Answer::Cancel;
}

// Without windows (command-line runs) messages go to the trace log and answer the default.
class TracePrompter : public Prompter
{
public:
    Answer showMessage(MessageKind, const QString &text, MessageButtons buttons, MessageButtons defaultButton) override
    {
        // Carriage returns, the messages' line breaks, become blanks so that each message takes
        // one trace line.
        trace(QStringLiteral("Message: ") + QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        return unattendedAnswer(buttons, defaultButton);
    }
};

std::shared_ptr<Prompter> &current()
{
    // Returned by reference so that setPrompter can replace the held prompter in place.
    static std::shared_ptr<Prompter> p = std::make_shared<TracePrompter>();
    return p;
}

}

QString updateKindText(TUpdateKind kind)
{
    switch (kind) {
    case TUpdateKind::ukModify: return QStringLiteral("Geänderter Datensatz");
    case TUpdateKind::ukInsert: return QStringLiteral("Neu eingefügter Datensatz");
    case TUpdateKind::ukDelete: return QStringLiteral("Gelöschter Datensatz");
    }
    return QString();
}

Answer Prompter::showUpdateError(const UpdateError &error)
{
    // The "\r\r" leaves a blank line between the kind of row and the database's text. Ignore is
    // the default button.
    return showMessage(MessageKind::Error, updateKindText(error.kind) + QStringLiteral("\r\r") + error.errorText,
                       BtnRetry | BtnIgnore | BtnCancel, BtnIgnore);
}

Answer showUpdateError(const UpdateError &error)
{
    return current()->showUpdateError(error);
}

bool storeOrAskOnUpdateError(TUpdateKind kind, const std::function<void()> &store,
                             const std::function<QList<UpdateError::Field>()> &fields)
{
    for (;;) {
        try {
            store();
            return true;
        } catch (const StoreRefusal &) {
            throw;  // a check, not the database: the caller shows it
        } catch (const std::exception &e) {
            UpdateError error;
            error.kind = kind;
            error.errorText = QString::fromUtf8(e.what());
            // The row's values are asked for again on each failure, so a retry shows them as they
            // are then.
            if (fields)
                error.fields = fields();
            trace(QStringLiteral("Update error (%1): %2").arg(updateKindText(kind), error.errorText));
            switch (showUpdateError(error)) {
            case Answer::Retry: continue;
            case Answer::Cancel:
            case Answer::Abort: return false;
            // Ignore, None and every other answer rethrow the caught exception unchanged. Retry
            // loops with no limit for as long as it is chosen.
            default: throw;
            }
        }
    }
}

Answer ScriptedPrompter::showUpdateError(const UpdateError &error)
{
    // Messages and update errors share one answer queue, so answers are taken in the order the
    // questions come.
    m_updateErrors.append(error);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return Answer::Ignore;
}

QString databaseErrorText(const std::exception &e)
{
    return QStringLiteral("Ein Datenbankfehler ist aufgetreten.\r\n\r\n%1").arg(QString::fromUtf8(e.what()));
}

Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons, MessageButtons defaultButton)
{
    return current()->showMessage(kind, text, buttons, defaultButton);
}

std::shared_ptr<Prompter> setPrompter(std::shared_ptr<Prompter> prompter)
{
    // The old prompter is copied before it is replaced, so the caller receives it even though the
    // slot is overwritten.
    auto previous = current();
    current() = prompter ? std::move(prompter) : std::make_shared<TracePrompter>();
    return previous;
}

Prompter &prompter() { return *current(); }

Answer ScriptedPrompter::showMessage(MessageKind kind, const QString &text, MessageButtons buttons,
                                     MessageButtons defaultButton)
{
    m_shown.append({kind, text, buttons, defaultButton});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return unattendedAnswer(buttons, defaultButton);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        result << s.text;
    return result;
}

// m_prompter is declared before m_previous, so it already exists when setPrompter installs it.
ScopedScriptedPrompter::ScopedScriptedPrompter()
    : m_prompter(std::make_shared<ScriptedPrompter>()), m_previous(setPrompter(m_prompter))
{
}

ScopedScriptedPrompter::~ScopedScriptedPrompter()
{
    setPrompter(m_previous);
}

}
