#pragma once
#include "common/progress.h"

#include <QDialog>
#include <functional>

class QProgressBar;

namespace velmo {

// The window "Status" that shows how far a long action has come. The action runs when the
// window is shown and reports through the Progress interface; the window closes at its end.
class TfrmProgress : public QDialog, public Progress
{
    Q_OBJECT
public:
    using Action = std::function<void(Progress &)>;

    TfrmProgress(QWidget *parent, const QString &caption, Action action);

    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void step(int by = 1) override;
    // The action ran to its end (an error in it is reported and ends it).
    bool completed() const { return m_completed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runAction();

    QProgressBar *m_bar;
    Action m_action;
    QString m_caption;
    bool m_started = false;
    bool m_completed = false;
};

// Shows the progress window modally while the action runs. False when an error ended the action: it
// was traced and shown with the common error message.
bool runWithProgress(QWidget *owner, const QString &caption, const TfrmProgress::Action &action);

}
