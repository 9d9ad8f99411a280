#include "support/dialoganswer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>

namespace velmo::test {

AnswerWhenShown::AnswerWhenShown(const QString &dialog, std::function<void(QDialog *)> answer)
    : m_dialog(dialog), m_answer(std::move(answer))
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
    if (!dialog)
        return false;
    const QString className = QString::fromLatin1(dialog->metaObject()->className()).section(QStringLiteral("::"), -1);
    if (!m_dialog.isEmpty() && dialog->objectName() != m_dialog && className != m_dialog)
        return false;
    ++m_shown;
    QMetaObject::invokeMethod(dialog, [this, dialog] { m_answer(dialog); }, Qt::QueuedConnection);
    return false;
}

}
