#pragma once
#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace velmo::test {

// Answers a modal dialog as soon as it is shown, without guessing with a timer when it is there: the
// answer runs queued, from the event loop the dialog itself starts. `dialog` is the dialog's
// objectName or its class name ("TfrmBenutzer"); empty: every dialog. A dialog the answer leaves open
// (a failed check returned early) is rejected, so that a test never waits on it.
//
//     AnswerWhenShown answer("frmIdentifikation", [](QDialog *d) { d->reject(); });
//     window.runLogin();            // the dialog opens, is answered, and runLogin() returns
//     QCOMPARE(answer.shown(), 1);
//
// Or by the dialog's class, which the answer then gets:
//
//     auto answer = AnswerWhenShown::of<TfrmSimpleSuche>([](TfrmSimpleSuche *search) { ... });
class AnswerWhenShown : public QObject
{
public:
    using Match = std::function<bool(QDialog *)>;
    using Answer = std::function<void(QDialog *)>;

    AnswerWhenShown(const QString &dialog, Answer answer);
    AnswerWhenShown(Match match, Answer answer);
    ~AnswerWhenShown() override;

    // Answers the dialogs of class D (and of classes derived from it).
    template <class D>
    static std::unique_ptr<AnswerWhenShown> of(std::function<void(D *)> answer)
    {
        return std::make_unique<AnswerWhenShown>([](QDialog *d) { return qobject_cast<D *>(d) != nullptr; },
                                                 [answer](QDialog *d) { answer(static_cast<D *>(d)); });
    }

    // How often a matching dialog was shown.
    int shown() const { return m_shown; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Match m_match;
    Answer m_answer;
    int m_shown = 0;
};

}
