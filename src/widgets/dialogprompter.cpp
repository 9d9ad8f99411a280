/*
 * Turns the program's message requests into modal QMessageBox dialogs and its update errors into
 * the update-action window. showMessage maps the caller's button flags to Qt standard buttons
 * through one table, logs the text, runs the box and then maps the clicked button back to an
 * Answer through the same table. installDialogPrompter loads Qt's German translations so the
 * standard buttons carry German captions, then registers this prompter with setPrompter.
 */
#include "widgets/dialogprompter.h"
#include "common/trace.h"
#include "widgets/updateaction.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace velmo {

namespace {

struct ButtonMap {
    MessageButton ours;
    QMessageBox::StandardButton qt;
    Answer answer;
};

// Each row links a flag, a Qt button and an answer; both directions of the mapping read this
// table, so adding a button needs only a new row.
constexpr ButtonMap kButtons[] = {
    {BtnYes, QMessageBox::Yes, Answer::Yes},       {BtnNo, QMessageBox::No, Answer::No},
    {BtnOk, QMessageBox::Ok, Answer::Ok},          {BtnCancel, QMessageBox::Cancel, Answer::Cancel},
    {BtnAbort, QMessageBox::Abort, Answer::Abort}, {BtnRetry, QMessageBox::Retry, Answer::Retry},
    {BtnIgnore, QMessageBox::Ignore, Answer::Ignore},
};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    // Reached only for a kind value outside the listed enumerators.
    return QMessageBox::NoIcon;
}

QString titleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Warning: return QStringLiteral("Warnung");
    case MessageKind::Error: return QStringLiteral("Fehler");
    case MessageKind::Confirmation: return QStringLiteral("Bestätigung");
    }
    return QString();
}

}

Answer DialogPrompter::showMessage(MessageKind kind, const QString &text, MessageButtons buttons,
                                   MessageButtons defaultButton)
{
    QString shown = text;
    // Carriage returns are folded into newlines, CR LF first, so that pair becomes one break
    // rather than two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(iconOf(kind), titleOf(kind), shown, QMessageBox::NoButton, QApplication::activeWindow());
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonMap &b : kButtons)
        if (buttons & b.ours)
            qtButtons |= b.qt;
    // If none of the given flags is known, the box would have no button at all, so OK is shown.
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    // The default is set only when that button is also among the shown buttons.
    for (const ButtonMap &b : kButtons)
        if (defaultButton == b.ours && (buttons & b.ours))
            box.setDefaultButton(b.qt);
    // The log tells which message a run waits at.
    trace(QStringLiteral("Message: ") + QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // Flushed before the box blocks, so the line is written out while the run waits for the
    // answer.
    traceFlush();
    const int clicked = box.exec();
    for (const ButtonMap &b : kButtons)
        if (clicked == b.qt)
            return b.answer;
    // Any result not found in the table answers Cancel.
    return Answer::Cancel;
}

Answer DialogPrompter::showUpdateError(const UpdateError &error)
{
    TfrmUpdateAction window(QApplication::activeWindow(), error);
    window.exec();
    return window.answer();
}

void installDialogPrompter()
{
    // Static so it outlives this call, since the application keeps only a pointer to an installed
    // translator.
    static QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
    setPrompter(std::make_shared<DialogPrompter>());
}

}
