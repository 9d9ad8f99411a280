#pragma once
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace velmo {

class TdmAllData;

// The internal service page (Ctrl+F12, service account only): enciphering and deciphering the memo's
// text, the XML file of the selected invoice, the check digit of a text and the database editor ("DB edit").
class InternalPage : public QWidget
{
    Q_OBJECT
public:
    // `selectedInvoice` gives the number of the invoice selected in the invoice list.
    InternalPage(TdmAllData &data, std::function<QString()> selectedInvoice, QWidget *parent = nullptr);

signals:
    void backRequested();

private:
    void writeXmlFile();
    void openDatabaseEditor();

    TdmAllData &m_data;
    std::function<QString()> m_selectedInvoice;
    QPlainTextEdit *m_memo;
};

}
