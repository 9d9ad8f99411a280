#pragma once
#include "books/dunning.h"
#include "reports/listlayouts.h"

namespace velmo {

// The dunning letters of a run, each on pages of its own with the laboratory's letterhead and footer: the
// customer's address, the day, the level as the subject ("Zahlungserinnerung", "1. Mahnung", "2. Mahnung"),
// the level's text, one line per invoice (number, date, due date, open amount, level, interest), the fee and
// the total.
ReportDocument layoutDunningLetters(const ListContext &context, const QList<DunningLetter> &letters);

}
