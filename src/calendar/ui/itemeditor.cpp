/*
 * Builds the appointment dialog from a PlannerItem and keeps a copy in m_item. item() starts from
 * that copy and overwrites only the edited fields, so the rest, such as the key and colours, pass
 * through unchanged. The end follows the start at the loaded item's length, and the alarm fields
 * follow the checkbox. OK is refused while the end lies before the start.
 */
#include "calendar/ui/itemeditor.h"
#include "widgets/recordfields.h"

#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/dialogbuttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmo {

namespace {

struct Lead { int minutes; const char *text; };
// Lead times offered; each entry's data is its minutes, so "1 Tag" is 1440.
constexpr Lead kLeads[] = {{0, "0 Minuten"}, {5, "5 Minuten"}, {10, "10 Minuten"}, {15, "15 Minuten"}, {30, "30 Minuten"},
                           {60, "1 Stunde"}, {120, "2 Stunden"}, {24 * 60, "1 Tag"}, {2 * 24 * 60, "2 Tage"}};

}

TfrmPlannerItemEditor::TfrmPlannerItemEditor(const PlannerItem &item, QWidget *parent, bool readOnly)
    : QDialog(parent), m_item(item)
{
    setObjectName(QStringLiteral("DefaultItemEditor1"));
    setWindowTitle(QStringLiteral("Termin"));
    m_subject = new QLineEdit(item.subject, this);
    m_subject->setObjectName(QStringLiteral("edtSubject"));
    m_subject->setMaxLength(255);
    const QString format = run().shortDateFormat + QStringLiteral(" HH:mm");
    m_start = new QDateTimeEdit(item.start, this);
    m_start->setObjectName(QStringLiteral("edtStart"));
    m_end = new QDateTimeEdit(item.end, this);
    m_end->setObjectName(QStringLiteral("edtEnd"));
    for (QDateTimeEdit *edit : {m_start, m_end}) {
        edit->setDisplayFormat(format);
        edit->setCalendarPopup(true);
    }
    // The end keeps its distance when the start moves.
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &start) {
        // The distance is the loaded item's length, not the fields' current one. With 10:00–11:30
        // and the start moved to 14:00, the end becomes 15:30, even after the end was edited.
        m_end->setDateTime(start.addSecs(m_item.start.secsTo(m_item.end)));
    });
    m_notes = new QPlainTextEdit(item.notes, this);
    m_notes->setObjectName(QStringLiteral("memNotes"));
    m_reminder = new QCheckBox(QStringLiteral("Erinnerung"), this);
    m_reminder->setObjectName(QStringLiteral("cbReminder"));
    m_reminder->setChecked(item.reminder);
    m_lead = new QComboBox(this);
    m_lead->setObjectName(QStringLiteral("cbRemindBefore"));
    for (const Lead &lead : kLeads)
        m_lead->addItem(QString::fromUtf8(lead.text), lead.minutes);
    int leadIndex = m_lead->findData(item.remindBeforeMinutes);
    // A stored lead time not in the list, such as 45, gets its own entry at the end, so it is kept
    // rather than replaced.
    if (leadIndex < 0) {
        m_lead->addItem(QStringLiteral("%1 Minuten").arg(item.remindBeforeMinutes), item.remindBeforeMinutes);
        leadIndex = m_lead->count() - 1;
    }
    m_lead->setCurrentIndex(leadIndex);
    m_message = new QLineEdit(item.remindMessage, this);
    m_message->setObjectName(QStringLiteral("edtRemindMsg"));
    m_message->setMaxLength(255);
    const auto enableAlarm = [this] {
        m_lead->setEnabled(m_reminder->isChecked());
        m_message->setEnabled(m_reminder->isChecked());
    };
    connect(m_reminder, &QCheckBox::toggled, this, enableAlarm);
    // Run once so the fields' first state matches the loaded reminder flag.
    enableAlarm();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Betreff:"), m_subject);
    form->addRow(QStringLiteral("Beginn:"), m_start);
    form->addRow(QStringLiteral("Ende:"), m_end);
    form->addRow(QStringLiteral("Notizen:"), m_notes);
    form->addRow(QString(), m_reminder);
    form->addRow(QStringLiteral("Vorlaufzeit:"), m_lead);
    form->addRow(QStringLiteral("Meldung:"), m_message);
    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // An end equal to the start is accepted.
        if (m_end->dateTime() < m_start->dateTime()) {
            showWarning(QStringLiteral("Das Ende des Termins liegt vor seinem Beginn."));
            m_end->setFocus();
            return;
        }
        accept();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (readOnly) {
        // Beside makeFieldsReadOnly, the checkbox and lead box are disabled, and the OK button is
        // hidden when a child named btnOk is found.
        makeFieldsReadOnly(this);
        for (QWidget *field : {static_cast<QWidget *>(m_reminder), static_cast<QWidget *>(m_lead)})
            field->setEnabled(false);
        if (QAbstractButton *ok = findChild<QAbstractButton *>(QStringLiteral("btnOk")))
            ok->hide();
    }
    resize(440, 380);
}

PlannerItem TfrmPlannerItemEditor::item() const
{
    PlannerItem result = m_item;
    result.subject = m_subject->text();
    result.start = m_start->dateTime();
    result.end = m_end->dateTime();
    result.notes = m_notes->toPlainText();
    result.reminder = m_reminder->isChecked();
    // The lead is the current entry's minutes, the added entry included.
    result.remindBeforeMinutes = m_lead->currentData().toInt();
    result.remindMessage = m_message->text();
    return result;
}

}
