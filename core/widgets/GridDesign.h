#pragma once

#include "core/platform/DisplayFormats.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class FooterGrid;
class PagedQueryModel;

// How one result column of a list is shown: the rows of a list's column
// table, so a list's look is data, not code.
struct ColumnDesign {
    enum class Rendering { Plain, Check, Star, Named, CodeList, Percent };

    QString
        source; // the SQL expression that gives the column (empty when the field is a plain column)
    QString field;   // the column's name in the statement's result (its alias)
    QString caption; // header text
    bool hidden = false;
    std::optional<NumberKind> number; // P / Q / M
    bool sum = false;                 // Σ in the footer
    QString footerMask;               // fixed footer format; empty: the column's own
    Rendering rendering = Rendering::Plain;
    QList<QPair<QString, QString>> names; // Named: stored text -> shown text
    QString otherText;                    // Named: shown for any other value (empty: as stored)
    QStringList codes;                    // CodeList: entry of each position
    QString minusOneText;                 // CodeList: shown for "-1" (empty: as stored)
    int width = 0;                        // 0: the view's default

    ColumnDesign& hide() { return hidden = true, *this; }
    ColumnDesign& as(NumberKind kind) { return number = kind, *this; }
    ColumnDesign& total(const QString& mask = {}) { return sum = true, footerMask = mask, *this; }
    ColumnDesign& check() { return rendering = Rendering::Check, *this; }
    ColumnDesign& star() { return rendering = Rendering::Star, *this; }
    ColumnDesign& named(QList<QPair<QString, QString>> list, const QString& other = {}) {
        rendering = Rendering::Named;
        names = std::move(list);
        otherText = other;
        return *this;
    }
    // A rate stored as a fraction shown as a percentage ("17%").
    ColumnDesign& percent() { return rendering = Rendering::Percent, *this; }
    ColumnDesign& widthOf(int pixels) { return width = pixels, *this; }
    ColumnDesign& codeList(QStringList list, const QString& minusOne = {}) {
        rendering = Rendering::CodeList;
        codes = std::move(list);
        minusOneText = minusOne;
        return *this;
    }
};

ColumnDesign Column(const char* field, const char* caption);
// A column given by its SQL source expression and its result name.
ColumnDesign Column(const char* source, const char* field, const char* caption);

// A row drawn in a colour when one of its values is (not) zero.
struct RowColourRule {
    int column = 0;
    bool whenNonZero = true; // false: when the value is zero
    QColor colour;
};

struct GridDesign {
    QList<ColumnDesign> columns;
    // "a AS x, b AS y": the select list of the columns' sources.
    QString selectList() const;
    int countColumn = 1; // where "记录为: #" stands
    QList<RowColourRule> rowRules;
    // A column whose non-zero value marks a row a red-ink reversal took back:
    // such rows stay listed but count in no Σ footer. -1: none.
    int reversedColumn = -1;
    bool movableColumns = false;
};

// The fixed footer format of journals whose sums show in yuan.
inline const QString YuanMask = QStringLiteral("￥,0.00;-￥,0.00");

// The value renderings: each changes only the displayed text, and only when
// the stored value's text is exactly one of the listed values; any other
// value shows as stored.
namespace ColumnText {
QString storedText(const QVariant& value);
QString check(const QVariant& value); // "1" and "-1" -> " √", "0" -> ""
QString star(const QVariant& value);  // "1" -> " ★ ", "0" -> ""
QString named(const QVariant& value, const QList<QPair<QString, QString>>& names,
              const QString& otherText = {});
QString percent(const QVariant& value);
// The entry at the stored position when it is a whole number below the
// list's count; "-1" shows minusOne when given.
QString codeEntry(const QVariant& value, const QStringList& codes, const QString& minusOne);
} // namespace ColumnText

// Applies a grid design to a model (after its statement ran) and its grid: captions,
// renderings, number formats, hidden columns, footers (count and sums, whose
// figures the caller hands in from one aggregate query), row colours.
void ApplyGridDesign(FooterGrid& grid, PagedQueryModel& model, const GridDesign& design);

// The footer text of a Σ column for a total, in the column's format.
QString FooterSumText(const ColumnDesign& column, const Money& total);

// "SELECT COUNT(*), SUM(a), SUM(b) FROM (statement) q": the count and every
// Σ column's total over the whole list in one query, with the list's own
// bound values; reversed rows are counted but not summed. Answers the Σ
// columns' indexes in the order of the sums.
QString AggregateStatement(const QString& statement, const GridDesign& design,
                           QList<int>* sumColumns);

// Runs the aggregate over the model's statement and hands the figures to the
// grid's footers; false (footers left as they are) when the query failed.
class TdmPublic;
bool LoadFooterFigures(FooterGrid& grid, PagedQueryModel& model, const GridDesign& design);
