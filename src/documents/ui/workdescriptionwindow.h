#pragma once
#include "documents/workdescriptions.h"

#include <QDialog>
#include <optional>

class QToolButton;

namespace velmo {

class ABTextGrid;
class ABTreeWidget;
class TdmAllData;

// The window "Arbeitsbeschreibungen": the tree of main and sub groups (`treeAB`) with the toolbar
// "Gruppen" (new main group, new sub group, rename, delete) and the texts of the selected group
// (`gridABTexte`) with the toolbar "Text" (new, change — also a double click —, delete); a sub group is
// moved to another main group by dragging it there. Every change is stored at once. Without the write
// right on the master data the window only shows.
class TfrmAB : public QDialog
{
    Q_OBJECT

public:
    // Reads the tree; a database error is thrown.
    TfrmAB(TdmAllData &data, QWidget *parent = nullptr);

    ABTreeWidget *tree() const { return m_tree; }
    ABTextGrid *grid() const { return m_grid; }

    void newMainGroup();
    void newSubGroup();
    void renameGroup();
    void deleteGroup();
    void newText();
    void editText();
    void deleteText();
    // The drop of a sub group onto another main group, after the question.
    void moveSubGroup(const TABNode &subGroup, const TABNode &target);

    void done(int result) override;

private:
    QToolButton *toolButton(const char *name, const QString &hint, int icon, void (TfrmAB::*command)());
    // The text input "Neu"/"Bezeichnung"; none when not confirmed.
    std::optional<QString> askGroupName(const QString &preset);
    std::optional<QString> askText(const QString &caption, const QString &text);
    void showTree(int selectSatzNr);
    void showTexts();
    // Runs a command; a database error is shown and leaves the tree as it was.
    template <typename Command>
    void guarded(Command &&command);

    TdmAllData &m_data;
    WorkDescriptions m_descriptions;
    ABTreeWidget *m_tree;
    ABTextGrid *m_grid;
    QList<QToolButton *> m_changeButtons;
};

// Opens "Arbeitsbeschreibungen" modally (command 10004); a window that cannot be opened reports why.
void openWorkDescriptions(QWidget *owner, TdmAllData &data);

}
