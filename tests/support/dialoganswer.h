#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QDialog;

namespace velmo::test {

// Answers a modal dialog as soon as it is shown, without guessing with a timer when it is there: the
// answer runs queued, from the event loop the dialog itself starts. `dialog` is the dialog's
// objectName or its class name ("TfrmBenutzer"); empty: every dialog.
//
//     AnswerWhenShown answer("frmIdentifikation", [](QDialog *d) { d->reject(); });
//     window.runLogin();            // the dialog opens, is answered, and runLogin() returns
//     QCOMPARE(answer.shown(), 1);
class AnswerWhenShown : public QObject
{
public:
    AnswerWhenShown(const QString &dialog, std::function<void(QDialog *)> answer);
    ~AnswerWhenShown() override;
    int shown() const { return m_shown; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_dialog;
    std::function<void(QDialog *)> m_answer;
    int m_shown = 0;
};

}
