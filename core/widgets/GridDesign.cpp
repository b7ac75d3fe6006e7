/*
 * Turns a list's column table into a working grid. ApplyGridDesign puts captions, number kinds,
 * value renderers, row colours, widths, hidden columns and footer kinds on a PagedQueryModel and
 * its FooterGrid. LoadFooterFigures then runs AggregateStatement over the model's own statement
 * and bound values and hands the count and Σ figures to the footers that ApplyGridDesign set up.
 * The renderers all compare values through storedText, so a stored number matches by its digits
 * whatever type the database gave it.
 */
#include "core/widgets/GridDesign.h"

#include <algorithm>

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QHeaderView>

// The field name is read as Latin-1 and the caption as UTF-8, so captions may hold Chinese text.
ColumnDesign Column(const char* field, const char* caption) {
    ColumnDesign column;
    column.field = QString::fromLatin1(field);
    column.caption = QString::fromUtf8(caption);
    return column;
}

ColumnDesign Column(const char* source, const char* field, const char* caption) {
    ColumnDesign column = Column(field, caption);
    column.source = QString::fromUtf8(source);
    return column;
}

// Columns {field "a"} and {source "x+y", field "b"} give "a, x+y AS b".
QString GridDesign::selectList() const {
    QStringList parts;
    for (const ColumnDesign& column : columns)
        parts << (column.source.isEmpty() ? column.field
                                          : column.source + QStringLiteral(" AS ") + column.field);
    return parts.join(QStringLiteral(", "));
}

namespace ColumnText {

// A null value gives empty text, which no listed value but "" can match.
QString storedText(const QVariant& value) {
    if (value.isNull())
        return {};
    // Whole numbers read back from NUMERIC columns as "1.0000" or 1.0; the
    // renderings compare the stored value, so a whole number is its digits.
    if (const std::optional<Money> amount = Money::fromVariant(value);
        amount && value.typeId() != QMetaType::QString) {
        // 1.0000 has units divisible by Scale and gives "1"; 1.5 is not whole and gives four
        // decimal places.
        if (amount->units() % Money::Scale == 0)
            return QString::number(amount->units() / Money::Scale);
        return amount->toString(4);
    }
    return value.toString();
}

QString check(const QVariant& value) {
    const QString text = storedText(value);
    if (text == QLatin1String("0"))
        return {};
    // -1 also shows the tick, so both stored forms of a true flag render alike.
    if (text == QLatin1String("1") || text == QLatin1String("-1"))
        return QStringLiteral(" √");
    return text;
}

QString star(const QVariant& value) {
    const QString text = storedText(value);
    if (text == QLatin1String("0"))
        return {};
    if (text == QLatin1String("1"))
        return QStringLiteral(" ★ ");
    return text;
}

QString named(const QVariant& value, const QList<QPair<QString, QString>>& names,
              const QString& otherText) {
    const QString text = storedText(value);
    for (const auto& [stored, shown] : names)
        if (text == stored)
            return shown;
    // otherText replaces only non-null unmatched values; a null still shows empty.
    return otherText.isEmpty() || value.isNull() ? text : otherText;
}

QString percent(const QVariant& value) {
    const std::optional<Money> rate = Money::fromVariant(value);
    if (!rate)
        return storedText(value);
    // Four decimals of a fraction are two of a percentage.
    const Money hundredfold = Money::fromUnits(rate->units() * 100);
    QString text = hundredfold.toString(4);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text + QLatin1Char('%');
}

QString codeEntry(const QVariant& value, const QStringList& codes, const QString& minusOne) {
    const QString text = storedText(value);
    // -1 is tested before the position lookup, since a negative position never indexes the list.
    if (!minusOne.isEmpty() && text == QLatin1String("-1"))
        return minusOne;
    bool whole = false;
    const int position = text.toInt(&whole);
    // With codes {"A","B"}, "1" gives "B"; "2", "1.5" or "x" show as stored.
    if (whole && position >= 0 && position < codes.size())
        return codes[position];
    return text;
}

} // namespace ColumnText

namespace {

std::function<QString(const QVariant&)> renderer(const ColumnDesign& column) {
    switch (column.rendering) {
    case ColumnDesign::Rendering::Check:
        return [](const QVariant& value) { return ColumnText::check(value); };
    case ColumnDesign::Rendering::Star:
        return [](const QVariant& value) { return ColumnText::star(value); };
    case ColumnDesign::Rendering::Named:
        return [names = column.names, other = column.otherText](const QVariant& value) {
            return ColumnText::named(value, names, other);
        };
    case ColumnDesign::Rendering::Percent:
        return [](const QVariant& value) { return ColumnText::percent(value); };
    case ColumnDesign::Rendering::CodeList:
        return [codes = column.codes, minusOne = column.minusOneText](const QVariant& value) {
            return ColumnText::codeEntry(value, codes, minusOne);
        };
    case ColumnDesign::Rendering::Plain:
        break;
    }
    // Plain gives an empty function, so ApplyGridDesign installs no formatter for it.
    return {};
}

bool isZero(const QVariant& value) {
    if (value.isNull())
        return true;
    const std::optional<Money> amount = Money::fromVariant(value);
    // A value that is not a number counts as zero only when its trimmed text is "0".
    return amount ? amount->isZero() : value.toString().trimmed() == QLatin1String("0");
}

} // namespace

QString FooterSumText(const ColumnDesign& column, const Money& total) {
    // Order of choice: the column's fixed footer mask, then the format of its number kind, then
    // two grouped decimals.
    if (!column.footerMask.isEmpty())
        return DisplayFormat::format(column.footerMask, total);
    if (column.number) {
        switch (*column.number) {
        case NumberKind::Price:
            return DisplayFormat::format(PriceFormat, total);
        case NumberKind::Quantity:
            return DisplayFormat::format(QtyFormat, total);
        case NumberKind::Money:
            return DisplayFormat::format(MoneyFormat, total);
        }
    }
    return FooterGrid::groupedText(total, 2);
}

void ApplyGridDesign(FooterGrid& grid, PagedQueryModel& model, const GridDesign& design) {
    // Cleared first so that a design applied again keeps no formatter or footer of the previous
    // one.
    model.clearFormats();
    grid.clearSummaries();
    QStringList captions;
    for (int i = 0; i < design.columns.size(); ++i) {
        const ColumnDesign& column = design.columns[i];
        captions << column.caption;
        if (column.number)
            model.setNumberKind(i, *column.number);
        if (auto render = renderer(column))
            model.setCellFormatter(i, std::move(render));
    }
    model.setCaptions(captions);
    if (!design.rowRules.isEmpty()) {
        model.setRowColour([rules = design.rowRules](const QVariantList& row) {
            // Rules are tried in order and the first whose condition holds colours the row; an
            // invalid QColor means no colour.
            for (const RowColourRule& rule : rules)
                if (isZero(row.value(rule.column)) != rule.whenNonZero)
                    return rule.colour;
            return QColor();
        });
    }
    QHeaderView* header = grid.horizontalHeader();
    header->setSectionsMovable(design.movableColumns);
    // This runs over the model's columns, not the design's: a model column beyond the design is
    // hidden, and value() gives it a default design with no width or sum.
    for (int i = 0; i < model.columnCount(); ++i) {
        const ColumnDesign column = design.columns.value(i);
        grid.setColumnHidden(i, i >= design.columns.size() || column.hidden);
        // A narrow mark column still shows its caption whole ("款项结清").
        if (column.width > 0)
            grid.setColumnWidth(i, std::max(column.width, header->sectionSizeHint(i)));
        if (column.sum)
            grid.setSummary(i, ColumnSummary::formattedSum({}, [column](const Money& total) {
                                return FooterSumText(column, total);
                            }));
    }
    // An out-of-range count column, such as -1, gets no count footer.
    if (design.countColumn >= 0 && design.countColumn < model.columnCount())
        grid.setSummary(design.countColumn, ColumnSummary::count(QStringLiteral("记录为: ")));
}

QString AggregateStatement(const QString& statement, const GridDesign& design,
                           QList<int>* sumColumns) {
    // COUNT(*) is column 0, so the i-th sum lands in result column i+1, which LoadFooterFigures
    // reads.
    QString select = QStringLiteral("SELECT COUNT(*)");
    const bool reversals =
        design.reversedColumn >= 0 && design.reversedColumn < design.columns.size();
    const QString reversed = reversals ? design.columns[design.reversedColumn].field : QString();
    for (int i = 0; i < design.columns.size(); ++i) {
        if (!design.columns[i].sum)
            continue;
        const QString value = QStringLiteral("q.") + design.columns[i].field;
        if (reversals)
            select += QStringLiteral(", SUM(CASE WHEN COALESCE(q.") + reversed +
                      QStringLiteral(", 0) = 0 THEN ") + value + QStringLiteral(" ELSE 0 END)");
        else
            select += QStringLiteral(", SUM(") + value + QLatin1Char(')');
        if (sumColumns)
            sumColumns->append(i);
    }
    return select + QStringLiteral(" FROM (") + statement + QStringLiteral(") q");
}

bool LoadFooterFigures(FooterGrid& grid, PagedQueryModel& model, const GridDesign& design) {
    // Without the public data module or a statement there is nothing to aggregate; the footers
    // keep their figures.
    if (!dmPublic || model.statement().isEmpty())
        return false;
    QList<int> sums;
    const QString statement = AggregateStatement(model.statement(), design, &sums);
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, statement, model.boundValues(), 1) || query.eof())
        return false;
    // The same range test as ApplyGridDesign, so a count goes only to a column that has a count
    // footer.
    if (design.countColumn >= 0 && design.countColumn < model.columnCount())
        grid.setSummaryValue(design.countColumn, query.int64(0));
    for (int i = 0; i < sums.size(); ++i)
        grid.setSummaryValue(sums[i], query.money(i + 1).toVariant());
    return true;
}
