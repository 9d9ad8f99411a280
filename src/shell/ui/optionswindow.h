#pragma once
#include "shell/optionsform.h"
#include "shell/ui/optionsprinters.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace velmo {

class ColourSelector;
class ExamplePanel;
class RadioGroup;
class TdmAllData;

// "Optionen" (command 11002): the current user's options on six pages. Every bound control carries
// the name of its option; the window only moves values between its controls and an OptionsForm,
// which reads the stored text, applies the fallbacks and builds and stores the new text.
//
// Opened modally by the main window, which applies the options anew afterwards.
class TfrmOptionen : public QDialog
{
    Q_OBJECT
public:
    // printers: the printer list the printer boxes offer (printerNames() of the system).
    explicit TfrmOptionen(TdmAllData &data, QWidget *parent = nullptr, const QStringList &printers = printerNames());

private:
    QWidget *createAllgemeinPage();
    QWidget *createAuftragswesenPage();
    QWidget *createDruckenPage(const QStringList &printers);
    QWidget *createPositionsFarbenPage();
    QWidget *createKontaktePage();
    QWidget *createPanelPage();

    QCheckBox *checkBox(const QString &option, const QString &caption);
    QSpinBox *spinEdit(const QString &option, int minimum, int maximum);
    QComboBox *printerBox(const QString &option, const QStringList &printers);
    ColourSelector *colourSelector(const QString &option, const QString &caption = QString());

    void showValues();
    void readValues();
    void showValue(const OptionBinding &binding, const QVariant &value);
    void readValue(const OptionBinding &binding);

    int selectedPanel() const;
    int selectedPart() const;
    void showSelectedPanel();
    void showSelectedPart();
    void panelColourChosen(qint64 colour);

    void standardPrinterChanged(int index);
    void selectPage(int index);
    void btnOkClick();
    void btnHilfeClick();

    TdmAllData &m_data;
    OptionsForm m_form;
    bool m_showingValues = false;

    QTabWidget *m_pages;
    QRadioButton *m_konformitaetBeforeTotal;
    QRadioButton *m_konformitaetAfterTotal;
    RadioGroup *m_panelSelection;
    QListWidget *m_panelParts;
    ColourSelector *m_panelColour;
    ExamplePanel *m_examplePanel;
};

}
