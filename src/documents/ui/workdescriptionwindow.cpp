/*
 * Builds the modal work-description window and turns each toolbar command into a call on
 * WorkDescriptions, followed by a refresh of the view. Group commands end in showTree with the
 * SatzNr to select, which fills the tree anew. The tree's currentItemChanged then drives
 * showTexts, which refills the grid for the selected node; text commands refresh only the grid.
 * Every database call runs inside guarded, so a thrown std::exception becomes an error message and
 * the dialog stays open. The write right is read once, in the constructor, and decides whether the
 * change buttons, dragging and double-click editing work.
 */
#include "documents/ui/workdescriptionwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/fieldlimits.h"
#include "widgets/sounds.h"
#include "widgets/stringinput.h"
#include "data/datamodule.h"
#include "documents/ui/textdialogs.h"
#include "documents/ui/workdescriptionviews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

const QString kSureToDelete = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kNoText = QStringLiteral("Kein Text ausgewählt!");

// Returns a container with a bold title label and a new toolbar, and hands the toolbar back
// through `bar` so the caller can add buttons. The toolbar gets stretch 1, so it takes all spare
// width and the label keeps its natural size.
QWidget *titledToolBar(QWidget *parent, const QString &objectName, const QString &title, QToolBar *&bar)
{
    auto *box = new QWidget(parent);
    bar = new QToolBar(box);
    bar->setObjectName(objectName);
    bar->setIconSize(QSize(20, 20));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, box);
    label->setStyleSheet(QStringLiteral("font-weight: bold"));
    row->addWidget(label);
    row->addWidget(bar, 1);
    return box;
}

}

// The description store and both views are built in the initializer list, so they exist before the
// toolbars and layouts below use them.
TfrmAB::TfrmAB(TdmAllData &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_descriptions(data), m_tree(new ABTreeWidget(this, QStringLiteral("treeAB"))),
      m_grid(new ABTextGrid(this))
{
    setObjectName(QStringLiteral("frmAB"));
    setWindowTitle(QStringLiteral("Arbeitsbeschreibungen"));
    setMinimumSize(550, 500);

    QToolBar *groups = nullptr;
    QWidget *groupsBox = titledToolBar(this, QStringLiteral("AdvToolBar2"), QStringLiteral("Gruppen"), groups);
    // toolButton also records each button in m_changeButtons, so all seven buttons of both
    // toolbars are later enabled or disabled together by the write right.
    groups->addWidget(toolButton("tbtnNewMainGrp", QStringLiteral("Neue Hauptgruppe"), QStyle::SP_FileDialogNewFolder,
                                 &TfrmAB::newMainGroup));
    groups->addWidget(toolButton("tbtnNewSubGrp", QStringLiteral("Neue Untergruppe"), QStyle::SP_FileDialogDetailedView,
                                 &TfrmAB::newSubGroup));
    groups->addWidget(toolButton("tbtnEditGrp", QStringLiteral("Gruppe umbenennen"), QStyle::SP_FileDialogContentsView,
                                 &TfrmAB::renameGroup));
    groups->addWidget(toolButton("tbtnDeleteGrp", QStringLiteral("Gruppe löschen"), QStyle::SP_TrashIcon,
                                 &TfrmAB::deleteGroup));
    QToolBar *texts = nullptr;
    QWidget *textsBox = titledToolBar(this, QStringLiteral("AdvToolBar1"), QStringLiteral("Text"), texts);
    texts->addWidget(toolButton("tbtnNewABText", QStringLiteral("Neuer Text"), QStyle::SP_FileIcon, &TfrmAB::newText));
    texts->addWidget(toolButton("tbtnEditABText", QStringLiteral("Text ändern"), QStyle::SP_FileDialogContentsView,
                                &TfrmAB::editText));
    texts->addWidget(toolButton("tbtnDeleteABText", QStringLiteral("Text löschen"), QStyle::SP_DialogDiscardButton,
                                &TfrmAB::deleteText));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(groupsBox);
    leftLayout->addWidget(m_tree, 1);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(textsBox);
    rightLayout->addWidget(m_grid, 1);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Stretch factors 1 and 2 give the text grid twice as much of any extra width as the tree.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->hide();
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Close goes through accept and therefore through the overridden done(), which commits before
    // the dialog closes.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // The right is read once; enabling is not checked again while the window stays open.
    const bool writable = run().rightsOf(QStringLiteral("STAMMDATEN")).canWrite();
    for (QToolButton *button : m_changeButtons)
        button->setEnabled(writable);
    m_tree->setMovingAllowed(writable);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TfrmAB::showTexts);
    connect(m_tree, &ABTreeWidget::moveRequested, this, &TfrmAB::moveSubGroup);
    // The double click tests the captured flag itself, because the grid stays active for reading;
    // without the test a user without the right could still reach editText.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this, writable] {
        if (writable)
            editText();
    });

    resize(760, 540);
    // Centres the dialog over the owner's top-level window: the top-left corner is the parent's
    // centre minus this window's own centre offset. Without a parent the position is left to Qt.
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
    // With 0, showGroups selects the first group unless some group carries that SatzNr.
    showTree(0);
}

// Creates a button with a standard style icon (the int is cast back to QStyle::StandardPixmap). A
// click plays the click sound and then calls the member function through the pointer.
QToolButton *TfrmAB::toolButton(const char *name, const QString &hint, int icon, void (TfrmAB::*command)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    connect(button, &QToolButton::clicked, this, [this, command] {
        playSound(Sound::Click);
        (this->*command)();
    });
    m_changeButtons << button;
    return button;
}

// Only std::exception is caught, and its text is shown. A failure skips the rest of the lambda, so
// for example renameGroup does not redraw the tree when the update throws.
template <typename Command>
void TfrmAB::guarded(Command &&command)
{
    try {
        command();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TfrmAB::showTree(int selectSatzNr)
{
    guarded([&] { m_tree->showGroups(m_descriptions.tree(), selectSatzNr); });
}

// Runs on currentItemChanged and after every text change; with no current node the grid is emptied
// instead of queried.
void TfrmAB::showTexts()
{
    const std::optional<TABNode> node = m_tree->currentNode();
    if (!node) {
        m_grid->clearTexts();
        return;
    }
    guarded([&] { m_grid->showTexts(*node, m_descriptions.textsOf(*node)); });
}

// The input field is found with findChild and limited to the length of ARBEITSBESCHR.BEZEICHNUNG;
// if no QLineEdit is found, the input is not limited. A cancelled dialog gives nullopt, and every
// caller then returns without touching the data.
std::optional<QString> TfrmAB::askGroupName(const QString &preset)
{
    TfrmStringInput dialog(this, QStringLiteral("Neu"), QStringLiteral("Bezeichnung"), preset, TfrmStringInput::TextInput);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        limitToColumn(edit, m_data, {QStringLiteral("ARBEITSBESCHR"), QStringLiteral("BEZEICHNUNG")});
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

// Same pattern as askGroupName, with the memo limited to ABTEXTE.TEXT.
std::optional<QString> TfrmAB::askText(const QString &caption, const QString &text)
{
    TfrmMemoText dialog(this, caption, text);
    if (auto *memo = dialog.findChild<QPlainTextEdit *>())
        limitToColumn(memo, m_data, {QStringLiteral("ABTEXTE"), QStringLiteral("TEXT")});
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

void TfrmAB::newMainGroup()
{
    const std::optional<QString> name = askGroupName(QString());
    if (!name)
        return;
    // The returned node's SatzNr makes the new main group the selected item after the reload.
    guarded([&] { showTree(m_descriptions.addMainGroup(*name).SatzNr); });
}

void TfrmAB::newSubGroup()
{
    const std::optional<TABNode> selected = m_tree->currentNode();
    if (!selected)
        return;
    // The main group is the selected node or its parent.
    TABNode mainGroup = *selected;
    if (!selected->isMainGroup())
        mainGroup = ABTreeWidget::nodeOf(m_tree->currentItem()->parent());
    const std::optional<QString> name = askGroupName(QString());
    if (!name)
        return;
    guarded([&] { showTree(m_descriptions.addSubGroup(mainGroup, *name).SatzNr); });
}

void TfrmAB::renameGroup()
{
    const std::optional<TABNode> selected = m_tree->currentNode();
    if (!selected)
        return;
    // The current name is the preset, so the user edits it rather than typing it again.
    const std::optional<QString> name = askGroupName(selected->Text);
    if (!name)
        return;
    guarded([&] {
        m_descriptions.renameGroup(*selected, *name);
        // A rename leaves SatzNr unchanged, so the same group is selected again after the reload.
        showTree(selected->SatzNr);
    });
}

void TfrmAB::deleteGroup()
{
    const std::optional<TABNode> selected = m_tree->currentNode();
    if (!selected)
        return;
    playSound(Sound::Siren);
    // The deletion goes ahead only when the answer is Ok.
    if (askConfirmation(kSureToDelete, BtnOk) != Answer::Ok)
        return;
    guarded([&] {
        m_descriptions.deleteGroup(*selected);
        // The deleted group no longer exists, so 0 falls back to the first group.
        showTree(0);
    });
}

void TfrmAB::newText()
{
    const std::optional<TABNode> selected = m_tree->currentNode();
    if (!selected)
        return;
    // addText would throw for a main group; checking here shows a readable message and skips the
    // text dialog.
    if (selected->isMainGroup()) {
        showError(QStringLiteral("Wählen Sie bitte eine Untergruppe aus!"));
        return;
    }
    const std::optional<QString> text = askText(QStringLiteral("Neuer AB-Text"), QString());
    if (!text)
        return;
    guarded([&] {
        m_descriptions.addText(*selected, *text);
        // The grid is read again from the database, so the new text appears in its sorted place.
        showTexts();
    });
}

void TfrmAB::editText()
{
    // Reached from the button and from a double click; an empty grid has no current text, so the
    // user gets a message.
    const std::optional<ABText> current = m_grid->currentText();
    if (!current) {
        showError(kNoText);
        return;
    }
    const std::optional<QString> text = askText(QStringLiteral("AB-Text ändern"), current->text);
    if (!text)
        return;
    guarded([&] {
        // The change is addressed by the text's own SatzNr, not by the row position.
        m_descriptions.changeText(current->textSatzNr, *text);
        showTexts();
    });
}

void TfrmAB::deleteText()
{
    const std::optional<ABText> current = m_grid->currentText();
    if (!current) {
        showError(kNoText);
        return;
    }
    playSound(Sound::Siren);
    if (askConfirmation(kSureToDelete, BtnOk) != Answer::Ok)
        return;
    guarded([&] {
        m_descriptions.deleteText(current->textSatzNr);
        showTexts();
    });
}

void TfrmAB::moveSubGroup(const TABNode &subGroup, const TABNode &target)
{
    // A drop onto the sub group's own main group, or onto a sub group, is ignored without asking.
    if (!WorkDescriptions::canMove(subGroup, target))
        return;
    // Only Answer::Yes continues; any other answer leaves the tree unchanged.
    if (askConfirmation(QStringLiteral("Wollen Sie wirklich [%1] zu [%2] verschieben?").arg(subGroup.Text, target.Text))
        != Answer::Yes)
        return;
    // The moved group keeps its SatzNr, so it is selected again at its new place.
    guarded([&] { showTree(m_descriptions.moveSubGroup(subGroup, target).SatzNr); });
}

// Every way the dialog ends, whether through accept or reject, passes through here. A failed
// commit is shown, but the dialog still closes.
void TfrmAB::done(int result)
{
    guarded([this] { m_data.CommitChanges(); });
    QDialog::done(result);
}

// Constructor errors, such as a failed first database read, are caught here and shown. exec blocks
// until the window closes.
void openWorkDescriptions(QWidget *owner, TdmAllData &data)
{
    try {
        TfrmAB window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
