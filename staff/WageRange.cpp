/*
 * Turns a wage range into the SQL condition that picks its staff, and moves the range's ten stored
 * fields between a WageRange and tabNetMsg rows 10 to 19. load reads all ten rows in one query
 * into a map keyed by row ID, so a missing row reads as empty text. save writes each field to the
 * row whose ID matches its place in its array, inside one transaction.
 */
#include "staff/WageRange.h"

#include "core/platform/PublicDBUnit.h"
#include "staff/StaffStore.h"

#include <QHash>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString flag(bool on) {
    return on ? S("1") : S("0");
}

// Only the first ten characters are parsed, so a day followed by a time still reads as that day;
// empty or unreadable text falls back to today.
QDate storedDay(const QString& text) {
    const QDate day = QDate::fromString(text.trimmed().left(10), S("yyyy-MM-dd"));
    return day.isValid() ? day : QDate::currentDate();
}

} // namespace

QString WageRange::staffCondition(const QString& column, QVariantList* values) const {
    if (exact) {
        values->append(objectId);
        return column + S(" = ?");
    }
    values->append(objectId);
    return column + S(" IN (SELECT ManID FROM tabMan WHERE OrgID IN (") +
           StaffStore::SubtreeOrgs() + S("))");
}

namespace WageRangeStore {

WageRange load(TdmPublic& dm) {
    QHash<int, QString> rows;
    DataQuery query(dm.acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT ID, NetMsg FROM tabNetMsg WHERE ID >= 10 AND ID <= 19"), {}, 1))
        for (; !query.eof(); query.next())
            rows.insert(query.integer(0), query.text(1));
    WageRange range;
    // A flag is true only when its row holds exactly "1", so a missing row turns the struct's true
    // defaults to false.
    range.salesAmount = rows.value(10) == S("1");
    range.objectName = rows.value(11);
    range.objectId = rows.value(12);
    range.algorithmId = rows.value(13);
    range.summary = rows.value(14);
    range.start = storedDay(rows.value(15));
    range.end = storedDay(rows.value(16));
    range.exact = rows.value(17) == S("1");
    range.initialise = rows.value(18) == S("1");
    range.algorithm = rows.value(19) == S("1");
    return range;
}

bool save(TdmPublic& dm, const WageRange& range) {
    // Position i is written to row 10 + i, so this order must match the row IDs read in load.
    const QString values[] = {flag(range.salesAmount),
                              range.objectName,
                              range.objectId,
                              range.algorithmId,
                              range.summary,
                              range.start.toString(S("yyyy-MM-dd")),
                              range.end.toString(S("yyyy-MM-dd")),
                              flag(range.exact),
                              flag(range.initialise),
                              flag(range.algorithm)};
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // Returning before commit leaves the guard uncommitted, so none of the earlier updates is
    // meant to stay.
    for (int i = 0; i < 10; ++i) {
        if (!dm.ExecSql(S("UPDATE tabNetMsg SET NetMsg = ? WHERE ID = ?"), {values[i], 10 + i}))
            return false;
    }
    return guard.commit();
}

} // namespace WageRangeStore
