/*
 * A modal dialog that lists each customer with its XML files as checkable items, mails the checked
 * files in a background thread and shows a report and progress. The constructor builds the widgets
 * and fills the list from XmlMailing; on the first show, FormActivate tells the user when there is
 * nothing to send. btnSendClick reads the settings, copies the check states into the customer list
 * and starts XmlMailRun::execute on a QThread. The run's signals feed the report and progress bar,
 * and its finished signal reaches runFinished, which frees the thread and run. While a run exists,
 * closing is refused, and the destructor cancels and waits.
 */
#include "exchange/ui/xmlmailwindow.h"
#include "common/messages.h"
#include "widgets/windowutils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Item roles of the list: which customer and file an item stands for.
constexpr int kCustomerRole = Qt::UserRole;
// Both roles hold indexes into m_customers and its files, so they stay valid only while
// m_customers is unchanged after fillList.
constexpr int kFileRole = Qt::UserRole + 1;

}

TfrmSendXMLFilesAsEmail::TfrmSendXMLFilesAsEmail(TdmAllData &data, QWidget *parent)
    : TfrmSendXMLFilesAsEmail(XmlMailing(data), parent)
{
}

TfrmSendXMLFilesAsEmail::TfrmSendXMLFilesAsEmail(XmlMailing mailing, QWidget *parent)
    : QDialog(parent), m_mailing(std::move(mailing))
{
    build();
    fillList();
}

// The thread has no parent, so it and the run are freed here; cancelling and then waiting makes
// execute return before either is deleted.
TfrmSendXMLFilesAsEmail::~TfrmSendXMLFilesAsEmail()
{
    if (m_thread) {
        m_run->cancel();
        m_thread->wait();
        delete m_thread;
        delete m_run;
    }
}

void TfrmSendXMLFilesAsEmail::build()
{
    setObjectName(QStringLiteral("frmSendXMLFilesAsEmail"));
    setWindowTitle(QStringLiteral("Email XML-Dateien"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListViewKunden"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);

    auto *reportLabel = new QLabel(QStringLiteral("Sendebericht"), this);
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("memoSendebericht"));
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    reportLabel->setBuddy(m_report);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("AdvProgress1"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    m_send = new QPushButton(QStringLiteral("Senden"), this);
    m_send->setObjectName(QStringLiteral("btnSend"));
    m_close = new QPushButton(QStringLiteral("Schließen"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_send, &QPushButton::clicked, this, &TfrmSendXMLFilesAsEmail::btnSendClick);
    connect(m_close, &QPushButton::clicked, this, &TfrmSendXMLFilesAsEmail::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 3);
    layout->addWidget(reportLabel);
    layout->addWidget(m_report, 2);
    layout->addLayout(buttons);
    applyStandardSize(this);
}

void TfrmSendXMLFilesAsEmail::fillList()
{
    m_customers = m_mailing.customers();
    m_list->clear();
    QFont groupFont = m_list->font();
    groupFont.setBold(true);
    QFont footerFont = m_list->font();
    footerFont.setItalic(true);
    for (int c = 0; c < m_customers.size(); ++c) {
        const XmlMailCustomer &customer = m_customers.at(c);
        auto *group = new QTreeWidgetItem(m_list, {customer.krz, customer.subtitle()});
        // Group rows are enabled only, neither selectable nor checkable; only file rows carry
        // check boxes.
        group->setFlags(Qt::ItemIsEnabled);
        group->setFont(0, groupFont);
        group->setData(0, kCustomerRole, c);
        for (int f = 0; f < customer.files.size(); ++f) {
            auto *item = new QTreeWidgetItem(group, {customer.files.at(f).fileName});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, customer.files.at(f).checked ? Qt::Checked : Qt::Unchecked);
            item->setData(0, kCustomerRole, c);
            item->setData(0, kFileRole, f);
            item->setFirstColumnSpanned(true);
        }
        // The footer gets no file role, which is how customersAsChecked tells it apart from file
        // rows.
        auto *footer = new QTreeWidgetItem(group, {customer.footer()});
        footer->setFlags(Qt::ItemIsEnabled);
        footer->setFont(0, footerFont);
        footer->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        footer->setFirstColumnSpanned(true);
    }
    m_list->expandAll();
}

// Works on a copy and leaves m_customers as loaded; group rows are never visited as children, and
// footers are skipped because they lack the file role.
QList<XmlMailCustomer> TfrmSendXMLFilesAsEmail::customersAsChecked() const
{
    QList<XmlMailCustomer> customers = m_customers;
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *item = group->child(i);
            const QVariant file = item->data(0, kFileRole);
            if (!file.isValid())
                continue;
            customers[item->data(0, kCustomerRole).toInt()].files[file.toInt()].checked =
                item->checkState(0) == Qt::Checked;
        }
    }
    return customers;
}

void TfrmSendXMLFilesAsEmail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        // Deferred by a zero timer so the message box opens after the dialog is on screen;
        // m_activated limits it to the first show.
        QTimer::singleShot(0, this, &TfrmSendXMLFilesAsEmail::FormActivate);
    }
}

void TfrmSendXMLFilesAsEmail::FormActivate()
{
    if (XmlMailing::fileCount(m_customers) == 0)
        showInformation(kXmlMailNoFiles);
}

void TfrmSendXMLFilesAsEmail::btnSendClick()
{
    // A second click while a run is active does nothing.
    if (m_thread)
        return;
    // Using at least 1 keeps the range from becoming 0..0, which QProgressBar shows as a busy
    // indicator.
    m_progress->setRange(0, qMax(1, int(m_customers.size())));
    m_progress->setValue(0);
    m_report->clear();

    XmlMailSettings settings;
    try {
        // Reading the settings may throw; the message is shown and nothing is started.
        settings = m_mailing.settings();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    if (!settings.complete()) {
        showError(kXmlMailSettingsIncomplete);
        return;
    }

    m_send->setEnabled(false);
    m_close->setEnabled(false);
    // The run gets its own copy of the customers, carrying the current check states.
    m_run = new XmlMailRun(settings, customersAsChecked());
    // The run lives on the dialog's thread but emits from the worker, so these signals reach the
    // widgets through queued delivery.
    connect(m_run, &XmlMailRun::reportLine, this, &TfrmSendXMLFilesAsEmail::addReportLine);
    connect(m_run, &XmlMailRun::missingAddress, this,
            [](const QString &krz) { showError(xmlMailMissingAddressMessage(krz)); });
    connect(m_run, &XmlMailRun::customerDone, m_progress, [this](int done, int) { m_progress->setValue(done); });
    // Queued so runFinished runs from the dialog's event loop, not inside the run's own emission,
    // since it deletes the run.
    connect(m_run, &XmlMailRun::finished, this, &TfrmSendXMLFilesAsEmail::runFinished, Qt::QueuedConnection);
    XmlMailRun *run = m_run;
    m_thread = QThread::create([run] { run->execute(); });
    m_thread->start();
}

void TfrmSendXMLFilesAsEmail::runFinished()
{
    if (!m_thread)
        return;
    // Waiting lets execute return fully before the thread object and the run are deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    delete m_run;
    m_run = nullptr;
    m_send->setEnabled(true);
    m_close->setEnabled(true);
    // Emitted only after the buttons are enabled again.
    emit sendFinished();
}

void TfrmSendXMLFilesAsEmail::addReportLine(const QString &line)
{
    m_report->appendPlainText(line);
}

void TfrmSendXMLFilesAsEmail::reject()
{
    // Escape calls reject; during a run the call is ignored, keeping the dialog and the run's
    // receivers alive.
    if (!m_thread)
        QDialog::reject();
}

void TfrmSendXMLFilesAsEmail::closeEvent(QCloseEvent *event)
{
    // The window's close button is refused during a run for the same reason.
    if (m_thread) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void openSendXmlFiles(QWidget *owner, TdmAllData &data)
{
    try {
        // Anything thrown while loading the customers or running the dialog is shown as an error
        // message instead.
        TfrmSendXMLFilesAsEmail window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
