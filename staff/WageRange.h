#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

class TdmPublic;

// One wage run's choices: whose wages, over which sales period, by which
// algorithm and which of the three steps. The range dialog hands it to the
// wage window; tabNetMsg rows 10 to 19 keep the last one.
struct WageRange {
    QString objectId; // OrgID of an organisation or ManID of an employee
    QString objectName;
    bool exact = false;  // an employee: numbers equal to the ID; else the organisation's staff
    QDate start;         // the earlier day of the period
    QDate end;           // the later day; it counts whole
    QString algorithmId; // TabSomeOne.ID; empty when none is in use
    QString algorithmName;
    QString summary;
    bool initialise = true;  // step 1: fill the sheet with the object's staff
    bool salesAmount = true; // step 2: sum their settled sales
    bool algorithm = true;   // step 3: run the algorithm's statements

    // The month number written into 月份: the start date's.
    int month() const { return start.month(); }

    // The condition that picks the object's staff numbers in `column`, with
    // its value appended to `values`: equality for an employee; for an
    // organisation the persons whose OrgID is it or lies below it in the
    // tree (a number prefix would take in the top's "0010" for "001").
    QString staffCondition(const QString& column, QVariantList* values) const;
};

namespace WageRangeStore {

// The last run's choices from tabNetMsg 10 to 19. A row 15 or 16 that does
// not read as a date gives today.
WageRange load(TdmPublic& dm);

// Writes rows 10 to 19 in one transaction; false (nothing written) when the
// database refused. The summary is stored as the range carries it.
bool save(TdmPublic& dm, const WageRange& range);

} // namespace WageRangeStore
