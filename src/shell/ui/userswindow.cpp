/*
 * Edits one BENUTZER row at a time. showRecord fills the Name page and the rights grid from
 * m_record, typing and grid toggles mark the window modified, and saveRecord checks the input with
 * validateUser before storing it through UserStore. m_record keeps the row as last loaded or
 * saved. It supplies the number, whether a password is stored, and the old values shown when the
 * database refuses a row. Whether the window may write is decided once, in the constructor, from
 * the run's rights on BENUTZER.
 */
#include "shell/ui/userswindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/fieldlimits.h"
#include "widgets/simplesearch.h"
#include "widgets/sounds.h"
#include "data/datamodule.h"
#include "shell/searches.h"
#include "shell/ui/userrightsmodel.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

namespace {

enum Page { NamePage, RightsPage };

// Column widths of BENUTZER (a password is stored as its hash, whatever its length).
constexpr int kKrzLength = 30;
constexpr int kNameLength = 100;
constexpr int kPasswordLength = 100;

QLineEdit *makeEdit(const QString &objectName, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit *makePasswordEdit(const QString &objectName, QWidget *parent)
{
    QLineEdit *edit = makeEdit(objectName, kPasswordLength, parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    return edit;
}

}

TfrmBenutzer::TfrmBenutzer(TdmAllData &data, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data)
{
    setObjectName(QStringLiteral("frmBenutzer"));
    setWindowTitle(QStringLiteral("Benutzer"));
    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("pcBenutzer"));
    m_pageControl->addTab(makeNamePage(), QStringLiteral("Name"));
    m_pageControl->addTab(makeRightsPage(), QStringLiteral("Rechte"));
    setContent(m_pageControl);
    setPages(m_pageControl);
    resize(560, 460);

    // Must come after the pages are built, since it disables the grid and the password boxes
    // created there.
    applyReadOnly();

    const int current = run().userNr;
    // If the logged-in number no longer loads, the window falls back to the lowest user number; if
    // the table is empty, it starts a new record.
    std::optional<UserRecord> shown = current > 0 ? m_store.load(current) : std::nullopt;
    if (!shown) {
        if (const std::optional<int> first = m_store.firstUserNr())
            shown = m_store.load(*first);
    }
    if (shown)
        showRecord(*shown);
    else
        startNewRecord();
    m_krz->setFocus();
}

QWidget *TfrmBenutzer::makeNamePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsName"));
    m_nr = makeEdit(QStringLiteral("Nr"), 12, page);
    // The number comes only from the store and cannot be typed or focused.
    m_nr->setReadOnly(true);
    m_nr->setFocusPolicy(Qt::NoFocus);
    m_krz = makeEdit(QStringLiteral("Krz"), kKrzLength, page);
    m_name = makeEdit(QStringLiteral("Name"), kNameLength, page);
    limitToColumn(m_krz, m_data, {QStringLiteral("BENUTZER"), QStringLiteral("KRZ")});
    limitToColumn(m_name, m_data, {QStringLiteral("BENUTZER"), QStringLiteral("NAME")});
    m_password1 = makePasswordEdit(QStringLiteral("Passwort1"), page);
    m_password2 = makePasswordEdit(QStringLiteral("Passwort2"), page);
    // textEdited fires only for typing, not for setText, so showRecord filling the boxes does not
    // mark the window modified.
    for (QLineEdit *edit : {m_krz, m_name, m_password1, m_password2})
        connect(edit, &QLineEdit::textEdited, this, &TfrmBenutzer::markModified);

    auto *notice = new QLabel(
        QStringLiteral("<span style=\"color:red\">Wichtig: </span>"
                       "Achten Sie bitte bei der Paßworteingabe auf Groß-, Kleinschreibung."),
        page);
    notice->setObjectName(QStringLiteral("lblWichtig"));
    notice->setWordWrap(true);
    auto *keepNotice = new QLabel(QStringLiteral("Ein gespeichertes Paßwort wird nicht angezeigt. Lassen Sie beide "
                                                 "Felder leer, bleibt es unverändert."),
                                  page);
    keepNotice->setObjectName(QStringLiteral("lblPasswortBleibt"));
    keepNotice->setWordWrap(true);

    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Nr:"), m_nr);
    form->addRow(QStringLiteral("Login-Name:"), m_krz);
    form->addRow(QStringLiteral("Vollständiger Name:"), m_name);
    form->addRow(QStringLiteral("Paßwort:"), m_password1);
    form->addRow(QStringLiteral("Paßwortbestätigung:"), m_password2);
    form->addRow(notice);
    form->addRow(keepNotice);
    return page;
}

QWidget *TfrmBenutzer::makeRightsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsRechte"));
    m_rights = new UserRightsModel(this);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("gridUserRights"));
    m_grid->setModel(m_rights);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No cell editor opens. A click reaches toggle through clicked and Space reaches it through
    // eventFilter; a click on the module column changes nothing.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(UserRightsModel::ModuleColumn, QHeaderView::Stretch);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::clicked, m_rights, &UserRightsModel::toggle);
    connect(m_rights, &UserRightsModel::rightsEdited, this, &TfrmBenutzer::markModified);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_grid);
    return page;
}

void TfrmBenutzer::applyReadOnly()
{
    // Read once here, so a rights change later in the run does not affect a window that is already
    // open.
    m_readOnly = !run().rightsOf(QStringLiteral("BENUTZER")).canWrite();
    if (!m_readOnly)
        return;
    setCommandEnabled(New, false);
    setCommandEnabled(Save, false);
    setCommandEnabled(Delete, false);
    m_password1->setEnabled(false);
    m_password2->setEnabled(false);
    m_grid->setEnabled(false);
    m_krz->setReadOnly(true);
    m_name->setReadOnly(true);
}

QString TfrmBenutzer::helpTopic() const
{
    // The help page follows the tab on screen.
    return m_pageControl->currentIndex() == RightsPage
        ? QStringLiteral("velmodental.chm::/html/system_benutzer_rechte.html")
        : QStringLiteral("velmodental.chm::/html/system_benutzer_name.html");
}

void TfrmBenutzer::showRecord(const UserRecord &record)
{
    m_record = record;
    // A new record (number 0) shows an empty number box.
    m_nr->setText(record.nr > 0 ? QString::number(record.nr) : QString());
    m_krz->setText(record.krz);
    m_name->setText(record.name);
    // Stored passwords are never loaded, so both boxes always start empty.
    m_password1->clear();
    m_password2->clear();
    m_rights->setRights(record.rights);
    // Comes last, after setRights; its model reset emits no rightsEdited, so the shown record
    // starts unmodified.
    setModified(false);
}

// A new user starts with read-only rights and empty password boxes.
void TfrmBenutzer::startNewRecord()
{
    showRecord(UserRecord{});
    m_pageControl->setCurrentIndex(NamePage);
    m_krz->setFocus();
}

void TfrmBenutzer::newRecord()
{
    // A new record starts only when askToSavePendingChanges returns true.
    if (askToSavePendingChanges())
        startNewRecord();
}

void TfrmBenutzer::chooseUser()
{
    if (!askToSavePendingChanges())
        return;
    const SearchResult chosen = ShowSimpleSearch(this, m_data, searchdefs::users());
    // Any search result other than 1 leaves the current record on screen.
    if (chosen.modalResult != 1)
        return;
    // If the chosen user can no longer be loaded, the previous record stays, but the Name page
    // still comes forward.
    if (const std::optional<UserRecord> record = m_store.load(int(chosen.value)))
        showRecord(*record);
    m_pageControl->setCurrentIndex(NamePage);
    m_krz->setFocus();
}

void TfrmBenutzer::focusField(UserField field)
{
    m_pageControl->setCurrentIndex(NamePage);
    switch (field) {
    case UserField::LoginName: m_krz->setFocus(); break;
    case UserField::FullName: m_name->setFocus(); break;
    case UserField::Password: m_password1->setFocus(); break;
    case UserField::PasswordConfirmation: m_password2->setFocus(); break;
    case UserField::None: break;
    }
}

bool TfrmBenutzer::saveRecord()
{
    // A read-only window stores nothing and reports failure.
    if (m_readOnly)
        return false;
    const UserValidation check = validateUser(
        {m_krz->text(), m_name->text(), m_password1->text(), m_password2->text(), m_record.hasPassword});
    if (!check.passed()) {
        showInformation(check.message);
        focusField(check.focus);
        return false;
    }
    // Starting from m_record keeps the number and hasPassword. The typed password goes into
    // newPassword, already checked equal to its confirmation.
    UserRecord record = m_record;
    record.krz = m_krz->text();
    record.name = m_name->text();
    record.newPassword = m_password1->text();
    record.rights = m_rights->rights();
    // A row the database refuses goes through the update-error window; Cancel keeps the input on screen.
    const QList<UpdateError::Field> fields{{QStringLiteral("KRZ"), record.krz, m_record.krz},
                                           {QStringLiteral("NAME"), record.name, m_record.name},
                                           {QStringLiteral("RECHTE"), record.rights.text(), m_record.rights.text()}};
    // Number 0 means the row is inserted; UserStore::save writes the new number into record.
    if (!storeOrAskOnUpdateError(record.nr > 0 ? TUpdateKind::ukModify : TUpdateKind::ukInsert,
                                 [&] { m_store.save(record); }, [&] { return fields; }))
        return false;
    // record now carries the new number. After a new password it also has hasPassword set and
    // newPassword wiped by the store.
    m_record = record;
    m_nr->setText(QString::number(record.nr));
    m_password1->clear();
    m_password2->clear();
    // Only the logged-in user's own row matters to the rights in use.
    if (record.nr == run().userNr)
        emit refreshUserRights();
    return true;
}

void TfrmBenutzer::afterSave()
{
    // With the run switch CloseOnSave set, afterSave closes the window through accept.
    if (run().readSwitch(QStringLiteral("CloseOnSave")))
        accept();
}

void TfrmBenutzer::deleteRecord()
{
    // Refusals apply only to stored users; an unsaved record goes straight to the confirmation.
    if (m_record.nr > 0) {
        const QString refusal = m_store.deleteRefusal(m_record.nr, run().userNr);
        if (!refusal.isEmpty()) {
            showInformation(refusal);
            return;
        }
    }
    playSound(Sound::Siren);
    // Any answer but Yes, including No and Cancel, leaves the user in place.
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?"),
                        BtnYes | BtnNo | BtnCancel)
        != Answer::Yes)
        return;
    if (m_record.nr > 0)
        m_store.remove(m_record.nr);
    // After a delete, or for an unsaved record, the window shows an empty new user.
    startNewRecord();
}

bool TfrmBenutzer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        m_rights->toggle(m_grid->currentIndex());
        return true;
    }
    return EditorWindow::eventFilter(watched, event);
}

}
