#pragma once
#include "documents/workdescriptions.h"

#include <QGroupBox>

class QPushButton;

namespace velmo {

class ABTextGrid;
class ABTreeWidget;
class TdmAllData;

// The work descriptions on the document editor's page "Kurztext": the group tree
// `treeArbeitsbeschreibung`, the texts of the selected group in `gridABTexte`, and the buttons "Text
// ersetzen" (`btnTextErsetzen`, also a double click on a text), "Text am Anfang einfügen"
// (`btnTextAmAnfang`) and "Text am Ende einfügen" (`btnTextAmEnde`). A button on an empty grid does
// nothing. The panel reads; what it offers goes out through textChosen().
class WorkDescriptionPanel : public QGroupBox
{
    Q_OBJECT
public:
    // Reads the tree; a database error is thrown.
    WorkDescriptionPanel(TdmAllData &data, QWidget *parent = nullptr);

    // Reads the tree and texts again, keeping the selected group where it still exists.
    void reload();
    ABTreeWidget *tree() const { return m_tree; }
    ABTextGrid *grid() const { return m_grid; }

    // What a button does with the current text.
    void chooseText(ShortTextInsertion how);

signals:
    // The text to put into the short text, and how (insertShortText() does it).
    void textChosen(const QString &text, velmo::ShortTextInsertion how);

private:
    void showTexts();

    WorkDescriptions m_descriptions;
    ABTreeWidget *m_tree;
    ABTextGrid *m_grid;
};

}
