#include "updater/ui/updatewizard.h"
#include "common/messages.h"
#include "common/trace.h"
#include "updater/ui/konfiguration.h"
#include "updater/updaterstart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo::updater {

namespace {

const QString kWelcome = QStringLiteral(
    "Dieser Assistent führt Sie durch den Update-Vorgang.\n\n"
    "Velmo WEB-Update prüft, ob ihre Velmo-Software auf dem aktuellsten Stand ist.\n"
    "Wenn Updates vorhanden sind, werden Sie automatisch heruntergeladen und installiert.\n\n"
    "WICHTIG:\n"
    "- Schließen Sie bitte alle Velmo-Anwendungen.\n"
    "- Stellen Sie bitte sicher, das die Internetverbindung aufgebaut ist.\n\n"
    "Klicken Sie bitte auf <Weiter>, um fortzufahren.");
const QString kListSearching = QStringLiteral("Velmo WEB-Update durchsucht das WEB und erstellt die Update-Liste.\n"
                                              "Haben Sie einen Moment Geduld...");
const QString kListReady = QStringLiteral("Velmo WEB-Update hat die Update-Liste erstellt.\n"
                                          "Klicken Sie auf <Weiter>, um die Updates herunterzuladen.");

QTreeWidget *groupedList(const QString &name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Eigenschaft"), QStringLiteral("Wert")});
    list->setRootIsDecorated(true);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    return list;
}

// Keeps the window alive while the work runs in this thread.
class WizardObserver : public UpdateObserver
{
public:
    WizardObserver(QLabel *current, QProgressBar *items, QProgressBar *download, QLabel *bytes, QLabel *installLabel,
                   QProgressBar *installBar, const bool &endRequested)
        : m_current(current), m_items(items), m_download(download), m_bytes(bytes), m_installLabel(installLabel),
          m_installBar(installBar), m_endRequested(endRequested)
    {
    }
    bool stopRequested() const override { return m_endRequested; }
    void itemStarted(const QString &label) override
    {
        m_current->setText(label);
        m_download->setValue(0);
        m_bytes->clear();
        repaint();
    }
    void itemsDone(int done, int total) override
    {
        m_items->setMaximum(qMax(total, 1));
        m_items->setValue(done);
        repaint();
    }
    void downloadProgress(qint64 received, qint64 total) override
    {
        m_bytes->setText(downloadedBytesText(received, total));
        m_download->setValue(total > 0 ? int(qBound(qint64(0), received * 100 / total, qint64(100))) : 0);
        // The transfer reports often: the window is drawn at most every 50 ms, and at the end.
        if (!m_drawn.isValid() || m_drawn.hasExpired(50) || (total > 0 && received >= total)) {
            m_drawn.start();
            repaint();
        }
    }
    void installing(bool active) override
    {
        m_installLabel->setVisible(active);
        m_installBar->setVisible(active);
        repaint();
    }

private:
    static void repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    QLabel *m_current;
    QProgressBar *m_items;
    QProgressBar *m_download;
    QLabel *m_bytes;
    QElapsedTimer m_drawn;
    QLabel *m_installLabel;
    QProgressBar *m_installBar;
    const bool &m_endRequested;
};

}

QString downloadedBytesText(qint64 received, qint64 total)
{
    const QLocale locale;
    if (total <= 0)
        return QStringLiteral("%1 Bytes").arg(locale.toString(received));
    return QStringLiteral("%1 von %2 Bytes").arg(locale.toString(received), locale.toString(total));
}

namespace {

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

}

TfrmMain::TfrmMain(TWebUpdate &update, QWidget *parent) : QWidget(parent), m_update(update)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velmo WEB-Update"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcWizard"));

    QLabel *welcomeText = nullptr;
    m_pages->addWidget(makePage(QStringLiteral("Willkommen"), &welcomeText, nullptr));
    welcomeText->setText(kWelcome);

    m_list = groupedList(QStringLiteral("olUpdates"), this);
    m_pages->addWidget(makePage(QStringLiteral("Update-Liste erstellen"), &m_listText, m_list));
    m_listText->setText(kListSearching);

    auto *work = new QWidget(this);
    auto *workLayout = new QVBoxLayout(work);
    m_itemBar = new QProgressBar(work);
    m_itemBar->setObjectName(QStringLiteral("pbItems"));
    m_currentItem = new QLabel(work);
    m_currentItem->setObjectName(QStringLiteral("lblCurrentItem"));
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(m_itemBar, 1);
    itemRow->addWidget(m_currentItem, 1);
    workLayout->addWidget(new QLabel(QStringLiteral("Update-Fortschritt"), work));
    workLayout->addLayout(itemRow);
    m_downloadBar = new QProgressBar(work);
    m_downloadBar->setObjectName(QStringLiteral("pbDownload"));
    m_downloadBar->setRange(0, 100);
    m_bytes = new QLabel(work);
    m_bytes->setObjectName(QStringLiteral("lblBytes"));
    auto *downloadRow = new QHBoxLayout;
    downloadRow->addWidget(m_downloadBar, 1);
    downloadRow->addWidget(m_bytes, 1);
    workLayout->addWidget(new QLabel(QStringLiteral("Dateien werden heruntergeladen"), work));
    workLayout->addLayout(downloadRow);
    m_installLabel = new QLabel(QStringLiteral("Dateien wrden installiert"), work);
    m_installLabel->setObjectName(QStringLiteral("lblInstall"));
    m_installBar = new QProgressBar(work);
    m_installBar->setObjectName(QStringLiteral("pbInstall"));
    m_installBar->setRange(0, 0);
    workLayout->addWidget(m_installLabel);
    workLayout->addWidget(m_installBar);
    m_installLabel->hide();
    m_installBar->hide();
    workLayout->addStretch(1);
    m_closingHint = new QLabel(QStringLiteral("Klicken Sie auf <Weiter>, um den Vorgang abzuschließen."), work);
    m_closingHint->setObjectName(QStringLiteral("lblClosingHint"));
    m_closingHint->hide();
    workLayout->addWidget(m_closingHint);
    QLabel *processingText = nullptr;
    m_pages->addWidget(makePage(QStringLiteral("Updates herunterladen"), &processingText, work));
    processingText->setText(QStringLiteral("Velmo WEB-Update verarbeitet die Update-Liste.\n"
                                           "Alle Updates werden heruntergeladen und installiert.\n\n"
                                           "Haben Sie einen Moment Geduld..."));

    m_summary = groupedList(QStringLiteral("olSummary"), this);
    QLabel *summaryText = nullptr;
    m_pages->addWidget(makePage(QStringLiteral("Zusammenfassung"), &summaryText, m_summary));
    summaryText->setText(QStringLiteral("Folgende Updates wurden heruntergeladen und installiert:"));

    m_report = new QTextEdit(this);
    m_report->setObjectName(QStringLiteral("memoBericht"));
    m_report->setReadOnly(true);
    m_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_report->setLineWrapMode(QTextEdit::NoWrap);
    QLabel *reportText = nullptr;
    m_pages->addWidget(makePage(QStringLiteral("Bericht"), &reportText, m_report));
    reportText->setText(QStringLiteral("Velmo WEB-Update hat folgenden Bericht erstellt:"));

    m_btnKonfiguration = button(QStringLiteral("btnKonfiguration"), QStringLiteral("&Konfiguration"), this);
    m_btnZurueck = button(QStringLiteral("btnZurueck"), QStringLiteral("&Zurück"), this);
    m_btnWeiter = button(QStringLiteral("btnWeiter"), QStringLiteral("&Weiter"), this);
    m_btnBericht = button(QStringLiteral("btnBericht"), QStringLiteral("Berich&t"), this);
    m_btnBeenden = button(QStringLiteral("btnBeenden"), QStringLiteral("&Beenden"), this);
    connect(m_btnKonfiguration, &QPushButton::clicked, this, &TfrmMain::btnKonfigurationClick);
    connect(m_btnZurueck, &QPushButton::clicked, this, &TfrmMain::btnZurueckClick);
    connect(m_btnWeiter, &QPushButton::clicked, this, &TfrmMain::btnWeiterClick);
    connect(m_btnBericht, &QPushButton::clicked, this, &TfrmMain::btnBerichtClick);
    connect(m_btnBeenden, &QPushButton::clicked, this, &TfrmMain::btnBeendenClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnKonfiguration);
    buttons->addStretch(1);
    for (QPushButton *b : {m_btnZurueck, m_btnWeiter, m_btnBericht, m_btnBeenden})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    m_pages->setCurrentIndex(pgWillkommen);
    setButtons(pgWillkommen);
    resize(640, 480);
}

QWidget *TfrmMain::makePage(const QString &title, QLabel **text, QWidget *work)
{
    auto *page = new QWidget(m_pages);
    auto *heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    heading->setFont(bold);
    *text = new QLabel(page);
    (*text)->setObjectName(QStringLiteral("lblText"));
    (*text)->setWordWrap(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading);
    layout->addWidget(*text);
    if (work) {
        work->setParent(page);
        layout->addWidget(work, 1);
    } else {
        layout->addStretch(1);
    }
    return page;
}

int TfrmMain::currentPage() const
{
    return m_pages->currentIndex();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    trace(QStringLiteral("> frmMain.FormShow()"));
    traceFlush();
    setButtons(currentPage());
    if (!m_update.isqlTool().toolExists())
        showInformation(m_update.isqlTool().toolPath() + kMissingIsqlMessage);
}

void TfrmMain::setButtons(int page)
{
    m_btnKonfiguration->setVisible(page == pgWillkommen);
    // Once the items are processed there is no way back to the list: it was worked off.
    m_btnZurueck->setVisible(page >= pgListe && page <= pgZusammenfassung && !(page == pgDownload && m_processed));
    m_btnWeiter->setVisible(page <= pgDownload);
    m_btnBericht->setVisible(page == pgZusammenfassung);
    m_btnBeenden->setVisible(true);
}

void TfrmMain::setWorking(bool working)
{
    m_working = working;
    m_btnZurueck->setEnabled(!working);
    m_btnWeiter->setEnabled(!working);
    m_btnBeenden->setEnabled(!working);
}

void TfrmMain::changePage(int page)
{
    m_pages->setCurrentIndex(page);
    setButtons(page);
    switch (page) {
    case pgListe:
        enterList();
        break;
    case pgDownload:
        // Coming back from the summary shows how the processing ended; the items are processed once.
        if (!m_processed)
            enterProcessing();
        break;
    case pgZusammenfassung:
        fillGroupedList(m_summary, true);
        break;
    case pgBericht:
        m_report->setPlainText(m_update.reportLines().join(QLatin1Char('\n')));
        break;
    default:
        break;
    }
}

void TfrmMain::fillGroupedList(QTreeWidget *list, bool withStatus)
{
    list->clear();
    QFont bold = list->font();
    bold.setBold(true);
    const QBrush shade(list->palette().color(QPalette::AlternateBase).darker(105));
    for (const TUpdateItem &item : m_update.relevantItems()) {
        auto *group = new QTreeWidgetItem(list, {item.FileName});
        group->setFirstColumnSpanned(true);
        group->setFont(0, bold);
        for (const auto &[property, value] : itemRows(item, withStatus)) {
            auto *row = new QTreeWidgetItem(group, {property, value});
            row->setFont(0, bold);
            row->setBackground(0, shade);
        }
        group->setExpanded(true);
    }
}

void TfrmMain::enterList()
{
    setWorking(true);
    m_listText->setText(kListSearching);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const TWebUpdate::ListResult result = m_update.fetchList();
    setWorking(false);
    if (result != TWebUpdate::ListResult::DownloadFailed)
        m_processed = false;
    switch (result) {
    case TWebUpdate::ListResult::DownloadFailed:
        // The list and the items of an earlier pass stay; without a list nothing can be processed.
        m_btnWeiter->setEnabled(m_listRead && m_update.NoOfItems() > 0);
        showError(QStringLiteral("Fehler beim Herunterladen der Update-Liste."));
        return;
    case TWebUpdate::ListResult::Refused:
        // A list that is not the publisher's leaves nothing to process, not even an earlier pass.
        m_listRead = false;
        m_list->clear();
        m_listText->setText(m_update.listRefusal());
        m_btnWeiter->setEnabled(false);
        showError(m_update.listRefusal());
        return;
    case TWebUpdate::ListResult::NoUpdates:
        m_listRead = true;
        fillGroupedList(m_list, false);
        m_listText->setText(listReadyText());
        showInformation(QStringLiteral("Keine Updates gefunden."));
        changePage(pgZusammenfassung);
        return;
    case TWebUpdate::ListResult::Updates:
        m_listRead = true;
        fillGroupedList(m_list, false);
        m_listText->setText(listReadyText());
        return;
    }
}

QString TfrmMain::listReadyText() const
{
    return m_update.listSigned() ? kListReady : kListReady + QStringLiteral("\n\n") + TWebUpdate::unsignedListNotice();
}

void TfrmMain::enterProcessing()
{
    m_closingHint->hide();
    setWorking(true);
    m_itemBar->setValue(0);
    m_downloadBar->setValue(0);
    m_bytes->clear();
    WizardObserver observer(m_currentItem, m_itemBar, m_downloadBar, m_bytes, m_installLabel, m_installBar, m_endRequested);
    m_update.processAll(&observer);
    m_processed = true;
    m_closingHint->show();
    setWorking(false);
    setButtons(pgDownload);
    if (m_endRequested)
        close();
}

void TfrmMain::btnKonfigurationClick()
{
    TfrmKonfiguration window(this);
    window.setValues(m_proxy, m_update.server());
    if (window.exec() != QDialog::Accepted)
        return;
    m_proxy = window.proxyOptions();
    HttpDownloadOptions options = m_update.downloadOptions();
    options.proxy = m_proxy;
    m_update.setDownloadOptions(options);
    m_update.setServer(window.server());
}

void TfrmMain::btnZurueckClick()
{
    if (m_working || currentPage() == pgWillkommen)
        return;
    changePage(currentPage() - 1);
}

void TfrmMain::btnWeiterClick()
{
    if (m_working || currentPage() >= pgBericht)
        return;
    if (currentPage() == pgListe && !(m_listRead && m_update.NoOfItems() > 0))
        return;
    changePage(currentPage() + 1);
}

void TfrmMain::btnBerichtClick()
{
    if (!m_working)
        changePage(pgBericht);
}

void TfrmMain::btnBeendenClick()
{
    if (m_working)
        return;
    if (currentPage() <= pgListe
        && showMessage(MessageKind::Warning,
                       QStringLiteral("Der Vorgang ist noch nicht abgeschlossen. Möchten Sie trotzdem abbrechen?"),
                       BtnYes | BtnNo) != Answer::Yes)
        return;
    m_working = false;
    // Closed while shown, the last window ends the program.
    close();
}

void TfrmMain::endRun()
{
    m_endRequested = true;
    // While items are processed, the run ends after the current one; otherwise at once.
    if (!m_working)
        close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (m_working) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}
