/*
 * Runs the modal editor window for one text template at a time, through the EditorWindow command
 * hooks for new, open, find, save and delete. showTemplate() is the single way a template reaches
 * the fields: it records the template as m_shown and clears the modified flag. Edits in the fields
 * set that flag unless m_filling marks them as coming from showTemplate(). Saving sends the
 * template read back from the fields to the store, with update-error handling. An existing
 * template is told apart from a new one by its number being above zero.
 */
#include "documents/ui/texttemplatewindow.h"
#include "common/messages.h"
#include "widgets/fieldlimits.h"
#include "widgets/simplesearch.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"
#include "documents/searches.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace velmo {

TfrmTextvorlagen::TfrmTextvorlagen(TdmAllData &data, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data), m_nr(new QLineEdit(this)), m_bezeichnung(new QLineEdit(this)),
      m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmTextvorlagen"));
    setWindowTitle(QStringLiteral("Textvorlagen"));
    setMinimumSize(600, 400);
    // Print is switched off, since the window has nothing to print.
    setCommandEnabled(Print, false);

    auto *fields = new QWidget(this);
    m_nr->setObjectName(QStringLiteral("Nr"));
    m_nr->setReadOnly(true);
    // The number is kept read-only and hidden. It only mirrors m_shown.nr.
    m_nr->hide();
    m_bezeichnung->setObjectName(QStringLiteral("Bezeichnung"));
    // Input in the name field is limited according to the column BEZEICHNUNG of TEXTVORLAGEN.
    limitToColumn(m_bezeichnung, data, {QStringLiteral("TEXTVORLAGEN"), QStringLiteral("BEZEICHNUNG")});
    m_text->setObjectName(QStringLiteral("Text"));
    auto *form = new QFormLayout(fields);
    form->addRow(QStringLiteral("Bezeichnung"), m_bezeichnung);
    form->addRow(QStringLiteral("Text"), m_text);
    setContent(fields);
    // Both text fields mark the window modified on user edits. While m_filling is set, the text
    // that showTemplate() puts in is not counted as an edit.
    connect(m_bezeichnung, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            markModified();
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            markModified();
    });

    applyStandardSize(this);
    // Starts on an empty template with number 0, which saveRecord() will insert as new.
    showTemplate({});
    m_bezeichnung->setFocus();
}

void TfrmTextvorlagen::showTemplate(const TextTemplate &shown)
{
    // Set around the three setText calls so their change signals do not mark the window modified.
    m_filling = true;
    m_shown = shown;
    // A number of 0 or below means a template not yet stored, shown as an empty field.
    m_nr->setText(shown.nr > 0 ? QString::number(shown.nr) : QString());
    m_bezeichnung->setText(shown.bezeichnung);
    m_text->setPlainText(shown.text);
    m_filling = false;
    // After filling, the shown template counts as unchanged.
    setModified(false);
}

TextTemplate TfrmTextvorlagen::editedTemplate() const
{
    // The number comes from m_shown, not from the hidden field, so a save targets the template
    // that was shown.
    return {m_shown.nr, m_bezeichnung->text(), m_text->toPlainText()};
}

void TfrmTextvorlagen::newRecord()
{
    // Returns without change when the user declines to leave pending edits behind.
    if (!askToSavePendingChanges())
        return;
    showTemplate({});
    m_bezeichnung->setFocus();
}

void TfrmTextvorlagen::chooseTemplate()
{
    if (!askToSavePendingChanges())
        return;
    const SearchResult chosen = ShowSimpleSearch(this, m_data, searchdefs::textTemplates());
    // Only a search closed with result 1 picks a template.
    if (chosen.modalResult != 1)
        return;
    // If the chosen number loads nothing, the fields keep what they held.
    if (const std::optional<TextTemplate> found = m_store.load(int(chosen.value)))
        showTemplate(*found);
    m_bezeichnung->setFocus();
}

bool TfrmTextvorlagen::saveRecord()
{
    TextTemplate edited = editedTemplate();
    // A row the database refuses goes through the update-error window; Cancel keeps the input on screen.
    const QList<UpdateError::Field> fields{{QStringLiteral("BEZEICHNUNG"), edited.bezeichnung, m_shown.bezeichnung},
                                           {QStringLiteral("TEXT"), edited.text, m_shown.text}};
    // A number above zero is stored as a change, otherwise as an insert. A false result leaves the
    // input on screen and reports the save as failed.
    if (!storeOrAskOnUpdateError(edited.nr > 0 ? TUpdateKind::ukModify : TUpdateKind::ukInsert,
                                 [&] { m_store.save(edited); }, [&] { return fields; }))
        return false;
    // The template as saved becomes the shown one and clears the modified flag.
    showTemplate(edited);
    return true;
}

void TfrmTextvorlagen::deleteRecord()
{
    // The siren plays before the question, whatever the answer.
    playSound(Sound::Siren);
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")) != Answer::Yes)
        return;
    // A template never stored has nothing to remove and is only cleared from the fields.
    if (m_shown.nr > 0)
        m_store.remove(m_shown.nr);
    showTemplate({});
    m_bezeichnung->setFocus();
}

// Errors thrown while building or running the window are shown as a message instead of escaping.
void openTextTemplates(QWidget *owner, TdmAllData &data)
{
    try {
        TfrmTextvorlagen window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
