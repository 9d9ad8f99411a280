/*
 * Builds and shows the modal "Info" window. The constructor lays out a ProgramInfo as selectable
 * labels, each with an object name so it can be found by name. showAboutWindow gathers that info
 * from the data module and the program's paths and then runs the dialog on the stack.
 */
#include "shell/ui/aboutdialog.h"
#include "common/paths.h"
#include "shell/programinfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Creates a label whose text can be selected with the mouse, so values such as the data folder can
// be copied out. Its object name makes it findable with findChild.
QLabel *valueLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}

TfrmInfo::TfrmInfo(const ProgramInfo &info, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info"));

    auto *title = valueLabel("lblProgramm", info.name, this);
    QFont big = title->font();
    // Doubles the inherited size for the program name, e.g. 9 pt becomes 18 pt.
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title->setFont(big);
    auto *subtitle = new QLabel(QStringLiteral("Abrechnung und Verwaltung für das Dentallabor"), this);

    // An empty engine version or database name is taken as a missing connection, and this text is
    // shown instead.
    const QString notConnected = QStringLiteral("keine Verbindung zur Datenbank");
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Version:"), valueLabel("lblVersion", info.version, this));
    fields->addRow(QStringLiteral("Qt:"), valueLabel("lblQt", info.qtVersion, this));
    fields->addRow(QStringLiteral("Firebird:"),
                   valueLabel("lblFirebird", info.firebirdVersion.isEmpty() ? notConnected : info.firebirdVersion, this));
    fields->addRow(QStringLiteral("Datenordner:"), valueLabel("lblDatenordner", info.dataFolder, this));
    fields->addRow(QStringLiteral("Datenbank:"),
                   valueLabel("lblDatenbank", info.database.isEmpty() ? notConnected : info.database, this));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(12);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void showAboutWindow(QWidget *parent, TdmAllData &data)
{
    // exec() blocks until OK or close; the window is destroyed when the function returns.
    TfrmInfo window(programInfo(data, paths()), parent);
    window.exec();
}

}
