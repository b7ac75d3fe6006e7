#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class DbConnection;
class TdmPublic;
struct WageRange;

// The wage sheet TabSalary, its saved reports and the run that fills it, with
// no widgets: the wage window wires these to its controls and tests call them
// with a database alone.
namespace WageSheet {

// One wage item (a TabSalDefine row): a column of the sheet and of the lines
// of saved reports, found by its name, never by its position.
struct Item {
    QString name;
    int type = 0; // 0 money, 1 number, 2 text
    bool visible = true;
    bool money() const { return type == 0; }
};

// The items in key order; empty when the query failed. The set may come
// from a restored backup: an item that fails the editor's check (its name,
// its likeness to the sheet's columns or an earlier item, its columns)
// stays out, and `refused` gets why, naming it.
QList<Item> items(TdmPublic& dm, QStringList* refused = nullptr);

// An item's column in a statement: the name's lower-case form quoted as
// item columns are made, so any name (a bracket, a quote, a blank) stays
// one identifier on both backends.
QString column(DbConnection& connection, const QString& name);

// The identity items the run fills and the grid never lets a user type into.
bool isIdentity(const QString& name);

// The run's progress: a new stage with its maximum and caption, then steps.
struct Progress {
    std::function<void(int maximum, const QString& caption)> start;
    std::function<void(bool step)> step; // false: the stage is finished
};

// The ticked steps of a range as one transaction. The algorithm's
// statements are evaluated by the program over the object's rows
// (WageAlgorithm): one that `statementAllowed` refuses (by default the
// formula module's word check against the items), whose types clash, or
// that fails on a row (a division by zero, a figure out of range) fails
// alone and comes back in `failed` with why; the rest of the run stays.
// False when the run could not be read, written or committed (nothing of
// it stays).
struct RunResult {
    bool ok = false;
    QStringList failed;  // statements shown to the user, as stored
    QStringList reasons; // per failed statement: why, in words
};
RunResult run(TdmPublic& dm, const WageRange& range, const Progress& progress = {},
              const std::function<bool(const QString&)>& statementAllowed = {});

// A new report row (tabSaleRpt) named by the user; its RptID, 0 on failure.
qint64 createReport(TdmPublic& dm, const QString& name, const QDate& created);

// Copies the sheet's rows of the range's object into the report's lines, in
// one transaction; rows of other objects left from earlier runs stay out.
bool saveReport(TdmPublic& dm, qint64 reportId, const WageRange& range);

// Deletes the reports and their lines in one transaction.
bool deleteReports(TdmPublic& dm, const QList<qint64>& reportIds);

// The statements of the two views, every item selected by its name and the
// rows ordered by organisation so group rows gather them. `scope` is a staff
// condition on the number column (empty: every row) with its values.
struct Statement {
    QString text;
    QVariantList values;
};
Statement calculationView(DbConnection& connection, const QList<Item>& items,
                          const WageRange* scope);
Statement reportView(DbConnection& connection, const QList<Item>& items,
                     const QList<qint64>& reportIds, const WageRange* scope);

// Writes one typed value into the sheet's row; false when refused.
bool writeCell(TdmPublic& dm, qint64 salaryId, const Item& item, const QVariant& value);

} // namespace WageSheet
