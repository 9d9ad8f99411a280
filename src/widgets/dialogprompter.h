#pragma once
#include "common/messages.h"

class QWidget;

namespace velmo {

// Shows the program's messages as message boxes with German button texts.
class DialogPrompter : public Prompter
{
public:
    Answer showMessage(MessageKind kind, const QString &text, MessageButtons buttons,
                       MessageButtons defaultButton) override;
    // The window TfrmUpdateAction.
    Answer showUpdateError(const UpdateError &error) override;
};

// Installs the dialog prompter and the German translations of Qt's own texts (button captions).
void installDialogPrompter();

}
