/*
 * Edits the proxy settings that ProxyStore loads and saves with the run's cipher key. The
 * constructor builds the widgets and keeps the loaded ProxyForm in m_loaded. It fills the widgets
 * from that form and ties the enabled state of the proxy group to the checkbox. Both OK and
 * Abbrechen pass through portAllowsClosing, which writes a normalised port back and may keep the
 * window open. OK then reads the widgets back through editedForm and saves, and the window stays
 * open if saving throws.
 */
#include "catalogue/ui/proxywindow.h"
#include "widgets/dialogbuttons.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/help.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

TfrmProxy::TfrmProxy(TdmAllData &data, QWidget *parent) : QDialog(parent), m_store(data, run().cipherKey)
{
    setObjectName(QStringLiteral("frmProxy"));
    setWindowTitle(QStringLiteral("Proxy-Einstellungen"));

    m_useProxy = new QCheckBox(QStringLiteral("Proxyserver verwenden"), this);
    m_useProxy->setObjectName(QStringLiteral("UseProxy"));
    // The proxy fields are children of this group, so enabling or disabling the group switches all
    // of them at once.
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("gbProxy"));
    m_host = new QLineEdit(m_group);
    m_host->setObjectName(QStringLiteral("Host"));
    m_port = new QLineEdit(m_group);
    m_port->setObjectName(QStringLiteral("Port"));
    m_port->setMaxLength(10);
    m_basic = new QCheckBox(QStringLiteral("Basic-Authentifizierung"), m_group);
    m_basic->setObjectName(QStringLiteral("BasicAuthentication"));
    m_name = new QLineEdit(m_group);
    m_name->setObjectName(QStringLiteral("Name"));
    m_password = new QLineEdit(m_group);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordNote = new QLabel(QStringLiteral("Das gespeicherte Paßwort kann an diesem Arbeitsplatz nicht gelesen "
                                               "werden; es bleibt erhalten, solange kein neues eingegeben wird."),
                                m_group);
    m_passwordNote->setObjectName(QStringLiteral("lblPasswortUnlesbar"));
    m_passwordNote->setWordWrap(true);
    m_passwordNote->hide();

    auto *form = new QFormLayout(m_group);
    form->addRow(QStringLiteral("Server:"), m_host);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QString(), m_basic);
    form->addRow(QStringLiteral("Benutzername:"), m_name);
    form->addRow(QStringLiteral("Paßwort:"), m_password);
    form->addRow(QString(), m_passwordNote);

    QDialogButtonBox *buttons = newOkCancelButtons(this);
    QPushButton *help = buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmProxy::accept);
    connect(help, &QPushButton::clicked, this,
            [] { showHelpTopic(QStringLiteral("velmodental.chm::/html/system_proxy.html")); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_useProxy);
    layout->addWidget(m_group);
    layout->addWidget(buttons);

    // Loading comes after every widget exists; if load throws, the constructor fails and
    // openProxySettings shows the error.
    m_loaded = m_store.load();
    m_useProxy->setChecked(m_loaded.useProxy);
    m_host->setText(m_loaded.host);
    m_port->setText(m_loaded.port);
    m_basic->setChecked(m_loaded.basicAuthentication);
    m_name->setText(m_loaded.name);
    m_password->setText(m_loaded.password);
    // The note appears only when the stored password could not be read at this workstation.
    m_passwordNote->setVisible(m_loaded.passwordUnreadable);
    connect(m_useProxy, &QCheckBox::toggled, this, &TfrmProxy::followUseProxy);
    // The toggle handler is connected after setChecked has already run, so it is called once by
    // hand to give the group its initial state.
    followUseProxy();
    resize(420, sizeHint().height());
}

void TfrmProxy::followUseProxy()
{
    m_group->setEnabled(m_useProxy->isChecked());
}

ProxyForm TfrmProxy::editedForm() const
{
    ProxyForm form;
    form.useProxy = m_useProxy->isChecked();
    form.host = m_host->text();
    form.port = m_port->text();
    form.basicAuthentication = m_basic->isChecked();
    form.name = m_name->text();
    form.password = m_password->text();
    // Taken from what was loaded, not from the widgets, so the store still learns whether the
    // stored password was unreadable when the field was left as it was.
    form.passwordUnreadable = m_loaded.passwordUnreadable;
    return form;
}

bool TfrmProxy::portAllowsClosing()
{
    const ProxyPortCheck check = checkProxyPort(m_port->text(), m_useProxy->isChecked());
    // The checked port is written back whether or not closing is allowed, so the field shows the
    // corrected text either way.
    m_port->setText(check.port);
    if (check.mayClose)
        return true;
    showError(kProxyPortMessage);
    m_port->setFocus();
    return false;
}

void TfrmProxy::accept()
{
    if (!portAllowsClosing())
        return;
    try {
        m_store.save(editedForm());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        // A failed save keeps the window open with the edits intact.
        return;
    }
    QDialog::accept();
}

void TfrmProxy::reject()
{
    // Abbrechen is checked too, so with the proxy on and a non-numeric port even cancelling keeps
    // the window open.
    if (!portAllowsClosing())
        return;
    QDialog::reject();
}

void openProxySettings(QWidget *owner, TdmAllData &data)
{
    try {
        TfrmProxy window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
