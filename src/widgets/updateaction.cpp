/*
 * Shows a refused database update with its kind, its error text and a grid of field names with new
 * and old values, and records which of three buttons was pressed. controlTexts and changedControls
 * supply those fields. The first snapshots the visible text of each named input control under a
 * widget. The second pairs a later snapshot with an earlier one by object name.
 */
#include "widgets/updateaction.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velmo {

TfrmUpdateAction::TfrmUpdateAction(QWidget *parent, const UpdateError &error) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdateAction"));
    setWindowTitle(QStringLiteral("Aktualisierungsfehler in der Datenbank"));
    auto *form = new QFormLayout;
    auto *kind = new QLabel(updateKindText(error.kind), this);
    kind->setObjectName(QStringLiteral("lblUpdateKind"));
    auto *message = new QLabel(error.errorText, this);
    message->setObjectName(QStringLiteral("lblErrorText"));
    message->setWordWrap(true);
    // The error text can be selected with the mouse, so it can be copied.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Art der Akualisierung:"), kind);
    form->addRow(QStringLiteral("Fehlertext:"), message);

    // One grid row per field, with the field names as vertical header labels.
    auto *grid = new QTableWidget(int(error.fields.size()), 2, this);
    grid->setObjectName(QStringLiteral("girdUpdateData"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Neuer Wert"), QStringLiteral("Alter Wert")});
    QStringList names;
    for (int row = 0; row < error.fields.size(); ++row) {
        const UpdateError::Field &field = error.fields.at(row);
        names << field.name;
        grid->setItem(row, 0, new QTableWidgetItem(field.newValue));
        grid->setItem(row, 1, new QTableWidgetItem(field.oldValue));
    }
    grid->setVerticalHeaderLabels(names);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct
    {
        const char *name;
        QString caption;
        Answer answer;
    } kButtons[] = {{"btnRetry", QStringLiteral("&Wiederholen"), Answer::Retry},
                    {"btnIgnore", QStringLiteral("&Ignorieren"), Answer::Ignore},
                    {"btnCancel", QStringLiteral("Abbrechen"), Answer::Cancel}};
    for (const auto &b : kButtons) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(QLatin1String(b.name));
        // Copied into a local so the lambda captures the value rather than the array element.
        const Answer answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] { answerWith(answer); });
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(520, 360);
}

void TfrmUpdateAction::answerWith(Answer answer)
{
    // Set before accept, so the answer is in place when exec returns; a window closed any other
    // way keeps None.
    m_answer = answer;
    accept();
}

ControlTexts controlTexts(const QWidget *root)
{
    ControlTexts texts;
    // findChildren searches recursively, so controls inside nested containers are included, in the
    // order Qt returns them.
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        // Unnamed widgets and Qt's internal qt_ children are skipped; only named controls can be
        // matched between snapshots.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString text;
        if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            if (qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<const QComboBox *>(w->parentWidget()))
                continue;  // the editor inside a spin or combo box: the box itself counts
            if (edit->echoMode() != QLineEdit::Normal)
                continue;  // passwords are never shown
            text = edit->text();
        } else if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w)) {
            text = memo->toPlainText();
        } else if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
            text = rich->toPlainText();
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            text = combo->currentText();
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
            text = spin->text();
        } else if (const auto *check = qobject_cast<const QCheckBox *>(w)) {
            // Check boxes are recorded as "T" or "F".
            text = check->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
        } else {
            // Labels, buttons and other non-input widgets are left out.
            continue;
        }
        texts.append({w->objectName(), text});
    }
    return texts;
}

QList<UpdateError::Field> changedControls(const ControlTexts &now, const ControlTexts &shown)
{
    QList<UpdateError::Field> fields;
    // Every current control yields a field, whether or not its text changed.
    for (const auto &[name, value] : now) {
        QString old;
        // The first entry with the same name wins, and a control missing from the shown snapshot
        // gets an empty old value. For example, now {("edtOrt", "Fürth")} against shown
        // {("edtOrt", "Furth")} gives one field edtOrt with new "Fürth" and old "Furth".
        for (const auto &[shownName, shownValue] : shown)
            if (shownName == name) {
                old = shownValue;
                break;
            }
        fields.append({name, value, old});
    }
    return fields;
}

}
