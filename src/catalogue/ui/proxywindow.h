#pragma once
#include "catalogue/proxysettings.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace velmo {

class TdmAllData;

// The window "Proxy-Einstellungen": whether downloads go through a proxy, its server and port, and the
// login it asks for (basic authentication). The group of proxy fields is enabled exactly while
// "Proxyserver verwenden" is ticked. The password is typed masked and stored enciphered.
//
// On every attempt to close (OK or Abbrechen) a port that is not a whole number becomes "0"; with the
// proxy switched on the window then stays open with "Port muß einen numerischen Wert haben.". OK stores.
class TfrmProxy : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmProxy(TdmAllData &data, QWidget *parent = nullptr);

    ProxyForm editedForm() const;

    void accept() override;
    void reject() override;

private:
    bool portAllowsClosing();
    void followUseProxy();

    ProxyStore m_store;
    ProxyForm m_loaded;
    QCheckBox *m_useProxy = nullptr;
    QGroupBox *m_group = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_basic = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_passwordNote = nullptr;
};

// Opens the window modally (main window command "Proxy").
void openProxySettings(QWidget *owner, TdmAllData &data);

}
