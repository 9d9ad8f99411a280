#include "common/messages.h"
#include "common/trace.h"

#include <QStringList>

namespace velmo {

namespace {

Answer answerOf(MessageButtons button)
{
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
        trace(QStringLiteral("Message: ") + QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        return unattendedAnswer(buttons, defaultButton);
    }
};

std::shared_ptr<Prompter> &current()
{
    static std::shared_ptr<Prompter> p = std::make_shared<TracePrompter>();
    return p;
}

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

ScopedScriptedPrompter::ScopedScriptedPrompter()
    : m_prompter(std::make_shared<ScriptedPrompter>()), m_previous(setPrompter(m_prompter))
{
}

ScopedScriptedPrompter::~ScopedScriptedPrompter()
{
    setPrompter(m_previous);
}

}
