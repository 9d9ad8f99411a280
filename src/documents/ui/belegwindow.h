#pragma once
#include "common/entrystatus.h"
#include "widgets/editorwindow.h"
#include "data/identifiers.h"
#include "documents/belegstore.h"
#include "documents/documentsession.h"
#include "documents/position.h"
#include "documents/documentprinting.h"
#include "documents/ui/documentlist.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QTabWidget;
class QToolButton;

namespace velmo {

class ChoiceBox;
class KombiTableModel;
class PositionGridView;
class PositionTableModel;
class TdmAllData;

// The document editor: one window for invoices, quotes, orders and goodwill cases. Pages
// "Kopfdaten" (customer, price list, patient), "Positionen" (`gridPos`, `gridKombisNeu`),
// "Info" (`Hinweis`), "Bild" and "Kurztext" (`KurzText`); status bar `sbBeleg` with the state text
// and the running totals. The window shows a DocumentSession and forwards the user's actions to it.
// What the editor says about an invoice's payments ("Offen: … (teilweise bezahlt) – …") comes from the program's
// services (payments are a subsystem above the documents); without them the editor says nothing.

class TfrmBelege : public EditorWindow
{
    Q_OBJECT

public:
    enum Page { PageKopfdaten, PagePositionen, PageInfo, PageBild, PageKurztext };

    TfrmBelege(TdmAllData &data, TBelegType kind, QWidget *parent = nullptr);
    ~TfrmBelege() override;

    // Shows a new empty document, or loads the stored one; false (with the message shown) when the
    // document cannot be opened.
    void startNew();
    bool openDocument(const QString &nr);

    DocumentSession &session() { return *m_session; }
    QString currentNr() const { return m_session->header().nr; }
    bool isReadOnly() const { return m_session->isReadOnly(); }
    bool isStored() const { return m_session->isStored(); }
    PositionList &positions() { return m_session->positions(); }

    QString helpTopic() const override;

protected:
    void newRecord() override;
    void openRecord() override;
    bool saveRecord() override;
    void afterSave() override;
    void findRecord() override;
    void deleteRecord() override;
    void printRecord() override;
    void reject() override;
    void closeWithoutAsking() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Keeps the position grid's column widths when the option SaveColumnSize is on.
    void done(int result) override;

private:
    void openChosenDocument(const std::function<BelegSelection()> &choose);
    QWidget *makeHeaderPage();
    QWidget *makePositionsPage();
    QWidget *makeInfoPage();
    QWidget *makePicturePage();
    QWidget *makeShortTextPage();
    QWidget *makeBundlePanel(QWidget *parent);
    void showBundleGroups();
    void showBundles();
    void insertBundle(int jumboNr, int row);
    void documentToBundle();
    void openCustomers();
    void fillLists();
    void loadColumnWidths();
    void connectChanges();

    // Shows what the session holds: header, stamps, positions, read-only state.
    void showSession();
    void showHeader(const TBelegHeader &header);
    TBelegHeader editedHeader() const;
    void showCustomer(int kundenNr);
    void showStamps();
    void showXmlLabel();
    void setPicture(const QImage &image);
    void showPicture();
    void applyReadOnly();
    void updateToolbar();
    void showPositions();
    void showTotals();
    // After a change of the positions through the session: the grids follow and the document is changed.
    void positionsChanged(bool changed);

    void headerChanged();
    void customerChanged();
    void priceListChanged();
    int currentPositionRow() const;
    void movePosition(int delta);
    void chooseVoucherNumber();
    void convertToCreditNote();
    void makePrintMenu();
    // Stores a changed document first, then prints; `newAfterwards`: with NewAfterSave a new document
    // follows the print.
    void printDocument(const ReportChoice &report, bool newAfterwards);
    void mailDocument();  // "Per E-Mail senden": the stored invoice as a hybrid PDF

    // Before another document replaces this one: discards an empty document, otherwise asks.
    bool changeCheck(bool forNew);
    bool mayLeaveHeaderPage();

    class Chooser;
    TdmAllData &m_data;
    const TBelegAttributes &m_kind;
    std::unique_ptr<Chooser> m_chooser;
    std::unique_ptr<DocumentSession> m_session;
    bool m_loading = false;
    bool m_closeWithoutAsking = false;

    QTabWidget *m_pages = nullptr;
    QToolButton *m_convertButton = nullptr;
    QToolButton *m_customersButton = nullptr;
    QToolButton *m_catalogueButton = nullptr;
    QToolButton *m_materialButton = nullptr;
    QToolButton *m_bundlesButton = nullptr;
    QListWidget *m_bundleGroups = nullptr;
    QListWidget *m_bundles = nullptr;
    QAction *m_deleteAllAction = nullptr;
    QGroupBox *m_headerGroup = nullptr;
    QLineEdit *m_belegNr = nullptr;
    ChoiceBox *m_kunde = nullptr;
    ChoiceBox *m_preisliste = nullptr;
    QLineEdit *m_vonBeleg = nullptr;
    QLineEdit *m_angelegtAm = nullptr;
    QLineEdit *m_angelegtVon = nullptr;
    QLineEdit *m_geaendertAm = nullptr;
    QLineEdit *m_geaendertVon = nullptr;
    QLineEdit *m_gedrucktAm = nullptr;
    QLineEdit *m_gedrucktVon = nullptr;
    QLineEdit *m_konvertiertAm = nullptr;
    QLineEdit *m_konvertiertVon = nullptr;
    QLineEdit *m_sammelrechnung = nullptr;
    QLineEdit *m_scheinNr = nullptr;
    QLineEdit *m_lieferDatum = nullptr;  // invoices: the date of supply, empty for the invoice's date
    QPushButton *m_scheinButton = nullptr;
    QDate m_scheinDatum;
    QComboBox *m_patientenName = nullptr;
    QLineEdit *m_patientenNr = nullptr;
    QComboBox *m_abrBereich = nullptr;
    QLineEdit *m_planNr = nullptr;
    QLineEdit *m_lfdNr = nullptr;
    ChoiceBox *m_kasse = nullptr;
    ChoiceBox *m_zahnfarbe[3] = {};
    QLineEdit *m_artikulatorNr = nullptr;
    ChoiceBox *m_arbeitsart = nullptr;
    QDoubleSpinBox *m_patientenAnteil = nullptr;
    QCheckBox *m_privat = nullptr;
    QDoubleSpinBox *m_skonto = nullptr;
    QButtonGroup *m_skontoArt = nullptr;
    QLabel *m_xmlLabel = nullptr;
    QLineEdit *m_kundeFields[7] = {};
    QPlainTextEdit *m_hinweis = nullptr;
    QPlainTextEdit *m_kurzText = nullptr;
    QLabel *m_bild = nullptr;
    QByteArray m_pictureData;
    PositionGridView *m_gridPos = nullptr;
    QTableView *m_gridKombis = nullptr;
    PositionTableModel *m_positionModel = nullptr;
    KombiTableModel *m_kombiModel = nullptr;
    QList<QWidget *> m_gridButtons;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[4] = {};
    QLabel *m_payments = nullptr;
};

}
