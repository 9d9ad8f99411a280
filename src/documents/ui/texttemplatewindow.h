#pragma once
#include "widgets/editorwindow.h"
#include "documents/texttemplates.h"

class QLineEdit;
class QPlainTextEdit;

namespace velmo {

class TdmAllData;

// The window "Textvorlagen": one text template at a time, its name (`Bezeichnung`) and text (`Text`);
// the number (`Nr`) is hidden. Opens on a new empty template; "Öffnen" and "Suchen" choose one in the
// record search, "Löschen" deletes the template after the question and goes on with a new one. A
// template is stored on "Speichern", or after the question "Möchten Sie die Änderungen speichern?"
// before another one is shown or the window closes. "Drucken" has no function.
class TfrmTextvorlagen : public EditorWindow
{
    Q_OBJECT

public:
    explicit TfrmTextvorlagen(TdmAllData &data, QWidget *parent = nullptr);

    QString helpTopic() const override { return QStringLiteral("velmodental.chm::/html/ew_briefe.html"); }
    // The template as the fields hold it now.
    TextTemplate editedTemplate() const;

protected:
    void newRecord() override;
    void openRecord() override { chooseTemplate(); }
    void findRecord() override { chooseTemplate(); }
    bool saveRecord() override;
    void deleteRecord() override;

private:
    void chooseTemplate();
    void showTemplate(const TextTemplate &shown);

    TdmAllData &m_data;
    TextTemplateStore m_store;
    TextTemplate m_shown;
    bool m_filling = false;
    QLineEdit *m_nr;
    QLineEdit *m_bezeichnung;
    QPlainTextEdit *m_text;
};

// Opens "Textvorlagen" modally (the letter window's "Textvorlagen").
void openTextTemplates(QWidget *owner, TdmAllData &data);

}
