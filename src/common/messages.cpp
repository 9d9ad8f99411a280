#include "common/messages.h"
#include "common/trace.h"

#include <QStringList>

namespace velmo {

namespace {

// Without windows (command-line runs) messages go to the trace log and answer the default.
class TracePrompter : public Prompter
{
public:
    Answer showMessage(MessageKind, const QString &text, MessageButtons buttons) override
    {
        trace(QStringLiteral("Message: ") + QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        if (buttons & BtnOk)
            return Answer::Ok;
        if (buttons & BtnYes)
            return Answer::Yes;
        return Answer::Cancel;
    }
};

std::shared_ptr<Prompter> &current()
{
    static std::shared_ptr<Prompter> p = std::make_shared<TracePrompter>();
    return p;
}

}

Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons)
{
    return current()->showMessage(kind, text, buttons);
}

std::shared_ptr<Prompter> setPrompter(std::shared_ptr<Prompter> prompter)
{
    auto previous = current();
    current() = prompter ? std::move(prompter) : std::make_shared<TracePrompter>();
    return previous;
}

Prompter &prompter() { return *current(); }

Answer ScriptedPrompter::showMessage(MessageKind kind, const QString &text, MessageButtons buttons)
{
    m_shown.append({kind, text, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (buttons & BtnOk)
        return Answer::Ok;
    if (buttons & BtnYes)
        return Answer::Yes;
    return Answer::Cancel;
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
