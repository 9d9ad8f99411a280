/*
 * Builds the extended search dialog for one document kind: a number prefix, customer and patient
 * ranges, a date range tied to calendar-week fields and, for invoices, three yes/no/either
 * properties. S&uche starten writes the criteria into the kind's stored search criteria, shows the
 * matching list through showDocumentList, and closes accepted with the chosen number. A cancelled
 * list leaves the dialog open for another search. The date and week fields update each other
 * through the change slots, with m_syncing suppressing the echo while a week entry sets the dates.
 * An event filter on every child turns Enter into moving the focus and Ctrl+Q or Ctrl+X into
 * closing.
 */
#include "documents/ui/enhancedsearch.h"
#include "common/runvalues.h"
#include "common/dates.h"
#include "documents/searchranges.h"
#include "widgets/dialogparts.h"
#include "widgets/dialogresult.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velmo {

namespace {

// A partially checked box stands for either value, so the search does not filter on that property.
TriState triStateOf(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Unchecked: return TriState::No;
    case Qt::Checked: return TriState::Yes;
    case Qt::PartiallyChecked: break;
    }
    return TriState::Any;
}

QLabel *newNote(const QString &text, QWidget *parent)
{
    // The note texts mark line breaks with '\r', which become '\n' for the label.
    auto *note = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), parent);
    note->setWordWrap(true);
    return note;
}

QLineEdit *newEdit(const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

bool isKey(const QKeyEvent *key, int code, Qt::KeyboardModifiers modifiers)
{
    // The keypad modifier is ignored so keypad keys match too; all other modifiers must match
    // exactly, so Ctrl+Shift+Q does not count as Ctrl+Q.
    return key->key() == code && (key->modifiers() & ~Qt::KeypadModifier) == modifiers;
}

}

TfrmEnhSelRechnung::TfrmEnhSelRechnung(QWidget *owner, TdmAllData &data, TBelegType kind)
    : QDialog(owner), m_data(data), m_kind(kind)
{
    setObjectName(QStringLiteral("frmEnhSelRechnung"));
    setWindowTitle(QStringLiteral("Erweiterte Suche"));

    auto *search = new QPushButton(QStringLiteral("S&uche starten"), this);
    search->setObjectName(QStringLiteral("btnSuche"));
    search->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("btnHilfe"));
    connect(search, &QPushButton::clicked, this, &TfrmEnhSelRechnung::startSearch);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TfrmEnhSelRechnung::helpRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(search);
    buttons->addWidget(close);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(newBelegGroup());
    layout->addWidget(newKundeGroup());
    layout->addWidget(newZeitraumGroup());
    layout->addWidget(newPatientGroup());
    layout->addWidget(newEigenschaftenGroup());
    layout->addLayout(buttons);

    // The dates are set only after all the groups exist, because the date slots write into the
    // week fields.
    const DateRange start = yearToMonthEndRange(run().currentDay());
    m_datumVon->setDate(start.von);
    m_datumBis->setDate(start.bis);
    // The week fields are also filled directly, in case setDate emits no change.
    setWeekText(m_kwVon, start.von);
    setWeekText(m_kwBis, start.bis);

    // Only the children that exist now get the filter, so widgets added later would not see Enter
    // or Ctrl+Q/X handled.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    m_belegNr->setFocus();
}

QGroupBox *TfrmEnhSelRechnung::newBelegGroup()
{
    auto *group = new QGroupBox(QStringLiteral("&Beleg.-Nr"), this);
    group->setObjectName(QStringLiteral("gbBelegNr"));
    m_belegNr = newEdit(QStringLiteral("BelegNr"), group);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_belegNr);
    layout->addWidget(newNote(QStringLiteral("Wenn Sie direkt eine Belegnummer eingeben, werden die anderen "
                                             "Suchkriterien ignoriert.\rSie können einen Teil anfangs der "
                                             "Belegnummer eingeben, um alle ähnlichen Belegnummern zu finden."),
                              group));
    return group;
}

QGroupBox *TfrmEnhSelRechnung::newKundeGroup()
{
    auto *group = new QGroupBox(QStringLiteral("&Kunde"), this);
    group->setObjectName(QStringLiteral("gbKunde"));
    m_kundeVon = newEdit(QStringLiteral("KundeVon"), group);
    m_kundeBis = newEdit(QStringLiteral("KundeBis"), group);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("von:"), group));
    layout->addWidget(m_kundeVon);
    layout->addWidget(new QLabel(QStringLiteral("bis:"), group));
    layout->addWidget(m_kundeBis);
    return group;
}

QGroupBox *TfrmEnhSelRechnung::newZeitraumGroup()
{
    auto *group = new QGroupBox(QStringLiteral("&Zeitraum"), this);
    group->setObjectName(QStringLiteral("gbZeitraum"));
    // Empty dates here; the constructor sets the starting range.
    m_datumVon = newDateEdit(group, QStringLiteral("DatumVon"), {});
    m_datumBis = newDateEdit(group, QStringLiteral("DatumBis"), {});
    m_kwVon = newWeekEdit(QStringLiteral("KWVon"));
    m_kwBis = newWeekEdit(QStringLiteral("KWBis"));
    // The week edits are created with the dialog as parent and then moved into the group.
    m_kwVon->setParent(group);
    m_kwBis->setParent(group);

    connect(m_datumVon, &QDateEdit::dateChanged, this, &TfrmEnhSelRechnung::dateVonChanged);
    // Both the change and the end of editing update the week, so it follows the calendar pop-up as
    // well as typing.
    connect(m_datumVon, &QDateEdit::editingFinished, this, &TfrmEnhSelRechnung::dateVonChanged);
    connect(m_datumBis, &QDateEdit::dateChanged, this, &TfrmEnhSelRechnung::dateBisChanged);
    connect(m_datumBis, &QDateEdit::editingFinished, this, &TfrmEnhSelRechnung::dateBisChanged);
    // textEdited fires only on user input, not on setWeekText's setText, so filling a week field
    // does not start the week slot again.
    connect(m_kwVon, &QLineEdit::textEdited, this, &TfrmEnhSelRechnung::weekVonChanged);
    connect(m_kwBis, &QLineEdit::textEdited, this, &TfrmEnhSelRechnung::weekBisChanged);
    // Leaving a week field applies it even when its text was not edited.
    connect(m_kwVon, &QLineEdit::editingFinished, this, [this] { weekEditLeft(m_kwVon); });
    connect(m_kwBis, &QLineEdit::editingFinished, this, [this] { weekEditLeft(m_kwBis); });

    auto *layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("von:"), group), 0, 0);
    layout->addWidget(m_datumVon, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("KW:"), group), 0, 2);
    layout->addWidget(m_kwVon, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("bis:"), group), 1, 0);
    layout->addWidget(m_datumBis, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("KW:"), group), 1, 2);
    layout->addWidget(m_kwBis, 1, 3);
    return group;
}

QGroupBox *TfrmEnhSelRechnung::newPatientGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Patient"), this);
    group->setObjectName(QStringLiteral("gbPatient"));
    m_patientVon = newEdit(QStringLiteral("PatientVon"), group);
    m_patientBis = newEdit(QStringLiteral("PatientBis"), group);
    auto *layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("von:"), group), 0, 0);
    layout->addWidget(m_patientVon, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("bis:"), group), 0, 2);
    layout->addWidget(m_patientBis, 0, 3);
    layout->addWidget(newNote(QStringLiteral("Sie können hier ein Paar Buchstaben am Anfang des Suchbegriffs "
                                             "eingeben.\rZ.B. von 'Sch' bis 'Schz' findet alle Patienten wie "
                                             "Schaf, Schmidt, Schneider, usw."),
                              group),
                      1, 0, 1, 4);
    return group;
}

QGroupBox *TfrmEnhSelRechnung::newEigenschaftenGroup()
{
    auto *group = new QGroupBox(QStringLiteral("&Eigenschaften"), this);
    group->setObjectName(QStringLiteral("gbEigenschaften"));
    m_sammelrechnung = newTriStateBox(QStringLiteral("cbSammelrechnungGedruckt"), QStringLiteral("Sammelrechnung gedruckt"));
    m_eigenanteil = newTriStateBox(QStringLiteral("cbEigenanteilPositionen"), QStringLiteral("Mit Eigenanteilpositionen"));
    m_reklamiert = newTriStateBox(QStringLiteral("cbReklamiertePositionen"), QStringLiteral("Mit reklamierten Positionen"));
    auto *layout = new QVBoxLayout(group);
    for (QCheckBox *box : {m_sammelrechnung, m_eigenanteil, m_reklamiert}) {
        box->setParent(group);
        layout->addWidget(box);
    }
    // The properties exist for invoices only.
    group->setEnabled(m_kind == TBelegType::btRechnung);
    return group;
}

QLineEdit *TfrmEnhSelRechnung::newWeekEdit(const QString &objectName)
{
    auto *edit = newEdit(objectName, this);
    // Allows up to two digits, including none while typing; no range is checked here, so a value
    // such as 99 goes to weekOfField as typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit));
    edit->setMaxLength(2);
    edit->setMaximumWidth(48);
    return edit;
}

QCheckBox *TfrmEnhSelRechnung::newTriStateBox(const QString &objectName, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(objectName);
    box->setTristate(true);
    // Starts partially checked, meaning either.
    box->setCheckState(Qt::PartiallyChecked);
    return box;
}

// Date and week fields stay in step. A "from" week sets the whole week (Monday to Sunday), a "to" week
// moves the end of the range to its Sunday.
void TfrmEnhSelRechnung::dateVonChanged()
{
    // Skipped while a week entry is setting the dates, since the echo would rewrite the very field
    // being typed in.
    if (!m_syncing)
        setWeekText(m_kwVon, m_datumVon->date());
}

void TfrmEnhSelRechnung::dateBisChanged()
{
    if (!m_syncing)
        setWeekText(m_kwBis, m_datumBis->date());
}

void TfrmEnhSelRechnung::weekVonChanged()
{
    // Weeks are always taken in the current year. A "from" week sets both ends to its Monday and
    // Sunday; then KW bis is set to the end's week.
    const DateRange week = weekRange(run().currentDay().year(), weekOfField(m_kwVon->text()));
    m_syncing = true;
    m_datumVon->setDate(week.von);
    m_datumBis->setDate(week.bis);
    m_syncing = false;
    // Runs after m_syncing is cleared and writes KW bis directly, so both week fields show the
    // chosen week.
    setWeekText(m_kwBis, week.bis);
}

void TfrmEnhSelRechnung::weekBisChanged()
{
    // A "to" week moves only the end date; the start date and KW von stay as they are.
    const DateRange week = weekRange(run().currentDay().year(), weekOfField(m_kwBis->text()));
    m_syncing = true;
    m_datumBis->setDate(week.bis);
    m_syncing = false;
}

void TfrmEnhSelRechnung::weekEditLeft(QLineEdit *edit)
{
    // An emptied field becomes week 1 when it is left, and the dates follow it.
    if (edit->text().trimmed().isEmpty())
        edit->setText(QStringLiteral("1"));
    if (edit == m_kwVon)
        weekVonChanged();
    else
        weekBisChanged();
}

void TfrmEnhSelRechnung::setWeekText(QLineEdit *edit, const QDate &date)
{
    const QString text = QString::number(weekNumber(date));
    // Writing only on a difference leaves the text and its cursor alone when it already matches.
    if (edit->text() != text)
        edit->setText(text);
}

DocumentSearchCriteria TfrmEnhSelRechnung::criteria() const
{
    DocumentSearchCriteria c;
    c.mode = DocumentSearchCriteria::ListMode::Criteria;
    c.numberPrefix = m_belegNr->text();
    c.kundeVon = m_kundeVon->text();
    c.kundeBis = m_kundeBis->text();
    c.datumVon = m_datumVon->date();
    c.datumBis = m_datumBis->date();
    c.patientVon = m_patientVon->text();
    c.patientBis = m_patientBis->text();
    // The properties count only for invoices; other kinds keep DocumentSearchCriteria's own values
    // for them.
    if (m_kind == TBelegType::btRechnung) {
        c.sammelrechnungGedruckt = triStateOf(m_sammelrechnung);
        c.mitEigenanteil = triStateOf(m_eigenanteil);
        c.mitReklamiert = triStateOf(m_reklamiert);
    }
    return c;
}

void TfrmEnhSelRechnung::startSearch()
{
    // The criteria are stored in the kind's entry before the list opens, so they are kept even
    // when the list is cancelled.
    DocumentSearchCriteria &stored = documentSearchCriteria().of(m_kind);
    stored = criteria();
    const BelegSelection selection = showDocumentList(this, m_data, m_kind, stored);
    // Nothing found, or a cancelled list, leaves the extended search open for new criteria.
    if (selection.modalResult != mrOk)
        return;
    m_chosenNumber = selection.nr;
    accept();
}

// Enter moves to the next control (buttons take it as a click); Ctrl+Q and Ctrl+X close as cancelled,
// also inside an edit, where Ctrl+X would otherwise cut.
bool TfrmEnhSelRechnung::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isKey(key, Qt::Key_Q, Qt::ControlModifier) || isKey(key, Qt::Key_X, Qt::ControlModifier)) {
        // A ShortcutOverride is only accepted, which claims the key from application shortcuts and
        // lets the KeyPress follow. The KeyPress then rejects the dialog and is consumed, so an
        // edit never cuts with Ctrl+X.
        if (event->type() == QEvent::KeyPress)
            reject();
        event->accept();
        return event->type() == QEvent::KeyPress;
    }
    const bool enter = isKey(key, Qt::Key_Return, Qt::NoModifier) || isKey(key, Qt::Key_Enter, Qt::NoModifier);
    // Buttons are left out, so Enter on a focused button still clicks it.
    if (enter && event->type() == QEvent::KeyPress && !qobject_cast<QPushButton *>(watched)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

BelegSelection SelectBelegEnhanced(QWidget *editor, TdmAllData &data, TBelegType kind)
{
    TfrmEnhSelRechnung dialog(editor, data, kind);
    if (dialog.exec() != QDialog::Accepted)
        return {mrCancel, {}};
    // Accepted only through startSearch, which sets the number from the chosen list row.
    return {mrOk, dialog.chosenNumber()};
}

}
