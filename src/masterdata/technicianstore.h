#pragma once
#include "data/recordvalues.h"
#include "common/requiredfields.h"

#include <QDate>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// One row of TECHNIKER as the technician editor edits it. PRODUKTIVITAET has no control and is never
// written.
struct TechnicianRecord
{
    int nr = 0;  // 0 until the technician is stored
    QString krz;
    QString name;
    QString vorname;
    std::optional<int> anredeNr;     // ANREDEN.NR
    QString strasse;
    QString plz;
    QString ort;
    QString tel1;
    QString tel2;
    QString fax;
    std::optional<int> abteilungsNr;  // BEBGRP.NR
    double sollUmsatzProMonat = 0;
    double provisionsfaktor = 0;      // percent
    int sollzeitMinProTag = 0;
    int urlaubstage = 0;
    int fehlstunden = 0;
    QDate eintritt;
    QDate austritt;
    QString bankname;
    QString blz;
    QString bankkontonr;
    QDate geburtstag;
    QString infotext;
    RecordStamps stamps;  // read only: filled by the store
};

// The short name must be given (control `Krz`).
std::optional<MissingField> firstMissingTechnicianField(const TechnicianRecord &record);

// Reads, writes and deletes technicians.
class TechnicianStore
{
public:
    explicit TechnicianStore(TdmAllData &data) : m_data(data) {}

    std::optional<TechnicianRecord> load(int nr);

    // As CustomerStore::save, with the generator GEN_TECHNIKERNR.
    void save(TechnicianRecord &record);

    // Deletes the technician and commits. Positions keep his number.
    void remove(int nr);

private:
    TdmAllData &m_data;
};

}
