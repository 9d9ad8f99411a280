/*
 * Builds the planner's print options dialog and reads it back. The constructor creates two
 * plain-text boxes for header and footer, a portrait or landscape choice, a page-count spin box
 * and a fit-to-page check box, and lays them out above the OK and Cancel buttons. The widgets are
 * the only state, and options() reads their current values into a PlannerPrintOptions, so the
 * caller reads it after the dialog closes.
 */
#include "calendar/ui/printoptions.h"

#include "widgets/dialogbuttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmo {

TfrmPlannerPrtOptions::TfrmPlannerPrtOptions(QWidget *parent) : QDialog(parent)
{
    // The object names give each control a fixed name that findChild can look up.
    setObjectName(QStringLiteral("frmPlannerPrtOptions"));
    setWindowTitle(QStringLiteral("Druckoptionen"));
    m_header = new QPlainTextEdit(this);
    m_header->setObjectName(QStringLiteral("memHeader"));
    m_footer = new QPlainTextEdit(this);
    m_footer->setObjectName(QStringLiteral("memFooter"));
    // A fixed height of 64 pixels keeps both text boxes small, so the groups below them stay
    // visible without resizing.
    for (QPlainTextEdit *memo : {m_header, m_footer})
        memo->setFixedHeight(64);

    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    m_portrait = new QRadioButton(QStringLiteral("Hochformat"), orientation);
    m_portrait->setObjectName(QStringLiteral("rbHochformat"));
    m_landscape = new QRadioButton(QStringLiteral("Querformat"), orientation);
    m_landscape->setObjectName(QStringLiteral("rbQuerformat"));
    // Both radio buttons have the orientation box as parent, so Qt's auto-exclusivity lets only
    // one be checked, and portrait is the starting choice.
    m_portrait->setChecked(true);
    auto *orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);

    auto *output = new QGroupBox(this);
    m_pages = new QSpinBox(output);
    m_pages->setObjectName(QStringLiteral("sePages"));
    // The spin box clamps what is typed to 1 through 48, so options().pages stays in that range.
    m_pages->setRange(1, 48);
    m_pages->setValue(1);
    m_fit = new QCheckBox(QStringLiteral("Auf Seitengröße anpassen"), output);
    m_fit->setObjectName(QStringLiteral("cbFitToPage"));
    m_fit->setChecked(true);
    // The row layout has no parent of its own; it is adopted when it is added to outputLayout.
    auto *pagesRow = new QHBoxLayout;
    pagesRow->addWidget(new QLabel(QStringLiteral("Ausgabe auf"), output));
    pagesRow->addWidget(m_pages);
    pagesRow->addWidget(new QLabel(QStringLiteral("Seite(n) verteilen"), output));
    pagesRow->addStretch();
    auto *outputLayout = new QVBoxLayout(output);
    outputLayout->addLayout(pagesRow);
    outputLayout->addWidget(m_fit);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Kopfzeile:"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(m_header, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fußzeile:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_footer, 1, 1);
    auto *lower = new QHBoxLayout;
    lower->addWidget(orientation);
    // Stretch factor 1 gives the page group all the spare width, while the orientation group keeps
    // its size hint.
    lower->addWidget(output, 1);
    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(lower);
    layout->addWidget(buttons);
}

PlannerPrintOptions TfrmPlannerPrtOptions::options() const
{
    PlannerPrintOptions result;
    result.header = m_header->toPlainText();
    result.footer = m_footer->toPlainText();
    // Only the landscape button is read; portrait is simply the case where it is unchecked.
    result.landscape = m_landscape->isChecked();
    result.pages = m_pages->value();
    result.fitToPage = m_fit->isChecked();
    return result;
}

}
