/*
 * Edits one cash-book entry in an EditorWindow. The constructor builds the form, loads entry
 * satzNr through CashBookStore in estOpen mode, and makes the fields read-only when KASSENBUCH
 * gives no write right. showEntry and entryOnScreen move data between a CashBookEntry and the
 * widgets. m_showing keeps the modified flag untouched while the code itself fills fields, so
 * every fill done by code must set it. Saving and deleting go through the overridden record
 * commands and set m_changedTheCashBook; in quick-entry mode the event filter turns Enter into
 * saveRecord followed by startNewEntry.
 */
#include "books/ui/kassenbuchwindow.h"
#include "books/ui/cashbookperiod.h"
#include "common/dates.h"
#include "widgets/recordfields.h"
#include "common/runvalues.h"
#include "common/asktosave.h"
#include "common/messages.h"
#include "widgets/sounds.h"
#include "widgets/fieldlimits.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "widgets/dialogparts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QToolButton>

namespace velmo {

namespace {

constexpr double kLargestAmount = 99999999.99;
// Maximum width shared by the date field and both number fields.
constexpr int kNumberFieldWidth = 160;

// Builds a two-decimal spin box without arrow buttons, so values are typed rather than stepped;
// the locale's group separator is shown in the displayed number.
QDoubleSpinBox *makeNumberField(const QString &objectName, double minimum, double maximum, const QString &suffix,
                                QWidget *parent)
{
    auto *field = new QDoubleSpinBox(parent);
    field->setObjectName(objectName);
    field->setDecimals(2);
    field->setRange(minimum, maximum);
    field->setSuffix(suffix);
    field->setGroupSeparatorShown(true);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setMaximumWidth(kNumberFieldWidth);
    return field;
}

// Column reference into the KASSENBUCH table, used for the field length limits.
ColumnRef kassenbuch(const char *column) { return {QStringLiteral("KASSENBUCH"), QLatin1String(column)}; }

// Line edit whose text length is limited to the given KASSENBUCH column.
QLineEdit *makeTextField(const QString &objectName, TdmAllData &data, const char *column, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    limitToColumn(field, data, kassenbuch(column));
    return field;
}

// True for Return or keypad Enter without other modifiers; KeypadModifier is masked out because
// keypad Enter carries it, while Shift, Ctrl or Alt with Enter are rejected.
bool isEnterKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}

TfrmKassenbuch::TfrmKassenbuch(TdmAllData &data, TEntryStatus mode, int satzNr, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data)
{
    setObjectName(QStringLiteral("frmKassenbuch"));
    setWindowTitle(QStringLiteral("Kassenbuch"));
    QWidget *fields = makeFields();
    setContent(fields);

    // Checkable toggle for quick entry; only isQuickEntryKey reads its state, and the click itself
    // only plays a sound.
    m_quickEntry = addToolButton(QStringLiteral("tbtnSchnelleingabe"), QStringLiteral("Schnelleingabe"),
                                 QIcon::fromTheme(QStringLiteral("media-seek-forward"),
                                                  style()->standardIcon(QStyle::SP_MediaSeekForward)));
    m_quickEntry->setCheckable(true);
    connect(m_quickEntry, &QToolButton::clicked, this, [] { playSound(Sound::Click); });
    // Open and Find have no action in this window, so their commands stay disabled.
    setCommandEnabled(Open, false);
    setCommandEnabled(Find, false);
    resize(sizeHint().expandedTo(QSize(480, 300)));  // room for the toolbar's captions

    // The combo box gets the used texts before showEntry writes the entry's own text into it.
    reloadTextChoices();
    CashBookEntry entry;
    entry.datum = QDate::currentDate();
    // Only estOpen loads a stored entry. Every other mode, and an estOpen whose record does not
    // load, starts on an empty entry dated today; a stored entry without a valid date also gets
    // today.
    if (mode == TEntryStatus::estOpen) {
        if (const std::optional<CashBookEntry> stored = m_store.load(satzNr)) {
            entry = *stored;
            if (!entry.datum.isValid())
                entry.datum = QDate::currentDate();
        } else {
            showInformation(cashBookEntryGoneMessage());
        }
    }
    showEntry(entry);
    m_datum->setFocus();
    // Without the write right the entry is only shown.
    if (!run().rightsOf(QStringLiteral("KASSENBUCH")).canWrite()) {
        makeFieldsReadOnly(fields);  // the toolbar keeps "Schließen"
        for (Command command : {New, Save, Delete})
            setCommandEnabled(command, false);
        m_quickEntry->setEnabled(false);
    }
}

QWidget *TfrmKassenbuch::makeFields()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlKassenbuch"));
    m_datum = newDateEdit(panel, QStringLiteral("Datum"), QDate::currentDate());
    m_datum->setMaximumWidth(kNumberFieldWidth);
    // Leading space so the currency symbol does not touch the number.
    const QString currency = QLatin1Char(' ') + QLocale().currencySymbol();
    m_betrag = makeNumberField(QStringLiteral("Betrag"), -kLargestAmount, kLargestAmount, currency, panel);
    m_ustSatz = makeNumberField(QStringLiteral("UStSatz"), 0, 100, QStringLiteral(" %"), panel);
    m_gegenkonto = makeTextField(QStringLiteral("Gegenkonto"), m_data, "GEGENKONTO", panel);
    m_belegNr = makeTextField(QStringLiteral("BelegNr"), m_data, "BELEGNR", panel);
    m_text = new QComboBox(panel);
    m_text->setObjectName(QStringLiteral("LangText"));
    m_text->setEditable(true);
    // NoInsert keeps typed texts out of the list; the list changes only through reloadTextChoices,
    // from the stored texts.
    m_text->setInsertPolicy(QComboBox::NoInsert);
    limitToColumn(m_text->lineEdit(), m_data, kassenbuch("TEXT"));

    // Every field change marks the window modified, except while m_showing is set by showEntry or
    // reloadTextChoices.
    auto changed = [this] {
        if (!m_showing)
            markModified();
    };
    connect(m_datum, &QDateEdit::dateChanged, this, changed);
    connect(m_betrag, &QDoubleSpinBox::valueChanged, this, changed);
    connect(m_ustSatz, &QDoubleSpinBox::valueChanged, this, changed);
    connect(m_gegenkonto, &QLineEdit::textChanged, this, changed);
    connect(m_belegNr, &QLineEdit::textChanged, this, changed);
    connect(m_text, &QComboBox::editTextChanged, this, changed);

    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Datum"), m_datum);
    form->addRow(QStringLiteral("Betrag"), m_betrag);
    form->addRow(QStringLiteral("USt-Satz"), m_ustSatz);
    form->addRow(QStringLiteral("Gegenkonto"), m_gegenkonto);
    form->addRow(QStringLiteral("Beleg-Nr"), m_belegNr);
    form->addRow(QStringLiteral("Text"), m_text);
    setTabOrder(m_datum, m_betrag);
    setTabOrder(m_betrag, m_ustSatz);
    setTabOrder(m_ustSatz, m_gegenkonto);
    setTabOrder(m_gegenkonto, m_belegNr);
    setTabOrder(m_belegNr, m_text);
    return panel;
}

QString TfrmKassenbuch::helpTopic() const
{
    return QStringLiteral("velmodental.chm::/html/kassenbuch.html");
}

// Fills the fields without counting that as a change. An entry without a date keeps the date shown.
void TfrmKassenbuch::showEntry(const CashBookEntry &entry)
{
    m_showing = true;
    // m_entry holds the shown entry; its satzNr is what entryOnScreen copies back and deleteRecord
    // uses.
    m_entry = entry;
    if (entry.datum.isValid())
        m_datum->setDate(entry.datum);
    m_betrag->setValue(entry.betrag);
    m_ustSatz->setValue(entry.ustSatz);
    m_gegenkonto->setText(entry.gegenkonto);
    m_belegNr->setText(entry.belegNr);
    m_text->setEditText(entry.text);
    m_showing = false;
    setModified(false);
}

CashBookEntry TfrmKassenbuch::entryOnScreen() const
{
    CashBookEntry entry;
    // Only satzNr comes from m_entry; every other value is read from the widgets.
    entry.satzNr = m_entry.satzNr;
    entry.datum = m_datum->date();
    entry.betrag = m_betrag->value();
    entry.ustSatz = m_ustSatz->value();
    entry.gegenkonto = m_gegenkonto->text();
    entry.belegNr = m_belegNr->text();
    entry.text = m_text->currentText();
    return entry;
}

// An empty form for the next entry: it keeps the date, so that one day's entries go in one after the other.
void TfrmKassenbuch::startNewEntry()
{
    CashBookEntry entry;
    entry.datum = m_datum->date();
    showEntry(entry);
    m_datum->setFocus();
}

void TfrmKassenbuch::reloadTextChoices()
{
    // m_showing is restored rather than cleared, so a call from inside a quiet fill does not end
    // it early; clearing and refilling the list would otherwise fire editTextChanged and mark the
    // window modified.
    const bool wasShowing = m_showing;
    m_showing = true;
    // The typed text is kept and set again after the refill, so a text not in the list survives.
    const QString typed = m_text->currentText();
    m_text->clear();
    m_text->addItems(m_store.usedTexts());
    m_text->setEditText(typed);
    m_showing = wasShowing;
}

void TfrmKassenbuch::newRecord()
{
    // An unmodified form starts the next entry at once; a modified one asks first.
    if (!isModified()) {
        startNewEntry();
        return;
    }
    switch (askToSave(true)) {
    case CloseDecision::SaveAndClose:  // the stored entry stays on screen
        if (saveRecord())
            setModified(false);
        break;
    // Discarding the changes starts a new entry that keeps the date.
    case CloseDecision::CloseWithoutSaving:
        startNewEntry();
        break;
    // Cancelling leaves the form and its changes as they are.
    case CloseDecision::Close:
    case CloseDecision::StayOpen:
        break;
    }
}

bool TfrmKassenbuch::saveRecord()
{
    // A number still being typed counts as entered.
    m_betrag->interpretText();
    m_ustSatz->interpretText();
    CashBookEntry entry = entryOnScreen();
    m_store.save(entry);
    // m_entry takes the saved values, so deleteRecord and AktSatzNr refer to them; the reloaded
    // list then offers a newly used text.
    m_entry = entry;
    m_changedTheCashBook = true;
    reloadTextChoices();
    return true;
}

void TfrmKassenbuch::deleteRecord()
{
    // An unsaved, untouched entry has nothing to delete. An unsaved but edited one is only
    // discarded; a stored one goes through DeleteKassenBuchItem, and m_changedTheCashBook is set
    // only when that succeeds. Either way a new entry follows, keeping the date.
    if (m_entry.isNew() && !isModified())
        return;
    if (!m_entry.isNew() && DeleteKassenBuchItem(m_data, m_entry.satzNr))
        m_changedTheCashBook = true;
    startNewEntry();
}

bool TfrmKassenbuch::isQuickEntryKey(QObject *watched, QEvent *event) const
{
    // Only key presses in widgets count, and only while quick entry is on.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_quickEntry->isChecked())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // The window check keeps keys from widgets of other windows from storing this entry.
    if (widget->window() != this || !isEnabled() || !isEnterKey(static_cast<QKeyEvent *>(event)))
        return false;
    // Enter in Text or its inner line edit is left to the combo box, so picking a text from the
    // list does not store the entry.
    return widget != m_text && !m_text->isAncestorOf(widget);
}

// Quick entry: stores the entry when it has an amount and starts the next one; a refused entry stays.
void TfrmKassenbuch::quickSave()
{
    // An exception from saving is shown as an error and the form keeps the entry; only a
    // successful save moves on to a new entry.
    try {
        if (!saveRecord())
            return;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    startNewEntry();
}

bool TfrmKassenbuch::eventFilter(QObject *watched, QEvent *event)
{
    // The half-typed amount is taken in first. When roundCents gives a value other than 0 the
    // Enter is consumed and the entry stored; otherwise the key goes on to EditorWindow's filter.
    if (isQuickEntryKey(watched, event)) {
        m_betrag->interpretText();
        if (roundCents(m_betrag->value()) != 0) {
            quickSave();
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

void TfrmKassenbuch::printRecord()
{
    // Without a period from setPrintPeriod the print covers the current month. Each bound falls
    // back on its own, so a set from date with no to date prints up to the end of this month.
    const MonthBounds month = monthBounds(QDate::currentDate());
    printCashBook(this, m_data, m_printFrom.isValid() ? m_printFrom : month.firstOfMonth,
                  m_printTo.isValid() ? m_printTo : lastOfMonth(month.firstOfMonth));
}

}
