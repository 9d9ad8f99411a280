/*
 * Builds the work-description panel: a group tree above a text grid in a splitter, and three
 * buttons under them. Changing the current tree item refills the grid through showTexts(). The
 * buttons and a double click on the grid pass the grid's current text out through textChosen(),
 * each with its own insertion mode. reload() rebuilds the tree and keeps the selected group by its
 * SatzNr.
 */
#include "documents/ui/workdescriptionpanel.h"
#include "documents/ui/workdescriptionviews.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace velmo {

WorkDescriptionPanel::WorkDescriptionPanel(TdmAllData &data, QWidget *parent)
    : QGroupBox(QStringLiteral("Arbeitsbeschreibungen"), parent), m_descriptions(data),
      m_tree(new ABTreeWidget(this, QStringLiteral("treeArbeitsbeschreibung"))), m_grid(new ABTextGrid(this))
{
    setObjectName(QStringLiteral("gbArbeitsbeschreibungen"));
    // Each button is named and tied to chooseText() with its own insertion mode, which the lambda
    // captures by value.
    const auto button = [this](const char *name, const QString &caption, ShortTextInsertion how) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, how] { chooseText(how); });
        return b;
    };
    QPushButton *replace = button("btnTextErsetzen", QStringLiteral("Text ersetzen"), ShortTextInsertion::Replace);
    QPushButton *atStart =
        button("btnTextAmAnfang", QStringLiteral("Text am Anfang einfügen"), ShortTextInsertion::AtStart);
    QPushButton *atEnd = button("btnTextAmEnde", QStringLiteral("Text am Ende einfügen"), ShortTextInsertion::AtEnd);
    // A double click on the grid acts like "Text ersetzen".
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { chooseText(ShortTextInsertion::Replace); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &WorkDescriptionPanel::showTexts);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    // The grid gets twice the extra height the tree gets.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {replace, atStart, atEnd})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    // Called after the connections exist, so the current-item signal from showGroups() fills the
    // grid.
    reload();
}

void WorkDescriptionPanel::reload()
{
    // A SatzNr of 0 stands for no selection, and showGroups() then selects the first top-level
    // group.
    const std::optional<TABNode> selected = m_tree->currentNode();
    m_tree->showGroups(m_descriptions.tree(), selected ? selected->SatzNr : 0);  // shows the texts
}

void WorkDescriptionPanel::showTexts()
{
    const std::optional<TABNode> node = m_tree->currentNode();
    // With no current node, for example in an empty tree, the grid is emptied.
    if (node)
        m_grid->showTexts(*node, m_descriptions.textsOf(*node));
    else
        m_grid->clearTexts();
}

void WorkDescriptionPanel::chooseText(ShortTextInsertion how)
{
    // Nothing is sent when the grid has no current row.
    if (const std::optional<ABText> text = m_grid->currentText())
        emit textChosen(text->text, how);
}

}
