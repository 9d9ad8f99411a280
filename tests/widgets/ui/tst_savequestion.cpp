// "Möchten Sie die Änderungen speichern?" in every editor: each way of closing and of replacing the record
// on screen asks when there are changes that the user may store; "Ja" stores them, "Nein" drops them,
// "Abbrechen" stays with them. One table over all editors, each editor a small description of how a user
// changes its record and where the change is stored.
#include "books/cashbookstore.h"
#include "books/ui/kassenbuchwindow.h"
#include "catalogue/bebtablemodel.h"
#include "catalogue/jumbolinemodel.h"
#include "catalogue/jumbostore.h"
#include "catalogue/ui/bebwindow.h"
#include "catalogue/ui/jumboeditor.h"
#include "catalogue/ui/jumbogroupeditor.h"
#include "catalogue/ui/pricelistwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/editorwindow.h"
#include "widgets/recordfields.h"
#include "widgets/simplesearch.h"
#include "documents/belegstore.h"
#include "documents/position.h"
#include "documents/ui/belegwindow.h"
#include "documents/ui/positiontablemodel.h"
#include "letters/letterstore.h"
#include "letters/ui/lettereditor.h"
#include "masterdata/customerstore.h"
#include "masterdata/lookuptablemodel.h"
#include "masterdata/lookuptables.h"
#include "masterdata/technicianstore.h"
#include "masterdata/ui/customerwindow.h"
#include "masterdata/ui/lookuptablewindow.h"
#include "masterdata/ui/technicianwindow.h"
#include "shell/userstore.h"
#include "shell/ui/userswindow.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/pricelists.h"
#include "support/testdatabase.h"
#include "support/widgets.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// The text expected from the prompter; when a row expects the question, the recorded texts joined
// with '|' must equal exactly this, so a question asked twice also fails.
const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");

// Each value selects one editor and one kind of record for the table rows; editorOf and nameOf
// need a case for every value, since editorOf otherwise returns nullptr and leavingTheRecord would
// use it.
enum class Editor {
    Customers,       // a stored customer, the town typed
    CustomerEmail,   // a stored customer, the e-mail address typed (Ctrl+Q is a character there)
    Technicians,
    Letters,         // a stored letter, the subject typed
    NewLetter,       // a letter typed in, never stored
    CashBook,
    Users,
    LookupTable,     // "Arbeitsarten", a row renamed
    Catalogue,       // "Leistungen", a row renamed
    CatalogueNewRow, // "Leistungen", a complete new row typed in
    Bundles,         // a stored bundle renamed
    NewBundle,       // a bundle typed in, never stored
    BundleGroups,
    PriceLists,      // a price of a list changed
    Document,        // a stored invoice, the patient changed
    NewDocument,     // an invoice typed in, never stored
};

// How the user leaves the record on screen.
enum class Way { Exit, CtrlX, CtrlQ, CloseBox, New, Open, Find };

// What the record search does that "Öffnen" or "Suchen" opens after the question.
enum class Search { NotShown, Cancelled, ChoosesAnother };

// One editor: its window on a record of a fresh database, and how a user changes that record.
class EditorUnderTest
{
public:
    // Virtual because each editor is owned through a std::unique_ptr<EditorUnderTest>.
    virtual ~EditorUnderTest() = default;
    // The right that allows writing; empty: the editor needs none.
    virtual QString module() const = 0;
    // Stores the records the editor needs in the given fresh database, sets any run state the
    // window reads, and returns the window, not yet shown; called once per row.
    virtual std::unique_ptr<EditorWindow> open(TdmAllData &data) = 0;
    // The control the user works in; the keys go there.
    virtual QWidget *workplace(EditorWindow &window) = 0;
    // Makes one change the way a user would; leavingTheRecord calls it only when the row's change
    // column is true, after the workplace has the focus.
    virtual void change(EditorWindow &window) = 0;
    // Whether the window still displays the change; leavingTheRecord asks only while the window is
    // open.
    virtual bool changeShown(EditorWindow &window) = 0;
    // Reads the database, not the window, so the answer holds even after the window has closed.
    virtual bool changeStored(TdmAllData &data) = 0;
    // The record search of "Öffnen" and "Suchen": chooses another record than the one opened.
    virtual void chooseAnother(TfrmSimpleSuche *search) { search->reject(); }
    // Returns false by default; leavingTheRecord compares it with whether the row chose another
    // record, so only an editor that overrides it can take rows where another record is chosen.
    virtual bool showsAnother(EditorWindow &) { return false; }
    // What else "Neu" keeps or moves to, once the question is answered.
    virtual void checkAfterNew(EditorWindow &, Answer) {}
};

// An unchecked static_cast: the caller must pass a window of type W, which each editor class
// ensures by using only the window its own open created.
template <class W>
W &as(EditorWindow &window)
{
    return static_cast<W &>(window);
}

// Types into a line edit as the user would, after what it shows.
void typeInto(QWidget *field, const QString &text)
{
    // The field gets the focus first, as if the user clicked into it; the keys are added at the
    // cursor, so callers that replace the text select it first.
    field->setFocus();
    QTest::keyClicks(field, text);
}

void chooseRow(TfrmSimpleSuche *search, int nr)
{
    // Makes current the row whose column 0 holds nr, at column 1; if several match the last wins,
    // and if none matches OK is pressed on whatever row is current.
    auto *grid = search->findChild<QTableView *>(QStringLiteral("gridSuche"));
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data().toInt() == nr)
            grid->setCurrentIndex(grid->model()->index(row, 1));
    }
    search->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
}

// ---- master data ----------------------------------------------------------------------------------------

class CustomerEditor : public EditorUnderTest
{
public:
    // `field`: the control typed into, `text` what is typed there.
    CustomerEditor(const char *field, QString text) : m_field(field), m_text(std::move(text)) {}

    // The right that leavingTheRecord lowers for read-only rows.
    QString module() const override { return QStringLiteral("KUNDEN"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // A stored customer; save fills alpha.nr, and run().currentKundenNr is set to it before
        // the window is made in estOpen mode.
        CustomerRecord alpha;
        alpha.krz = QStringLiteral("ALPHA");
        alpha.name = QStringLiteral("Alpha");
        CustomerStore(data).save(alpha);
        m_nr = alpha.nr;
        run().currentKundenNr = m_nr;
        return std::make_unique<TfrmKunden>(data, TEntryStatus::estOpen);
    }
    QWidget *workplace(EditorWindow &window) override { return test::control<QWidget>(window, m_field); }
    void change(EditorWindow &window) override { typeInto(workplace(window), m_text); }
    // workplace returns a plain QWidget, but the same field is read here as a QLineEdit, so both
    // fields used must be line edits.
    bool changeShown(EditorWindow &window) override { return test::control<QLineEdit>(window, m_field)->text() == m_text; }
    bool changeStored(TdmAllData &data) override
    {
        const std::optional<CustomerRecord> stored = CustomerStore(data).load(m_nr);
        // "Ort" compares the town, any other field the e-mail address; load must find the customer
        // stored in open.
        return (m_field == QLatin1String("Ort") ? stored->ort : stored->email) == m_text;
    }

private:
    const char *m_field;
    QString m_text;
    int m_nr = 0;
};

class TechnicianEditor : public EditorUnderTest
{
public:
    QString module() const override { return QStringLiteral("TECHNIKER"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        TechnicianRecord r;
        r.krz = QStringLiteral("MM");
        TechnicianStore(data).save(r);
        m_nr = r.nr;
        run().currentTechnikerNr = m_nr;
        return std::make_unique<TfrmTechniker>(data, TEntryStatus::estOpen);
    }
    QWidget *workplace(EditorWindow &window) override { return test::control<QWidget>(window, "Ort"); }
    void change(EditorWindow &window) override { typeInto(workplace(window), QStringLiteral("Ulm")); }
    bool changeShown(EditorWindow &window) override
    {
        return test::control<QLineEdit>(window, "Ort")->text() == QLatin1String("Ulm");
    }
    bool changeStored(TdmAllData &data) override
    {
        return TechnicianStore(data).load(m_nr)->ort == QLatin1String("Ulm");
    }

private:
    int m_nr = 0;
};

class LookupTableEditor : public EditorUnderTest
{
public:
    QString module() const override { return QStringLiteral("STAMMDATEN"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        auto window = std::make_unique<TfrmLookupTable>(data, *lookupTableForCommand(10003));  // "Arbeitsarten"
        // The number of the first row is taken before any change, so the stored check finds that
        // row by number wherever it sorts afterwards.
        m_nr = window->model()->nrOf(0);
        return window;
    }
    QWidget *workplace(EditorWindow &window) override { return as<TfrmLookupTable>(window).grid(); }
    void change(EditorWindow &window) override
    {
        LookupTableModel *model = as<TfrmLookupTable>(window).model();
        // The model is changed directly rather than through a cell editor.
        model->setData(model->index(0, 0), QStringLiteral("Neu"));
    }
    bool changeShown(EditorWindow &window) override
    {
        return as<TfrmLookupTable>(window).model()->valuesOf(0).first() == QLatin1String("Neu");
    }
    bool changeStored(TdmAllData &data) override
    {
        // Read by number from the database, so a change that only shows in the model does not
        // pass.
        return data.db().scalar(QStringLiteral("SELECT BEZEICHNUNG FROM ARBEITSART WHERE NR = ?"), {m_nr}).toString()
               == QLatin1String("Neu");
    }
    // The new row comes after the others, and the cursor is in it.
    void checkAfterNew(EditorWindow &window, Answer answer) override
    {
        // Abbrechen adds no row; after Ja or Nein the current row is the last one, the new row.
        if (answer == Answer::Cancel)
            return;
        auto &lookup = as<TfrmLookupTable>(window);
        QCOMPARE(lookup.grid()->currentIndex().row(), lookup.model()->rowCount() - 1);
    }

private:
    int m_nr = 0;
};

// ---- letters ----------------------------------------------------------------------------------------------

class LetterEditor : public EditorUnderTest
{
public:
    explicit LetterEditor(bool stored) : m_stored(stored) {}

    QString module() const override { return QString(); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // Two letters, so the search has another record to choose; qFatal ends the whole test run
        // if either is not stored.
        Letter first = test::letters::letter(QStringLiteral("Erster"), QStringLiteral("eins"));
        Letter second = test::letters::letter(QStringLiteral("Zweiter"), QStringLiteral("zwei"));
        if (!LetterStore(data).save(first) || !LetterStore(data).save(second))
            qFatal("the letters are not stored");
        m_first = first.nr;
        m_second = second.nr;
        // A stored letter opens the first one; otherwise the window is made with false and 0.
        return std::make_unique<TfrmBriefe>(data, m_stored, m_stored ? m_first : 0);
    }
    // A new letter is typed into "Bezeichnung", a stored one into "Betreff".
    QWidget *workplace(EditorWindow &window) override { return test::control<QWidget>(window, m_stored ? "Betreff" : "Bezeichnung"); }
    void change(EditorWindow &window) override
    {
        auto *field = test::control<QLineEdit>(window, m_stored ? "Betreff" : "Bezeichnung");
        field->selectAll();
        typeInto(field, QStringLiteral("Entwurf"));
    }
    bool changeShown(EditorWindow &window) override
    {
        return test::control<QLineEdit>(window, m_stored ? "Betreff" : "Bezeichnung")->text() == QLatin1String("Entwurf");
    }
    bool changeStored(TdmAllData &data) override
    {
        if (!m_stored)
            return data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BRIEFE WHERE BEZEICHNUNG = 'Entwurf'")).toInt() == 1;
        return LetterStore(data).load(m_first)->betreff == QLatin1String("Entwurf");
    }
    void chooseAnother(TfrmSimpleSuche *search) override { chooseRow(search, m_second); }
    bool showsAnother(EditorWindow &window) override
    {
        // Both the number and the text are checked, so the window must have loaded the second
        // letter, not only taken its number.
        return as<TfrmBriefe>(window).record().nr == m_second
               && test::control<QPlainTextEdit>(window, "Text")->toPlainText() == QLatin1String("zwei");
    }

private:
    bool m_stored;
    int m_first = 0;
    int m_second = 0;
};

// ---- cash book and users ----------------------------------------------------------------------------------

class CashBookEditor : public EditorUnderTest
{
public:
    QString module() const override { return QStringLiteral("KASSENBUCH"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        CashBookEntry entry;
        // This date is what checkAfterNew expects the next entry to keep.
        entry.datum = QDate(2024, 5, 6);
        entry.betrag = 10;
        entry.text = QStringLiteral("Alt");
        CashBookStore(data).save(entry);
        m_nr = entry.satzNr;
        return std::make_unique<TfrmKassenbuch>(data, TEntryStatus::estOpen, m_nr);
    }
    QWidget *workplace(EditorWindow &window) override { return test::control<QWidget>(window, "Betrag"); }
    void change(EditorWindow &window) override
    {
        auto *amount = test::control<QDoubleSpinBox>(window, "Betrag");
        // Cleared first so the typed "25" replaces the amount 10 instead of being added to it.
        amount->clear();
        typeInto(amount, QStringLiteral("25"));
    }
    bool changeShown(EditorWindow &window) override { return test::control<QDoubleSpinBox>(window, "Betrag")->value() == 25.0; }
    bool changeStored(TdmAllData &data) override { return CashBookStore(data).load(m_nr)->betrag == 25.0; }
    // The next entry keeps the date of the one before.
    void checkAfterNew(EditorWindow &window, Answer answer) override
    {
        QCOMPARE(test::control<QDateEdit>(window, "Datum")->date(), QDate(2024, 5, 6));
        // Ja and Abbrechen leave the stored entry m_nr on screen; Nein moves to a new entry, whose
        // number is CashBookEntry::kNewEntry.
        const bool entryStays = answer == Answer::Yes || answer == Answer::Cancel;
        QCOMPARE(as<TfrmKassenbuch>(window).AktSatzNr(), entryStays ? m_nr : CashBookEntry::kNewEntry);
    }

private:
    int m_nr = 0;
};

class UsersEditor : public EditorUnderTest
{
public:
    QString module() const override { return QStringLiteral("BENUTZER"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        UserRecord me;
        me.krz = QStringLiteral("chef");
        me.name = QStringLiteral("Chef");
        me.newPassword = QStringLiteral("pw");
        me.rights = UserRights::fromText(QStringLiteral("BENUTZER=11"));
        UserStore(data).save(me);
        m_nr = me.nr;
        // The user stored here becomes run().userNr.
        run().userNr = m_nr;
        return std::make_unique<TfrmBenutzer>(data);
    }
    QWidget *workplace(EditorWindow &window) override { return test::control<QWidget>(window, "Name"); }
    // No text is selected, so the typed text is added to "Chef", giving "Chef neu".
    void change(EditorWindow &window) override { typeInto(workplace(window), QStringLiteral(" neu")); }
    bool changeShown(EditorWindow &window) override
    {
        return test::control<QLineEdit>(window, "Name")->text() == QLatin1String("Chef neu");
    }
    bool changeStored(TdmAllData &data) override
    {
        return UserStore(data).load(m_nr)->name == QLatin1String("Chef neu");
    }

private:
    int m_nr = 0;
};

// ---- catalogue --------------------------------------------------------------------------------------------

class CatalogueEditor : public EditorUnderTest
{
public:
    explicit CatalogueEditor(bool newRow) : m_newRow(newRow) {}

    QString module() const override { return QStringLiteral("LEISTUNGEN"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // The item written here has a number the generator has not handed out.
        data.db().execute(QStringLiteral("ALTER SEQUENCE GEN_BEBSATZNR RESTART WITH 1000"));
        test::insertCatalogueItem(data.db(), {1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45, 19});
        // Committed so that the window, made next, reads the item.
        data.CommitChanges();
        return std::make_unique<TfrmBEBTabelle>(data);
    }
    QWidget *workplace(EditorWindow &window) override { return as<TfrmBEBTabelle>(window).grid(); }
    void change(EditorWindow &window) override
    {
        auto &catalogue = as<TfrmBEBTabelle>(window);
        BebTableModel *model = catalogue.model();
        int row = 0;
        // For a new row, New adds it after the stored item as row 1; a number and a price are
        // filled in so the row is complete before it is renamed.
        if (m_newRow) {
            catalogue.runCommand(EditorWindow::New);
            row = 1;
            model->setData(model->index(row, BebTableModel::ColNr), QStringLiteral("0150"));
            model->setData(model->index(row, BebTableModel::ColPreis), 9.99);
        }
        model->setData(model->index(row, BebTableModel::ColBezeichnung), QStringLiteral("Geändert"));
    }
    bool changeShown(EditorWindow &window) override
    {
        BebTableModel *model = as<TfrmBEBTabelle>(window).model();
        return model->record(m_newRow ? 1 : 0).bezeichnung == QStringLiteral("Geändert");
    }
    bool changeStored(TdmAllData &data) override
    {
        // Exactly one row with the new name covers both cases: the stored item renamed, or the new
        // row stored once.
        return data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE BEZEICHNUNG = 'Geändert'")).toInt() == 1;
    }

private:
    bool m_newRow;
};

class BundleEditor : public EditorUnderTest
{
public:
    explicit BundleEditor(bool stored) : m_stored(stored) {}

    QString module() const override { return QStringLiteral("JUMBOS"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // The switch is written before the window is made.
        run().writeSwitch(QStringLiteral("CloseOnSave"), false);
        test::bundles::insertItems(data.db());
        data.CommitChanges();
        JumboStore store(data);
        // The group exists before the window is made; a new bundle is put into it in change.
        m_group = store.addGroup(QStringLiteral("G"));
        auto window = std::make_unique<TfrmJumbos>(data);
        if (m_stored) {
            JumboRecord jumbo;
            jumbo.bezeichnung = QStringLiteral("Alt");
            jumbo.grpNr = m_group;
            jumbo.lines = {test::bundles::line(test::bundles::kModel, 1)};
            store.save(jumbo);
            m_nr = jumbo.nr;
            // A new bundle leaves m_nr at -1, which is what checkAfterNew expects jumboNr to still
            // return.
            window->loadJumbo(m_nr);
        }
        return window;
    }
    QWidget *workplace(EditorWindow &window) override { return test::control<QWidget>(window, "JumboBezeichnung"); }
    void change(EditorWindow &window) override
    {
        auto &editor = as<TfrmJumbos>(window);
        if (!m_stored) {
            auto *group = test::control<QComboBox>(window, "JumboGrp");
            group->setCurrentIndex(group->findData(m_group));
            // Besides the name, a new bundle is given the group and a first line with the item
            // "M10".
            editor.lineModel()->setData(editor.lineModel()->index(0, JumboLineModel::ColNr), QStringLiteral("M10"));
        }
        auto *name = test::control<QLineEdit>(window, "JumboBezeichnung");
        name->selectAll();
        typeInto(name, QStringLiteral("Neu"));
    }
    bool changeShown(EditorWindow &window) override
    {
        return test::control<QLineEdit>(window, "JumboBezeichnung")->text() == QLatin1String("Neu");
    }
    bool changeStored(TdmAllData &data) override
    {
        return data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM JUMBO WHERE BEZEICHNUNG = 'Neu'")).toInt() == 1;
    }
    // "Neu" with changes only asks: the bundle stays on screen whatever the answer; without changes it starts
    // a new bundle.
    void checkAfterNew(EditorWindow &window, Answer answer) override
    {
        auto &editor = as<TfrmJumbos>(window);
        // After New with changes, the bundle number is unchanged whatever the answer; only after
        // Ja is a second New run, which now starts an empty bundle with number -1.
        QCOMPARE(editor.jumboNr(), m_nr);
        if (answer != Answer::Yes)
            return;
        editor.runCommand(EditorWindow::New);
        QCOMPARE(editor.state(), TfrmJumbos::State::New);
        QCOMPARE(test::control<QLineEdit>(window, "JumboBezeichnung")->text(), QString());
        QCOMPARE(editor.jumboNr(), -1);
    }

private:
    bool m_stored;
    int m_group = 0;
    int m_nr = -1;
};

class BundleGroupEditor : public EditorUnderTest
{
public:
    QString module() const override { return QStringLiteral("JUMBOS"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // addGroup returns the group's number, used to read its name back.
        m_nr = JumboStore(data).addGroup(QStringLiteral("Alt"));
        return std::make_unique<TfrmJumbogruppen>(data);
    }
    QWidget *workplace(EditorWindow &window) override { return as<TfrmJumbogruppen>(window).grid(); }
    void change(EditorWindow &window) override
    {
        QAbstractItemModel *model = as<TfrmJumbogruppen>(window).grid()->model();
        model->setData(model->index(0, 0), QStringLiteral("Neu"));
    }
    bool changeShown(EditorWindow &window) override
    {
        return as<TfrmJumbogruppen>(window).grid()->model()->index(0, 0).data().toString() == QLatin1String("Neu");
    }
    bool changeStored(TdmAllData &data) override
    {
        return data.db().scalar(QStringLiteral("SELECT BEZEICHNUNG FROM JUMBOGRP WHERE NR = ?"), {m_nr}).toString()
               == QLatin1String("Neu");
    }

private:
    int m_nr = 0;
};

class PriceListEditor : public EditorUnderTest
{
public:
    QString module() const override { return QStringLiteral("PREISLISTEN"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // The fixture is kept by the editor because changeStored reads the stored price through it
        // after the window is gone.
        m_prices = std::make_unique<test::PriceListFixture>(data);
        m_prices->standardItems();
        m_nr = m_prices->createList(test::priceListFromBasePrices(QStringLiteral("Liste"), 0, 0, 0));
        auto window = std::make_unique<TfrmPreislisten>(data);
        // Row 1 of the list grid is made current, so the price grid shows that list's prices;
        // changeStored reads list m_nr, so that row must be the list created here.
        window->listGrid()->setCurrentIndex(window->listGrid()->model()->index(1, 0));
        return window;
    }
    QWidget *workplace(EditorWindow &window) override { return as<TfrmPreislisten>(window).priceGrid(); }
    void change(EditorWindow &window) override
    {
        QAbstractItemModel *prices = as<TfrmPreislisten>(window).priceGrid()->model();
        // The price is set as 77.0; changeStored compares the stored value as the text "77".
        prices->setData(prices->index(0, 2), 77.0);  // B1
    }
    bool changeShown(EditorWindow &window) override
    {
        return as<TfrmPreislisten>(window).priceGrid()->model()->index(0, 2).data(Qt::EditRole).toDouble() == 77.0;
    }
    bool changeStored(TdmAllData &) override { return m_prices->stored(m_nr, QStringLiteral("B1")) == QLatin1String("77"); }

private:
    std::unique_ptr<test::PriceListFixture> m_prices;
    int m_nr = 0;
};

// ---- documents --------------------------------------------------------------------------------------------

class DocumentEditor : public EditorUnderTest
{
public:
    explicit DocumentEditor(bool stored) : m_stored(stored) {}

    QString module() const override { return QStringLiteral("RECHNUNGEN"); }
    std::unique_ptr<EditorWindow> open(TdmAllData &data) override
    {
        // These three switches are written off before the window is made.
        for (const char *option : {"NewAfterSave", "JumpLookUpFields", "ConfirmPosDelete"})
            run().writeSwitch(QLatin1String(option), false);
        test::documents::insertPricedCatalogue(data.db());
        data.CommitChanges();
        auto window = std::make_unique<TfrmBelege>(data, TBelegType::btRechnung);
        if (m_stored) {
            // The invoice number is text; an invoice that fails to open ends the whole test run.
            m_nr = test::documents::insertInvoice(data, QStringLiteral("Müller"));
            if (!window->openDocument(m_nr))
                qFatal("the invoice does not open");
        }
        return window;
    }
    QWidget *workplace(EditorWindow &window) override
    {
        return m_stored ? test::control<QWidget>(window, "PatientenName") : static_cast<QWidget *>(test::control<QWidget>(window, "gridPos"));
    }
    void change(EditorWindow &window) override
    {
        if (m_stored) {
            // The combo box's edit text is set directly, without typing keys.
            test::control<QComboBox>(window, "PatientenName")->setEditText(QStringLiteral("Schulze"));
            return;
        }
        // A new invoice gets a customer and a first position with an item number, so its list of
        // positions is no longer empty.
        test::control<ChoiceBox>(window, "KundenKrz")->setValue(test::documents::kKunde);
        QAbstractItemModel *model = test::control<QTableView>(window, "gridPos")->model();
        model->setData(model->index(0, PositionTableModel::Nr), QStringLiteral("0010"));
    }
    bool changeShown(EditorWindow &window) override
    {
        if (m_stored)
            return test::control<QComboBox>(window, "PatientenName")->currentText() == QLatin1String("Schulze");
        return !as<TfrmBelege>(window).positions().isEmpty();
    }
    bool changeStored(TdmAllData &data) override
    {
        if (m_stored)
            return data.db().scalar(QStringLiteral("SELECT PATIENTENNAME FROM RECHNUNG WHERE NR = ?"), {m_nr}).toString()
                   == QLatin1String("Schulze");
        // The fresh database has no invoice before, so exactly one row means the new invoice was
        // stored once.
        return data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG")).toInt() == 1;
    }
    // The customer and the price list stay for the next document.
    void checkAfterNew(EditorWindow &window, Answer) override
    {
        // The customer is expected to stay whatever the answer.
        QCOMPARE(test::control<ChoiceBox>(window, "KundenKrz")->value().toInt(), test::documents::kKunde);
    }

private:
    bool m_stored;
    QString m_nr;
};

// Each value gets its own editor object, so no state is shared between rows.
std::unique_ptr<EditorUnderTest> editorOf(Editor editor)
{
    switch (editor) {
    case Editor::Customers: return std::make_unique<CustomerEditor>("Ort", QStringLiteral("Bonn"));
    case Editor::CustomerEmail: return std::make_unique<CustomerEditor>("Email", QStringLiteral("alpha@example.de"));
    case Editor::Technicians: return std::make_unique<TechnicianEditor>();
    case Editor::Letters: return std::make_unique<LetterEditor>(true);
    case Editor::NewLetter: return std::make_unique<LetterEditor>(false);
    case Editor::CashBook: return std::make_unique<CashBookEditor>();
    case Editor::Users: return std::make_unique<UsersEditor>();
    case Editor::LookupTable: return std::make_unique<LookupTableEditor>();
    case Editor::Catalogue: return std::make_unique<CatalogueEditor>(false);
    case Editor::CatalogueNewRow: return std::make_unique<CatalogueEditor>(true);
    case Editor::Bundles: return std::make_unique<BundleEditor>(true);
    case Editor::NewBundle: return std::make_unique<BundleEditor>(false);
    case Editor::BundleGroups: return std::make_unique<BundleGroupEditor>();
    case Editor::PriceLists: return std::make_unique<PriceListEditor>();
    case Editor::Document: return std::make_unique<DocumentEditor>(true);
    case Editor::NewDocument: return std::make_unique<DocumentEditor>(false);
    }
    return nullptr;
}

// These names make up the row tags that QtTest prints.
const char *nameOf(Editor editor)
{
    switch (editor) {
    case Editor::Customers: return "Kunden";
    case Editor::CustomerEmail: return "Kunden, E-Mail";
    case Editor::Technicians: return "Techniker";
    case Editor::Letters: return "Briefe";
    case Editor::NewLetter: return "Briefe, neuer Brief";
    case Editor::CashBook: return "Kassenbuch";
    case Editor::Users: return "Benutzer";
    case Editor::LookupTable: return "Arbeitsarten";
    case Editor::Catalogue: return "Leistungen";
    case Editor::CatalogueNewRow: return "Leistungen, neue Zeile";
    case Editor::Bundles: return "Jumbos";
    case Editor::NewBundle: return "Jumbos, neuer Jumbo";
    case Editor::BundleGroups: return "Jumbogruppen";
    case Editor::PriceLists: return "Preislisten";
    case Editor::Document: return "Rechnung";
    case Editor::NewDocument: return "Rechnung, neue Rechnung";
    }
    return "";
}

const char *nameOf(Way way)
{
    switch (way) {
    case Way::Exit: return "Schließen";
    case Way::CtrlX: return "Strg+X";
    case Way::CtrlQ: return "Strg+Q";
    case Way::CloseBox: return "Schließfeld";
    case Way::New: return "Neu";
    case Way::Open: return "Öffnen";
    case Way::Find: return "Suchen";
    }
    return "";
}

const char *nameOf(Answer answer)
{
    switch (answer) {
    case Answer::Yes: return "Ja";
    case Answer::No: return "Nein";
    case Answer::Cancel: return "Abbrechen";
    // Any other answer, Answer::None among them, is named "keine Antwort"; row leaves the answer
    // out of the tag for None.
    default: return "keine Antwort";
    }
}

}

// Declared as metatypes so the enums can be QTest data columns.
Q_DECLARE_METATYPE(Editor)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Search)

class TestSaveQuestion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void leavingTheRecord_data();
    void leavingTheRecord();

private:
    // A row of the table: the user changes the record (or not) with the write right (or without), leaves it
    // in `way` and answers the question with `answer`. Afterwards: whether it was asked, whether the window
    // is still open, whether the change is stored and whether it is still on screen.
    static void row(Editor editor, Way way, bool change, Answer answer, bool asked, bool open, bool stored, bool kept,
                    Search search = Search::NotShown, bool writable = true);
    // Made fresh in init and dropped in cleanup, so no texts or answers of one row carry over to
    // the next.
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestSaveQuestion::initTestCase() { test::prepareEmbeddedEngineForTests(); }

void TestSaveQuestion::init()
{
    // Run state is reset before each row, with today's date.
    run().reset(QDate::currentDate());
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestSaveQuestion::cleanup() { m_prompter.reset(); }

void TestSaveQuestion::row(Editor editor, Way way, bool change, Answer answer, bool asked, bool open, bool stored,
                           bool kept, Search search, bool writable)
{
    // For example Kunden, Strg+Q, changed and answered Ja gives "Kunden, Strg+Q, Ja". The way's
    // name goes through UTF-8 because "Schließen" and "Öffnen" are not plain ASCII.
    QString tag = QStringLiteral("%1, %2").arg(QLatin1String(nameOf(editor)), QString::fromUtf8(nameOf(way)));
    if (!change)
        tag += QStringLiteral(", unverändert");
    if (!writable)
        tag += QStringLiteral(", nur Leserecht");
    if (answer != Answer::None)
        tag += QStringLiteral(", ") + QLatin1String(nameOf(answer));
    if (search == Search::ChoosesAnother)
        tag += QStringLiteral(", anderer Datensatz gewählt");
    // Values must follow the order of the columns in leavingTheRecord_data, which is not the order
    // of this function's parameters: writable comes fourth here.
    QTest::newRow(qPrintable(tag)) << editor << way << change << writable << answer << search << asked << open << stored
                                   << kept;
}

void TestSaveQuestion::leavingTheRecord_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Search>("search");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("open");    // the window, afterwards
    QTest::addColumn<bool>("stored");  // the change
    QTest::addColumn<bool>("kept");    // the change is still on screen (only while the window is open)

    // Short names keep the rows below readable.
    const Answer yes = Answer::Yes, no = Answer::No, cancel = Answer::Cancel, none = Answer::None;
    for (Editor e : {Editor::Customers, Editor::Technicians, Editor::Letters, Editor::NewLetter, Editor::CashBook,
                     Editor::Users, Editor::LookupTable, Editor::Catalogue, Editor::Bundles, Editor::NewBundle,
                     Editor::BundleGroups, Editor::PriceLists, Editor::Document, Editor::NewDocument}) {
        // Every way of closing asks; "Ja" stores and closes, "Nein" closes, "Abbrechen" stays with the change.
        row(e, Way::Exit, false, none, false, false, false, false);
        row(e, Way::CtrlQ, false, none, false, false, false, false);
        row(e, Way::Exit, true, yes, true, false, true, false);
        row(e, Way::Exit, true, no, true, false, false, false);
        // Abbrechen keeps the window open with the unsaved change on screen, so leavingTheRecord
        // also expects isModified to be true.
        row(e, Way::Exit, true, cancel, true, true, false, true);
        row(e, Way::CtrlX, true, cancel, true, true, false, true);
        row(e, Way::CloseBox, true, cancel, true, true, false, true);
        row(e, Way::CloseBox, true, no, true, false, false, false);
    }
    // Without the write right there is nothing to store, and nothing is asked.
    for (Editor e : {Editor::Customers, Editor::Technicians, Editor::CashBook, Editor::Users, Editor::LookupTable,
                     Editor::Catalogue, Editor::Bundles, Editor::BundleGroups, Editor::PriceLists, Editor::Document})
        row(e, Way::Exit, true, none, false, false, false, false, Search::NotShown, false);

    // Ctrl+Q closes as "Schließen" does …
    for (Editor e : {Editor::Customers, Editor::Technicians, Editor::Letters, Editor::NewLetter, Editor::CashBook,
                     Editor::Users, Editor::LookupTable, Editor::Catalogue, Editor::BundleGroups, Editor::PriceLists})
        row(e, Way::CtrlQ, true, no, true, false, false, false);
    // Ja after Ctrl+Q stores and closes, as it does after Schließen.
    row(Editor::Customers, Way::CtrlQ, true, yes, true, false, true, false);
    row(Editor::Catalogue, Way::CtrlQ, true, yes, true, false, true, false);
    row(Editor::LookupTable, Way::CtrlQ, true, cancel, true, true, false, true);
    row(Editor::PriceLists, Way::CtrlQ, true, yes, true, false, true, false);
    row(Editor::PriceLists, Way::CtrlQ, true, cancel, true, true, false, true);
    // … except where it closes without the question, giving the changes up: in the bundles and the document
    // editor, and for a new row of the catalogue, which "Schließen" stores without asking.
    for (Editor e : {Editor::Bundles, Editor::NewBundle, Editor::Document, Editor::NewDocument, Editor::CatalogueNewRow})
        row(e, Way::CtrlQ, true, none, false, false, false, false);
    // For a new catalogue row, Schließen stores it without asking.
    row(Editor::CatalogueNewRow, Way::Exit, true, none, false, false, true, false);
    // In the e-mail address Ctrl+Q is a character ("@" on a German keyboard), not a command.
    row(Editor::CustomerEmail, Way::CtrlQ, true, none, false, true, false, true);
    // In the e-mail field Ctrl+X still asks, as in every other field.
    row(Editor::CustomerEmail, Way::CtrlX, true, cancel, true, true, false, true);

    // "Neu" asks before the record on screen is replaced.
    row(Editor::CashBook, Way::New, false, none, false, true, false, false);
    // Ja stores the entry and it stays on screen, so the change is both stored and shown, and the
    // window counts as unmodified.
    row(Editor::CashBook, Way::New, true, yes, true, true, true, true);
    row(Editor::CashBook, Way::New, true, no, true, true, false, false);
    row(Editor::CashBook, Way::New, true, cancel, true, true, false, true);
    // For a new invoice Ja stores it and clears the screen for the next one, so the change is
    // stored but no longer shown.
    row(Editor::NewDocument, Way::New, true, yes, true, true, true, false);
    row(Editor::NewDocument, Way::New, true, no, true, true, false, false);
    row(Editor::NewDocument, Way::New, true, cancel, true, true, false, true);
    row(Editor::LookupTable, Way::New, true, no, true, true, false, false);
    row(Editor::LookupTable, Way::New, true, cancel, true, true, false, true);
    row(Editor::BundleGroups, Way::New, true, no, true, true, false, false);
    // In the bundles "Neu" with changes only asks: the bundle stays on screen.
    row(Editor::Bundles, Way::New, true, yes, true, true, true, true);
    // Nein stores nothing yet leaves the change on screen, so the window still counts as modified.
    row(Editor::Bundles, Way::New, true, no, true, true, false, true);
    row(Editor::Bundles, Way::New, true, cancel, true, true, false, true);

    // "Öffnen" and "Suchen" ask before the search; "Abbrechen" searches nothing, "Nein" drops the change even
    // when the search is cancelled, "Ja" stores it and stays on the record when the search is cancelled.
    row(Editor::Letters, Way::Open, true, no, true, true, false, false, Search::ChoosesAnother);
    // Nein drops the change before the search, so it is gone even though the search is cancelled.
    row(Editor::Letters, Way::Find, true, no, true, true, false, false, Search::Cancelled);
    // Ja stores the change, and the cancelled search leaves the letter on screen with it.
    row(Editor::Letters, Way::Find, true, yes, true, true, true, true, Search::Cancelled);
    // Abbrechen stops before the search, so no search dialog is shown.
    row(Editor::Letters, Way::Open, true, cancel, true, true, false, true, Search::NotShown);
    row(Editor::Customers, Way::Find, true, cancel, true, true, false, true, Search::NotShown);
    row(Editor::Customers, Way::Find, true, no, true, true, false, false, Search::Cancelled);
}

void TestSaveQuestion::leavingTheRecord()
{
    QFETCH(Editor, editor);
    QFETCH(Way, way);
    QFETCH(bool, change);
    QFETCH(bool, writable);
    QFETCH(Answer, answer);
    QFETCH(Search, search);
    QFETCH(bool, asked);
    QFETCH(bool, open);
    QFETCH(bool, stored);
    QFETCH(bool, kept);
    // The outer * reaches the ScopedScriptedPrompter held by m_prompter; its own operator* yields
    // the prompter.
    ScriptedPrompter &prompts = **m_prompter;

    // A fresh database for every row.
    std::unique_ptr<TdmAllData> data = test::freshInstallation(QStringLiteral("savequestion")).connect();
    std::unique_ptr<EditorUnderTest> under = editorOf(editor);
    // Every module the editors name gets "11", the value these rows use for the write right; for a
    // read-only row the editor's own module is then set to "10".
    for (const char *module : {"BENUTZER", "JUMBOS", "KASSENBUCH", "KUNDEN", "LEISTUNGEN", "PREISLISTEN", "RECHNUNGEN",
                               "STAMMDATEN", "TECHNIKER"})
        run().rights.setValue(QLatin1String(module), QStringLiteral("11"));
    if (!writable)
        run().rights.setValue(under->module(), QStringLiteral("10"));
    std::unique_ptr<EditorWindow> window = under->open(*data);
    // Hidden before it goes, as a closed window would be: a cell editor still open then commits its text
    // while the window is whole.
    const auto hideFirst = qScopeGuard([&window] { window->hide(); });
    window->show();
    window->activateWindow();
    // Waited for so that the focus and the key clicks below reach the window.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QWidget *workplace = under->workplace(*window);
    workplace->setFocus();
    if (change)
        under->change(*window);
    // Changing the record alone must ask nothing.
    QCOMPARE(prompts.texts().join(QLatin1Char('|')), QString());

    int searches = 0;
    // Counts every search dialog shown during the action; for a row that chooses another record
    // the editor picks it, otherwise the dialog is rejected.
    const auto answerSearch = test::AnswerWhenShown::of<TfrmSimpleSuche>([&](TfrmSimpleSuche *dialog) {
        ++searches;
        if (search == Search::ChoosesAnother)
            under->chooseAnother(dialog);
        else
            dialog->reject();
    });
    if (answer != Answer::None)
        prompts.answerNext(answer);
    switch (way) {
    case Way::Exit: window->commandButton(EditorWindow::Exit)->click(); break;
    // The keys go to the workplace, so a field that takes Ctrl+Q as a character, like the e-mail
    // field, gets the chance to do so.
    case Way::CtrlX: QTest::keyClick(workplace, Qt::Key_X, Qt::ControlModifier); break;
    case Way::CtrlQ: QTest::keyClick(workplace, Qt::Key_Q, Qt::ControlModifier); break;
    // close() goes through the close event, as the title bar's close box does.
    case Way::CloseBox: window->close(); break;
    case Way::New: window->runCommand(EditorWindow::New); break;
    case Way::Open: window->runCommand(EditorWindow::Open); break;
    case Way::Find: window->runCommand(EditorWindow::Find); break;
    }

    // Joined with '|', so two questions would read "text|text" and fail the comparison as well.
    QCOMPARE(prompts.texts().join(QLatin1Char('|')), asked ? kSaveQuestion : QString());
    if (asked) {
        QCOMPARE(prompts.shown().first().kind, MessageKind::Confirmation);
        QCOMPARE(prompts.shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    }
    // No search dialog for rows that expect none, exactly one otherwise.
    QCOMPARE(searches, search == Search::NotShown ? 0 : 1);
    QCOMPARE(window->isVisible(), open);
    // The database is checked whether or not the window is still open.
    QCOMPARE(under->changeStored(*data), stored);
    if (open) {
        QCOMPARE(under->changeShown(*window), kept);
        // Modified only while an unsaved change stays on screen: Abbrechen (kept, not stored)
        // gives true; Ja on a cash book entry (kept and stored) gives false.
        QCOMPARE(window->isModified(), kept && !stored);
        QCOMPARE(under->showsAnother(*window), search == Search::ChoosesAnother);
        // Only New rows have editor-specific checks for what happens next.
        if (way == Way::New)
            under->checkAfterNew(*window, answer);
    }
}

QTEST_MAIN(TestSaveQuestion)
#include "tst_savequestion.moc"
