/*
 * Answers dialogs in tests. An application-wide event filter watches Show events and, for each
 * matching QDialog, queues the answer on the event loop, then rejects the dialog if it is still
 * visible.
 */
#include "support/dialoganswer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace velmo::test {

namespace {

QString classNameOf(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className()).section(QStringLiteral("::"), -1);
}

}

AnswerWhenShown::AnswerWhenShown(const QString &dialog, Answer answer)
    : AnswerWhenShown(
          [dialog](QDialog *d) { return dialog.isEmpty() || d->objectName() == dialog || classNameOf(d) == dialog; },
          std::move(answer))
{
}

AnswerWhenShown::AnswerWhenShown(Match match, Answer answer) : m_match(std::move(match)), m_answer(std::move(answer))
{
    QCoreApplication::instance()->installEventFilter(this);
}

AnswerWhenShown::~AnswerWhenShown()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool AnswerWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !m_match(dialog))
        return false;
    ++m_shown;
    QPointer<QDialog> shown(dialog);
    // Queued so the answer runs after the Show event has been handled; the QPointer becomes null
    // if the dialog is deleted in the meantime.
    QMetaObject::invokeMethod(
        dialog,
        [this, shown] {
            m_answer(shown);
            if (shown && shown->isVisible())
                shown->reject();
        },
        Qt::QueuedConnection);
    return false;
}

}
