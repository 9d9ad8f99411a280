#include "updater/ui/konfiguration.h"
#include "common/messages.h"
#include "updater/updaterstart.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmo::updater {

TfrmKonfiguration::TfrmKonfiguration(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKonfiguration"));
    setWindowTitle(QStringLiteral("Konfiguration"));

    m_useProxy = new QCheckBox(QStringLiteral("Proxy benutzen"), this);
    m_useProxy->setObjectName(QStringLiteral("cbUseProxy"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcKonfiguration"));

    auto *proxyPage = new QWidget(m_pages);
    auto *group = new QGroupBox(QStringLiteral("Proxy-Konfiguration"), proxyPage);
    m_host = new QLineEdit(group);
    m_host->setObjectName(QStringLiteral("Host"));
    m_port = new QLineEdit(group);
    m_port->setObjectName(QStringLiteral("Port"));
    m_authentication = new QCheckBox(QStringLiteral("Benutzer-Authentifizierung"), group);
    m_authentication->setObjectName(QStringLiteral("cbAuthentification"));
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("Name"));
    m_password = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Proxy-Server"), m_host);
    form->addRow(QStringLiteral("Proxy-Port"), m_port);
    form->addRow(QString(), m_authentication);
    form->addRow(QStringLiteral("Benutzername"), m_name);
    form->addRow(QStringLiteral("Paßwort"), m_password);
    (new QVBoxLayout(proxyPage))->addWidget(group);
    m_pages->addTab(proxyPage, QStringLiteral("Proxy"));

    auto *serverPage = new QWidget(m_pages);
    m_server = new QLineEdit(serverPage);
    m_server->setObjectName(QStringLiteral("Server"));
    m_server->setPlaceholderText(QStringLiteral("https://…"));
    auto *serverForm = new QFormLayout(serverPage);
    serverForm->addRow(QStringLiteral("Server"), m_server);
    m_pages->addTab(serverPage, QStringLiteral("Server"));

    auto *next = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, [this] { m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % m_pages->count()); });
    auto *previous = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this,
            [this] { m_pages->setCurrentIndex((m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count()); });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_useProxy);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);

    connect(m_useProxy, &QCheckBox::toggled, this, &TfrmKonfiguration::followBoxes);
    connect(m_authentication, &QCheckBox::toggled, this, &TfrmKonfiguration::followBoxes);
    followBoxes();
    resize(420, sizeHint().height());
}

void TfrmKonfiguration::followBoxes()
{
    const bool proxy = m_useProxy->isChecked();
    m_host->setEnabled(proxy);
    m_port->setEnabled(proxy);
    m_authentication->setEnabled(proxy);
    m_name->setEnabled(proxy && m_authentication->isChecked());
    m_password->setEnabled(proxy && m_authentication->isChecked());
}

void TfrmKonfiguration::setValues(const TProxyOptions &proxy, const QString &server)
{
    m_useProxy->setChecked(proxy.UseProxy);
    m_host->setText(proxy.Host);
    m_port->setText(QString::number(proxy.Port));
    m_authentication->setChecked(proxy.BasicAuthentication);
    m_name->setText(proxy.Name);
    m_password->setText(proxy.Password);
    m_server->setText(server);
    followBoxes();
}

TProxyOptions TfrmKonfiguration::proxyOptions() const
{
    TProxyOptions proxy;
    proxy.UseProxy = m_useProxy->isChecked();
    proxy.Host = m_host->text().trimmed();
    proxy.Port = m_port->text().trimmed().toInt();
    proxy.BasicAuthentication = m_authentication->isChecked();
    proxy.Name = m_name->text();
    proxy.Password = m_password->text();
    return proxy;
}

QString TfrmKonfiguration::server() const
{
    return m_server->text().trimmed();
}

void TfrmKonfiguration::showEvent(QShowEvent *event)
{
    if (m_port->text().trimmed().isEmpty())
        m_port->setText(QStringLiteral("0"));
    QDialog::showEvent(event);
}

void TfrmKonfiguration::done(int result)
{
    if (!isProxyPort(m_port->text())) {
        showError(kUpdaterPortMessage);
        m_pages->setCurrentIndex(0);
        m_port->setFocus();
        return;
    }
    QDialog::done(result);
}

}
