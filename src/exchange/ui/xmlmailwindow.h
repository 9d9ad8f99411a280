#pragma once
#include "exchange/xmlmailing.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;

namespace velmo {

class TdmAllData;

// The window "Email XML-Dateien": every customer's waiting XML files, grouped by customer (short name,
// name and address, the number of files found), each file with a check box. "Senden" mails each
// customer's checked files in one mail; the sending runs in a worker thread while the window shows the
// report ("Sendebericht") and one progress step per customer, "Senden" and "Schließen" disabled until it
// ends. The list is not read again after a run: sent files stay listed until the window is opened again.
class TfrmSendXMLFilesAsEmail : public QDialog
{
    Q_OBJECT

public:
    TfrmSendXMLFilesAsEmail(TdmAllData &data, QWidget *parent = nullptr);
    // For tests: the folders and settings given.
    TfrmSendXMLFilesAsEmail(XmlMailing mailing, QWidget *parent = nullptr);
    ~TfrmSendXMLFilesAsEmail() override;

    bool sending() const { return m_thread != nullptr; }

    void reject() override;  // not while sending

signals:
    // A send run has ended (its report is complete).
    void sendFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void fillList();
    void FormActivate();
    void btnSendClick();
    void runFinished();
    void addReportLine(const QString &line);
    QList<XmlMailCustomer> customersAsChecked() const;

    XmlMailing m_mailing;
    QList<XmlMailCustomer> m_customers;
    QTreeWidget *m_list = nullptr;
    QPlainTextEdit *m_report = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_close = nullptr;
    QThread *m_thread = nullptr;
    XmlMailRun *m_run = nullptr;
    bool m_activated = false;
};

// Opens the window modally (main window command "XML senden").
void openSendXmlFiles(QWidget *owner, TdmAllData &data);

}
