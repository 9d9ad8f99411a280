#pragma once
#include "catalogue/jumbostore.h"
#include "widgets/editorwindow.h"

class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class QToolButton;

namespace velmo {

class JumboLineModel;

// The bundle editor "Jumbos": head data (group `JumboGrp`, name `JumboBezeichnung`) and the lines in
// `gridPos` ("Nr" and "Menge" typed in). A bundle is new (number -1 until stored), loaded or saved; any
// edit marks it changed. A user whose right JUMBOS is not "11" only reads bundles.
//
// Closing with changes asks "Möchten Sie die Änderungen speichern?"; Ctrl+Q closes without asking and
// stores nothing. "Drucken" prints the list of all bundles, "Laufzettel" the job sheet of the bundle on
// screen; both store a new or changed bundle first, so the paper shows what is on screen (a bundle the
// store refuses prints nothing).
class TfrmJumbos : public EditorWindow
{
    Q_OBJECT

public:
    enum class State { New, Loaded, Saved };

    explicit TfrmJumbos(TdmAllData &data, QWidget *parent = nullptr);

    QString helpTopic() const override { return QStringLiteral("velmodental.chm::/html/stamm_jumbo.html"); }
    JumboLineModel *lineModel() const { return m_lines; }
    QTableView *grid() const { return m_grid; }
    State state() const { return m_state; }
    int jumboNr() const { return m_nr; }

    // Shows a stored bundle (as "Öffnen" after the search).
    void loadJumbo(int nr);
    // Refills the group list and keeps the selected group.
    void reloadGroups();

protected:
    void newRecord() override;
    void openRecord() override;
    void findRecord() override { openRecord(); }
    bool saveRecord() override;
    void afterSave() override;
    void deleteRecord() override;
    void printRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpHead(QWidget *parent);
    void setUpLineButtons(QWidget *parent);
    void setUpGrid(QWidget *parent);
    void applyReadOnly();
    void startNewJumbo();
    void showJumbo(const JumboRecord &jumbo);
    JumboRecord onScreen() const;
    void selectGroup(std::optional<int> grpNr);
    int currentLine() const;
    void moveCurrentLine(int by);
    void searchItem(int row);  // the ellipsis of "Nr"
    void deleteGridLine();
    void currentLineChanged(const QModelIndex &current, const QModelIndex &previous);
    void contentChanged();
    // Saves a new or changed bundle before a print; false when it could not be stored.
    bool saveBeforePrinting();

    TdmAllData &m_data;
    JumboStore m_store;
    JumboLineModel *m_lines;
    QComboBox *m_group = nullptr;
    QLineEdit *m_name = nullptr;
    QToolButton *m_groupButton = nullptr;
    QTableView *m_grid = nullptr;
    QList<QPushButton *> m_lineButtons;
    int m_nr = -1;
    State m_state = State::New;
    bool m_readOnly = false;
    bool m_filling = false;  // while the screen is filled from a record: no change
};

}
