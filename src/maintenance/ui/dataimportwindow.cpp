/*
 * Builds the three-step import window and shows the progress of step 1. The window owns a
 * DataImport and passes itself to importFrom as its ImportProgress, so the import moves the two
 * bars through tablesStarted, tableStarted, rowDone and tableDone. Steps 2 and 3 run under
 * runWithProgress with the progress object it passes in, and step 2 first asks for its period
 * through the replaceable m_askVat. DoDataImport builds the DataImport from the run values and
 * paths and shows the window modally.
 */
#include "maintenance/ui/dataimportwindow.h"

#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "widgets/help.h"
#include "widgets/progresswindow.h"
#include "data/datamodule.h"
#include "documents/ui/rangedialogs.h"
#include "maintenance/importsource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Builds one step box. A note, when given, wraps and takes the spare width; otherwise a stretch
// takes it, so the button always sits at the right edge.
QGroupBox *stepPanel(QWidget *parent, const QString &title, const QString &note, QPushButton *button)
{
    auto *panel = new QGroupBox(title, parent);
    auto *layout = new QHBoxLayout(panel);
    if (!note.isEmpty()) {
        auto *text = new QLabel(note, panel);
        text->setWordWrap(true);
        layout->addWidget(text, 1);
    } else {
        layout->addStretch(1);
    }
    layout->addWidget(button);
    return panel;
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}

// m_askVat starts as askVatPeriod, and setVatQuestion may replace it before step 2 runs.
TfrmDataImport::TfrmDataImport(QWidget *parent, TdmAllData &data, DataImport import)
    : QDialog(parent), m_data(data), m_import(std::move(import)), m_askVat(&TfrmDataImport::askVatPeriod)
{
    setObjectName(QStringLiteral("frmDataImport"));
    setWindowTitle(QStringLiteral("Datenimport"));

    auto *fileLabel = new QLabel(QStringLiteral("Velmo Dental Datenbank der alten (3.x, 4.x) Verion"), this);
    DBOldFileName = new QLineEdit(this);
    DBOldFileName->setObjectName(QStringLiteral("DBOldFileName"));
    fileLabel->setBuddy(DBOldFileName);
    btnBrowse = newButton(this, "btnBrowse", QStringLiteral("..."));
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmDataImport::chooseFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(DBOldFileName, 1);
    fileRow->addWidget(btnBrowse);

    btnImport = newButton(this, "btnImport", QStringLiteral("Datenimport starten"));
    btnSetVat = newButton(this, "btnSetVat", QStringLiteral("USt-Satz setzen"));
    btnAdjust = newButton(this, "btnAdjust", QStringLiteral("DB-Anpassen"));
    connect(btnImport, &QPushButton::clicked, this, &TfrmDataImport::btnImportClick);
    connect(btnSetVat, &QPushButton::clicked, this, &TfrmDataImport::btnSetVatClick);
    connect(btnAdjust, &QPushButton::clicked, this, &TfrmDataImport::btnAdjustClick);

    lblPartial = new QLabel(QStringLiteral("Aktuelle Tabelle"), this);
    lblPartial->setObjectName(QStringLiteral("lblPartial"));
    pbPartial = new QProgressBar(this);
    pbPartial->setObjectName(QStringLiteral("pbPartial"));
    pbPartial->setValue(0);
    auto *totalLabel = new QLabel(QStringLiteral("Gesamt"), this);
    pbTotal = new QProgressBar(this);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    pbTotal->setValue(0);

    btnClose = newButton(this, "btnClose", QStringLiteral("&Schließen"));
    btnHelp = newButton(this, "btnHelp", QStringLiteral("Hilfe"));
    // Close goes through the overridden reject, so it does nothing while step 1 runs.
    connect(btnClose, &QPushButton::clicked, this, &TfrmDataImport::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            [] { showHelpTopic(QStringLiteral("velmodental.chm::/html/system_importdata.html")); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(stepPanel(this, QStringLiteral("Schritt 1 : Daten importieren"), QString(), btnImport));
    layout->addWidget(stepPanel(this, QStringLiteral("Schritt 2 : USt-Prozentsätze setzen"),
                                QStringLiteral("Nach dem Datenimport setzen Sie bitte den Umsatzsteuersatz in alten Belegen, "
                                               "damit die Beträge korrekt berechnet und angezeigt werden können."),
                                btnSetVat));
    layout->addWidget(stepPanel(this, QStringLiteral("Schritt 3 : DB anpassen"),
                                QStringLiteral("Als Letztes müssen die importierten Daten an die neue DB-Struktur angepasst "
                                               "werden. Das kann 5 bis 10 Minuten dauern!"),
                                btnAdjust));
    layout->addWidget(lblPartial);
    layout->addWidget(pbPartial);
    layout->addWidget(totalLabel);
    layout->addWidget(pbTotal);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    setMinimumWidth(520);
}

void TfrmDataImport::setFileName(const QString &file)
{
    // A non-empty refusal rejects the file: the error is shown and the field is emptied, so a
    // refused name is never left for step 1.
    if (const QString refusal = m_import.refusalOfChosenFile(file); !refusal.isEmpty()) {
        showError(refusal);
        DBOldFileName->clear();
        return;
    }
    DBOldFileName->setText(file);
}

QString TfrmDataImport::fileName() const
{
    return DBOldFileName->text().trimmed();
}

void TfrmDataImport::chooseFile()
{
    // Offers old databases as well as backup files, starting in the program folder. A cancelled
    // dialog returns an empty name, which leaves the field unchanged.
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Velmo Dental Datenbank der alten (3.x, 4.x) Verion"), paths().programFolder,
        QStringLiteral("Velmo Dental Datenbank (*.GDB *.gdb);;Datenbank-Sicherung (*.gbk *.GBK *.fbk *.FBK);;Alle Dateien (*)"));
    if (!file.isEmpty())
        setFileName(file);
}

void TfrmDataImport::setButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {btnBrowse, btnImport, btnSetVat, btnAdjust, btnClose, btnHelp})
        button->setEnabled(enabled);
}

void TfrmDataImport::btnImportClick()
{
    // The buttons are disabled and m_importing is set before the import starts, because its
    // progress callbacks run the event loop. The window must neither start another step nor close
    // while they run.
    setButtonsEnabled(false);
    m_importing = true;
    bool done = false;
    try {
        m_import.importFrom(fileName(), *this);
        // Reached only when importFrom returns. An ImportError shows its own message and any other
        // std::exception shows as a database error; in both cases no summary follows.
        done = true;
    } catch (const ImportError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    m_importing = false;
    if (done)
        showInformation(m_import.tablesImportedMessage());
    setButtonsEnabled(true);
}

void TfrmDataImport::btnSetVatClick()
{
    runWithProgress(this, QStringLiteral("USt-Satz in alten Belegen wird gesetzt..."), [this](Progress &progress) {
        // The question is asked inside the runWithProgress callback, preset with the default
        // period. When it returns nothing, setVatRates is not called.
        const std::optional<VatPeriod> period = m_askVat(this, DataImport::defaultVatPeriod());
        if (period)
            m_import.setVatRates(*period, progress);
        showInformation(DataImport::vatRatesSetMessage());
    });
}

void TfrmDataImport::btnAdjustClick()
{
    runWithProgress(this, QStringLiteral("DB wird aktualisiert..."), [this](Progress &progress) {
        m_import.adjustTotals(progress);
        showInformation(DataImport::totalsAdjustedMessage());
    });
}

std::optional<VatPeriod> TfrmDataImport::askVatPeriod(QWidget *parent, const VatPeriod &preset)
{
    const QString caption = QStringLiteral("USt-Satz in alten Belegen setzen");
    // The same caption serves as title and prompt. The services and material rates fill the two
    // number fields in that order and come back as wert1 and wert2.
    const DateRangeFloatResult answer =
        AskDateRangeFloat(parent, caption, caption, preset.from, preset.to, preset.servicesRate, preset.materialRate);
    if (answer.modalResult != QDialog::Accepted)
        return std::nullopt;
    return VatPeriod{answer.von, answer.bis, answer.wert1, answer.wert2};
}

void TfrmDataImport::closeEvent(QCloseEvent *event)
{
    // Ignored while step 1 runs, so the window's own close button cannot end the dialog in the
    // middle of the import.
    if (m_importing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmDataImport::reject()
{
    if (!m_importing)
        QDialog::reject();
}

void TfrmDataImport::showProgress()
{
    // Repaints the bars and handles other pending events, while keyboard and mouse input is held
    // back for later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDataImport::tablesStarted(int tables)
{
    // The maximum is at least 1, because a range of 0 to 0 makes a QProgressBar show a busy
    // indicator instead of a value.
    pbTotal->setMaximum(std::max(1, tables));
    pbTotal->setValue(0);
    showProgress();
}

void TfrmDataImport::tableStarted(const QString &label, int rows)
{
    lblPartial->setText(label);
    pbPartial->setMaximum(std::max(1, rows));
    pbPartial->setValue(0);
    showProgress();
}

void TfrmDataImport::rowDone()
{
    // The value is clamped at the maximum, so extra rowDone calls leave the bar full. Events run
    // only on each hundredth value: with 250 rows they run at 100 and 200, and the last 50 rows
    // appear when tableDone pumps them.
    pbPartial->setValue(std::min(pbPartial->maximum(), pbPartial->value() + 1));
    if (pbPartial->value() % 100 == 0)
        showProgress();
}

void TfrmDataImport::tableDone()
{
    // Clamped like the row bar; events run after every table.
    pbTotal->setValue(std::min(pbTotal->maximum(), pbTotal->value() + 1));
    showProgress();
}

void DoDataImport(QWidget *parent, TdmAllData &data)
{
    // The import takes the cipher key, the folders, the open database's path, today's date and the
    // user number. It is moved into the window, which runs modally and is destroyed on return.
    DataImport import(data, run().cipherKey, paths().logFolder, paths().databaseFolder, data.databasePath(), run().today,
                      run().userNr);
    TfrmDataImport window(parent, data, std::move(import));
    window.exec();
}

}
