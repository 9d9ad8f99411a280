#pragma once
#include "common/httpdownload.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace velmo::updater {

// The updater's settings window "Konfiguration": the proxy (page "Proxy") and the update server (page
// "Server"). The values hold for this run only. Host, port and "Benutzer-Authentifizierung" are enabled
// while "Proxy benutzen" is ticked, name and password while both boxes are. An empty port shows "0"; a
// port that is no whole number keeps the window open.
class TfrmKonfiguration : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKonfiguration(QWidget *parent = nullptr);

    void setValues(const TProxyOptions &proxy, const QString &server);
    TProxyOptions proxyOptions() const;
    QString server() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followBoxes();

    QCheckBox *m_useProxy = nullptr;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_authentication = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_server = nullptr;
};

}
