/*
 * Runs a long action inside a modal progress dialog. The dialog starts the action once it is first
 * shown, the action reports through the Progress calls, and the dialog closes itself when the
 * action returns or throws.
 */
#include "widgets/progresswindow.h"
#include "common/errorreport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {

TfrmProgress::TfrmProgress(QWidget *parent, const QString &caption, Action action)
    : QDialog(parent), m_bar(new QProgressBar(this)), m_action(std::move(action)), m_caption(caption)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Status"));
    auto *label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("lblCaption"));
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_bar);
    setMinimumWidth(420);
}

void TfrmProgress::setMaximum(int maximum)
{
    // A maximum below 1 becomes 1, so the bar never has an empty range. processEvents repaints the
    // bar while the action blocks the loop, and user input is left out so that clicks are not
    // handled in the middle of the action.
    m_bar->setMaximum(std::max(1, maximum));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProgress::setPosition(int position)
{
    // Steps past the maximum stay at the maximum.
    m_bar->setValue(std::min(position, m_bar->maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProgress::step(int by)
{
    setPosition(m_bar->value() + by);
}

void TfrmProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // A zero timer lets the window paint before the action starts; m_started keeps a later
        // show from running it again.
        QTimer::singleShot(0, this, &TfrmProgress::runAction);
    }
}

void TfrmProgress::runAction()
{
    // The action runs from the event loop: an error must end here, not cross the loop.
    try {
        if (m_action)
            m_action(*this);
        m_completed = true;
    } catch (const std::exception &e) {
        reportUnexpectedError(windowTitle() + QStringLiteral(" \"") + m_caption + QLatin1Char('"'), e);
    } catch (...) {
        reportUnexpectedError(windowTitle() + QStringLiteral(" \"") + m_caption + QLatin1Char('"'));
    }
    accept();
}

bool runWithProgress(QWidget *owner, const QString &caption, const TfrmProgress::Action &action)
{
    TfrmProgress window(owner, caption, action);
    window.exec();
    return window.completed();
}

}
