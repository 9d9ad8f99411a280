/*
 * Edits one letter of BRIEFE in a window built by makeFields. The window has a hidden number
 * field, fill buttons beside Absender, Adressat and Text, and a text-template tool button.
 * m_record holds the letter as last loaded or stored, while editedLetter reads the fields.
 * saveRecord and deleteRecord go through LetterStore, and the fill buttons read through the simple
 * search and LetterFillSources. Users without write rights get the fields, the New, Save and
 * Delete commands, the template button and the fill buttons disabled.
 */
#include "letters/ui/lettereditor.h"
#include "data/datamodule.h"
#include "data/listreports.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/fieldlimits.h"
#include "widgets/recordfields.h"
#include "widgets/simplesearch.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"
#include "documents/searches.h"
#include "documents/ui/texttemplatewindow.h"
#include "letters/searches.h"
#include "letters/ui/optionaldateedit.h"
#include "masterdata/searches.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

const QString kNotStoredWithoutName =
    QStringLiteral("Der Brief wurde nicht gespeichert: Bitte geben Sie eine Bezeichnung ein.");

ColumnRef briefe(const char *column) { return {QStringLiteral("BRIEFE"), QLatin1String(column)}; }

// Fields stored in a column of BRIEFE take no more than it holds (the text is a blob without a limit).
QLineEdit *makeEdit(const QString &objectName, const ColumnLengths &lengths, const char *column, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    limitToColumn(edit, lengths, briefe(column));
    return edit;
}

// The store writes the memos' line breaks as CR LF.
QPlainTextEdit *makeMemo(const QString &objectName, const ColumnLengths &lengths, const char *column, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setTabChangesFocus(true);
    limitToColumn(memo, lengths, briefe(column), StoredLineBreaks::CrLf);
    return memo;
}

// A click handler's work; an exception becomes an error message.
template <typename Work>
void showingErrors(Work &&work)
{
    // Only std::exception is caught; any other throw from the work passes through.
    try {
        work();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}

// m_store and m_sources work on the same data module as the window.
TfrmBriefe::TfrmBriefe(TdmAllData &data, bool openExisting, int aktBriefNr, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data), m_sources(data)
{
    setObjectName(QStringLiteral("frmBriefe"));
    setWindowTitle(QStringLiteral("Briefe"));
    QToolButton *templates = addToolButton(QStringLiteral("tbtnTextvorlagen"), QStringLiteral("Textvorlagen"),
                                           style()->standardIcon(QStyle::SP_FileDialogListView));
    connect(templates, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        openTextTemplates(this, m_data);
    });
    QWidget *fields = makeFields();
    setContent(fields);
    applyStandardSize(this);
    // The rights are read after makeFields, because the loop below finds the fill buttons among
    // the window's children by the "btn" prefix of their object names.
    m_readOnly = !run().rightsOf(QLatin1String(kLettersAndAppointmentsModule)).canWrite();
    if (m_readOnly) {
        for (Command command : {New, Save, Delete})
            setCommandEnabled(command, false);
        makeFieldsReadOnly(fields);
        templates->setEnabled(false);
        for (QToolButton *fill : findChildren<QToolButton *>())
            if (fill->objectName().startsWith(QLatin1String("btn")))
                fill->setEnabled(false);
    }

    // When openExisting is false, or the number loads no row, a new letter is opened instead.
    const std::optional<Letter> shown = openExisting ? m_store.load(aktBriefNr) : std::nullopt;
    if (shown)
        showLetter(*shown);
    else
        startNewLetter();
    // Focus goes to Bezeichnung because a letter without a name is not stored.
    m_bezeichnung->setFocus();
}

QWidget *TfrmBriefe::makeFields()
{
    auto *panel = new QWidget(this);
    const ColumnLengths lengths = ColumnLengths::of(m_data);
    m_nr = new QLineEdit(panel);
    m_nr->setObjectName(QStringLiteral("Nr"));
    m_nr->setReadOnly(true);
    // Hidden and read-only; showLetter and saveRecord keep its text in step with m_record.
    m_nr->hide();
    m_bezeichnung = makeEdit(QStringLiteral("Bezeichnung"), lengths, "BEZEICHNUNG", panel);
    m_absender = makeEdit(QStringLiteral("Absender"), lengths, "ABSENDER", panel);
    m_adressat = makeMemo(QStringLiteral("Adressat"), lengths, "ADRESSAT", panel);
    // The address memo is fixed at six text lines; only the Text row takes extra height.
    m_adressat->setFixedHeight(m_adressat->fontMetrics().lineSpacing() * 6);
    m_betreff = makeEdit(QStringLiteral("Betreff"), lengths, "BETREFF", panel);
    m_datum = new OptionalDateEdit(panel);
    m_datum->setObjectName(QStringLiteral("Datum"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    m_text = makeMemo(QStringLiteral("Text"), lengths, "TEXT", panel);

    // Every edit marks the window modified, programmatic changes too, dates included through
    // dateChanged. showLetter clears the mark after filling the fields.
    for (QLineEdit *edit : {m_bezeichnung, m_absender, m_betreff})
        connect(edit, &QLineEdit::textChanged, this, &TfrmBriefe::markModified);
    for (QPlainTextEdit *memo : {m_adressat, m_text})
        connect(memo, &QPlainTextEdit::textChanged, this, &TfrmBriefe::markModified);
    connect(m_datum, &QDateEdit::dateChanged, this, &TfrmBriefe::markModified);

    const QStyle *s = style();
    QToolButton *sender = makeFillButton(QStringLiteral("btnAbsender"), QString(),
                                         s->standardIcon(QStyle::SP_DirHomeIcon), &TfrmBriefe::fillSender);
    QToolButton *customer =
        makeFillButton(QStringLiteral("btnKundenadresse"), QStringLiteral("Kundenadresse"),
                       s->standardIcon(QStyle::SP_FileDialogDetailedView), &TfrmBriefe::fillCustomerAddress);
    QToolButton *technician =
        makeFillButton(QStringLiteral("btnTechnikeradresse"), QStringLiteral("Technikeradresse"),
                       s->standardIcon(QStyle::SP_FileDialogInfoView), &TfrmBriefe::fillTechnicianAddress);
    QToolButton *fromLetters =
        makeFillButton(QStringLiteral("btnTextAusBriefen"), QStringLiteral("Text aus anderen Briefen auswählen"),
                       s->standardIcon(QStyle::SP_FileDialogContentsView), &TfrmBriefe::fillTextFromLetter);
    QToolButton *fromTemplates =
        makeFillButton(QStringLiteral("btnTextvorlage"), QStringLiteral("Textvorlage auswählen"),
                       s->standardIcon(QStyle::SP_FileDialogListView), &TfrmBriefe::fillTextFromTemplate);

    auto buttonColumn = [](std::initializer_list<QToolButton *> buttons) {
        // Stacks the buttons at the top of their cell, with the stretch taking the rest.
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        for (QToolButton *button : buttons)
            column->addWidget(button);
        column->addStretch();
        return column;
    };

    auto *grid = new QGridLayout(panel);
    int row = 0;
    // Returns the row index it used, so a caller can put buttons into column 2 of the same row.
    // Memo labels sit at the top of their row.
    auto addRow = [&](const QString &caption, QWidget *field, Qt::Alignment alignment = {}) {
        auto *label = new QLabel(caption, panel);
        label->setBuddy(field);
        const bool memo = qobject_cast<QPlainTextEdit *>(field);
        grid->addWidget(label, row, 0, Qt::AlignLeft | (memo ? Qt::AlignTop : Qt::AlignVCenter));
        grid->addWidget(field, row, 1, alignment);
        return row++;
    };
    addRow(QStringLiteral("Bezeichnung"), m_bezeichnung);
    grid->addWidget(sender, addRow(QStringLiteral("Absender"), m_absender), 2);
    grid->addLayout(buttonColumn({customer, technician}), addRow(QStringLiteral("Adressat"), m_adressat), 2);
    addRow(QStringLiteral("Betreff."), m_betreff);
    addRow(QStringLiteral("Datum"), m_datum, Qt::AlignLeft);
    const int textRow = addRow(QStringLiteral("Text"), m_text);
    grid->addLayout(buttonColumn({fromLetters, fromTemplates}), textRow, 2);
    grid->setRowStretch(textRow, 1);
    // Only the text row and the field column grow with the window.
    grid->setColumnStretch(1, 1);
    return panel;
}

QToolButton *TfrmBriefe::makeFillButton(const QString &objectName, const QString &hint, const QIcon &icon,
                                        void (TfrmBriefe::*fill)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setFocusPolicy(Qt::NoFocus);
    // Each click calls the given member function through showingErrors, so a database error during
    // a fill becomes a message.
    connect(button, &QToolButton::clicked, this, [this, fill] { showingErrors([this, fill] { (this->*fill)(); }); });
    return button;
}

QString TfrmBriefe::helpTopic() const { return QStringLiteral("velmodental.chm::/html/briefe.html"); }

Letter TfrmBriefe::editedLetter() const
{
    Letter letter;
    // The number comes from m_record, never from the hidden field.
    letter.nr = m_record.nr;
    letter.bezeichnung = m_bezeichnung->text();
    letter.absender = m_absender->text();
    letter.adressat = m_adressat->toPlainText();
    letter.betreff = m_betreff->text();
    letter.datum = m_datum->optionalDate();
    letter.text = m_text->toPlainText();
    return letter;
}

void TfrmBriefe::showLetter(const Letter &letter)
{
    m_record = letter;
    // An unstored letter (number 0) shows an empty number field.
    m_nr->setText(letter.nr > 0 ? QString::number(letter.nr) : QString());
    m_bezeichnung->setText(letter.bezeichnung);
    m_absender->setText(letter.absender);
    m_adressat->setPlainText(letter.adressat);
    m_betreff->setText(letter.betreff);
    m_datum->setOptionalDate(letter.datum);
    m_text->setPlainText(letter.text);
    // This call comes last because each setter above fired a change signal and marked the window
    // modified.
    setModified(false);
}

// A new letter is dated today.
void TfrmBriefe::startNewLetter()
{
    Letter letter;
    letter.datum = run().currentDay();
    showLetter(letter);
    m_bezeichnung->setFocus();
}

void TfrmBriefe::newRecord()
{
    // A new letter is started only when askToSavePendingChanges returns true; otherwise the edited
    // letter stays.
    if (askToSavePendingChanges())
        startNewLetter();
}

void TfrmBriefe::chooseLetter()
{
    // Taken before the question, which may store or drop the changes; after a cancelled search the
    // fields are then refilled from m_record.
    const bool hadChanges = isModified();
    if (!askToSavePendingChanges())
        return;
    const std::optional<int> nr = search(searchdefs::letters());
    const std::optional<Letter> chosen = nr ? m_store.load(*nr) : std::nullopt;
    if (chosen)
        showLetter(*chosen);
    else if (hadChanges)
        showLetter(m_record);  // the changes were stored or dropped at the question
    m_bezeichnung->setFocus();
}

// A letter without a name is not stored; the user keeps it on screen and learns why. A letter the database
// refuses goes through the update-error window; Cancel keeps it on screen with its changes.
bool TfrmBriefe::saveRecord()
{
    if (m_readOnly)
        return false;
    Letter letter = editedLetter();
    // Each pair holds the edited value and the value last loaded or stored, for the update-error
    // window. Dates are compared as dd.MM.yyyy text, and an invalid date gives empty text.
    const QList<UpdateError::Field> fields{
        {QStringLiteral("BEZEICHNUNG"), letter.bezeichnung, m_record.bezeichnung},
        {QStringLiteral("ABSENDER"), letter.absender, m_record.absender},
        {QStringLiteral("ADRESSAT"), letter.adressat, m_record.adressat},
        {QStringLiteral("BETREFF"), letter.betreff, m_record.betreff},
        {QStringLiteral("DATUM"), letter.datum.toString(QStringLiteral("dd.MM.yyyy")),
         m_record.datum.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("TEXT"), letter.text, m_record.text}};
    bool stored = false;
    // ukModify is used for a letter that has a number, ukInsert for a new one (number 0).
    if (!storeOrAskOnUpdateError(letter.nr > 0 ? TUpdateKind::ukModify : TUpdateKind::ukInsert,
                                 [&] { stored = m_store.save(letter); }, [&] { return fields; }))
        return false;
    // save returned false without throwing, so the name was empty or only blanks.
    if (!stored) {
        showInformation(kNotStoredWithoutName);
        // Focus returns to the name field so that the user can type it at once.
        m_bezeichnung->setFocus();
        return false;
    }
    // m_record now carries the new number, so the next save updates the row instead of inserting
    // one.
    m_record = letter;
    m_nr->setText(QString::number(letter.nr));
    return true;
}

void TfrmBriefe::deleteRecord()
{
    if (m_readOnly)
        return;
    playSound(Sound::Siren);
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?"), BtnYes | BtnNo)
        != Answer::Yes)
        return;
    const int nr = m_record.nr;
    // A letter that was never stored (number 0) has no row, so only the fields are cleared.
    if (nr > 0 && !storeOrAskOnUpdateError(TUpdateKind::ukDelete, [&] { m_store.remove(nr); }))
        return;  // Cancel: the letter stays on screen
    // After a delete, or for an unstored letter, the window shows a fresh letter dated today.
    startNewLetter();
}

std::optional<int> TfrmBriefe::search(const TOpenRecordData &definition)
{
    const SearchResult result = ShowSimpleSearch(this, m_data, definition);
    // Only a modal result of 1 with a non-negative value counts as a choice; anything else gives
    // none.
    if (result.modalResult != 1 || result.value < 0)
        return std::nullopt;
    return int(result.value);
}

void TfrmBriefe::fillSender()
{
    m_absender->setText(m_sources.laboratorySender());
}

void TfrmBriefe::fillCustomerAddress()
{
    const std::optional<int> nr = search(searchdefs::customers());
    // The address replaces the whole Adressat text. A cancelled search or a missing customer
    // leaves it unchanged.
    if (const std::optional<QString> address = nr ? m_sources.customerAddress(*nr) : std::nullopt)
        m_adressat->setPlainText(*address);
}

void TfrmBriefe::fillTechnicianAddress()
{
    const std::optional<int> nr = search(searchdefs::technicians());
    if (const std::optional<QString> address = nr ? m_sources.technicianAddress(*nr) : std::nullopt)
        m_adressat->setPlainText(*address);
}

void TfrmBriefe::fillTextFromLetter()
{
    const std::optional<int> nr = search(searchdefs::letters());
    // Only the other letter's text is offered, with its line breaks already converted by load.
    if (const std::optional<Letter> other = nr ? m_store.load(*nr) : std::nullopt)
        offerText(other->text);
}

void TfrmBriefe::fillTextFromTemplate()
{
    // Template texts come through templateText, already in the edit controls' line breaks, and go
    // through the same append-or-replace question.
    const std::optional<int> nr = search(searchdefs::textTemplates());
    if (const std::optional<QString> text = nr ? m_sources.templateText(*nr) : std::nullopt)
        offerText(*text);
}

void TfrmBriefe::offerText(const QString &chosen)
{
    // When the question gets no Yes or No, the text stays as it was.
    if (const std::optional<QString> text = askCombinedText(m_text->toPlainText(), chosen))
        m_text->setPlainText(*text);
}

// A letter prints as it is stored: changes are saved first.
void TfrmBriefe::printRecord()
{
    // A letter that was never stored is saved even without changes, since printing goes by its
    // number. A failed save (no name, cancel, read-only) prints nothing.
    if (isModified() || m_record.nr <= 0) {
        if (!saveRecord())
            return;
        // Cleared here because saveRecord leaves the modified mark as it is.
        setModified(false);
    }
    if (m_record.nr > 0)
        m_data.services().printList(listkind::Briefe, ListArguments{.number = m_record.nr});
}

}
