#pragma once
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// A text template (TEXTVORLAGEN): a named free text that letters take over. Line breaks are "\n" here.
struct TextTemplate
{
    int nr = 0;  // 0 until stored
    QString bezeichnung;
    QString text;
};

// Reads and writes the text templates; every change is committed at once.
class TextTemplateStore
{
public:
    explicit TextTemplateStore(TdmAllData &data) : m_data(data) {}

    std::optional<TextTemplate> load(int nr);
    // A new template gets its number (GEN_TEXTVORLNR) when it is stored. Throws when the database
    // refuses it, or when the template was deleted at another workstation meanwhile; the template is
    // then left as it was.
    void save(TextTemplate &textTemplate);
    void remove(int nr);

private:
    TdmAllData &m_data;
};

}
