#pragma once
#include "maintenance/dataimport.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmo {

class TdmAllData;

// "Datenimport": takes over the data of the versions 3.x and 4.x in three steps the user starts one after
// the other (the window does not enforce the order): copy the tables, set the VAT rates of the old
// documents, compute the documents' totals. While step 1 runs the window cannot be closed.
class TfrmDataImport : public QDialog, private ImportProgress
{
    Q_OBJECT
public:
    TfrmDataImport(QWidget *parent, TdmAllData &data, DataImport import);

    // Asks for the period and rates of step 2; nothing: cancelled. The default shows the dialog
    // "USt-Satz in alten Belegen setzen".
    using VatQuestion = std::function<std::optional<VatPeriod>(QWidget *parent, const VatPeriod &preset)>;
    void setVatQuestion(VatQuestion question) { m_askVat = std::move(question); }
    static std::optional<VatPeriod> askVatPeriod(QWidget *parent, const VatPeriod &preset);

    void setFileName(const QString &file);
    QString fileName() const;

    void btnImportClick();
    void btnSetVatClick();
    void btnAdjustClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void chooseFile();
    void setButtonsEnabled(bool enabled);

    void tablesStarted(int tables) override;
    void tableStarted(const QString &label, int rows) override;
    void rowDone() override;
    void tableDone() override;
    void showProgress();

    TdmAllData &m_data;
    DataImport m_import;
    VatQuestion m_askVat;
    bool m_importing = false;
    QLineEdit *DBOldFileName;
    QPushButton *btnBrowse;
    QPushButton *btnImport;
    QPushButton *btnSetVat;
    QPushButton *btnAdjust;
    QPushButton *btnClose;
    QPushButton *btnHelp;
    QLabel *lblPartial;
    QProgressBar *pbPartial;
    QProgressBar *pbTotal;
};

// Opens the import window for the program's database.
void DoDataImport(QWidget *parent, TdmAllData &data);

}
