/*
 * Turns what the user set on a query page into a parameterised WHERE clause. BuildQryFilter walks
 * the page's conditions alongside the inputs. For each ticked condition it asks termOf for a
 * comparison text and its one value. Conditions on document lines are gathered into sub-selects,
 * one per line source, which stand where the first ticked line condition stood. Typed text only
 * ever travels as a bound value. QryComparisonNumber parses comparison numbers, and
 * FirstRefusedCondition applies the same parsing to the page's numeric conditions.
 */
#include "masterdata/DBQryFilter.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Money.h"
#include "core/platform/SqlDialect.h"

namespace {

// Every pattern term declares backslash as the escape character, so the text
// SqlDialect::wholePattern returns is read with that escape.
const QString LikeMarker = QStringLiteral(" LIKE ? ESCAPE '\\'");

// A wrap holds %1 where the comparison goes. For example, "tabComeIn.ManID IN (SELECT ManID FROM
// tabMan WHERE %1)" around "OrgID = ?" yields the whole sub-select. The single "?" and its value
// are unchanged.
QString wrapped(const QryCondition& condition, const QString& comparison) {
    return condition.wrap.isEmpty() ? comparison : condition.wrap.arg(comparison);
}

// An out-of-range radio position falls back to the first date column. A page without date columns
// gives an empty column name.
QString dateColumnOf(const QryPage& page, int chosen) {
    if (page.dateColumns.isEmpty())
        return {};
    return page.dateColumns.value(chosen, page.dateColumns.first()).column;
}

bool dateStoredAsText(const QryPage& page, int chosen) {
    return !page.dateColumns.isEmpty() &&
           page.dateColumns.value(chosen, page.dateColumns.first()).storedAsText;
}

// One ticked condition against `column`: its text and its value.
struct Term {
    QString text;
    QVariant value;
};

// Builds the text and value of one condition on the given column. Each case produces exactly one
// "?" and one value, which BuildQryFilter relies on when it places values.
Term termOf(const QryPage& page, const QryCondition& condition, const QryInput& input,
            const QString& column, int dateColumn) {
    switch (condition.match) {
    case QryMatch::TextPattern:
    case QryMatch::NamePattern: {
        // The same typed text serves both pattern kinds; only the page's wrap tells a name pattern
        // apart.
        const QString typed = condition.trim ? input.text.trimmed() : input.text;
        return {column + LikeMarker, SqlDialect::wholePattern(typed)};
    }
    case QryMatch::TextEquality:
        return {column + QStringLiteral(" = ?"),
                condition.trim ? input.text.trimmed() : input.text};
    case QryMatch::RecordId: {
        // No chosen entry compares with -1, which no record carries.
        QVariant id = input.value;
        // An ID is bound as a string when the pick keeps text IDs and as a 64-bit integer
        // otherwise, so the bound type matches what the column compares with.
        if (!id.isValid() || id.toString().isEmpty())
            id = condition.textId ? QVariant(QStringLiteral("-1")) : QVariant(-1);
        else if (!condition.textId)
            id = id.toLongLong();
        else
            id = id.toString();
        return {column + QStringLiteral(" = ?"), id};
    }
    case QryMatch::CodePosition:
        // A list with nothing chosen gives -1 as its position.
        return {column + QStringLiteral(" = ?"), input.value.isValid() ? input.value.toInt() : -1};
    case QryMatch::Comparison: {
        const QStringList ops = QryPages::operatorItems(page.operators);
        // An operator index outside the list falls back to the list's first entry.
        const QString op = ops.value(input.op, ops.value(0));
        // Text that does not parse is bound as a default-constructed Money.
        const Money number = QryComparisonNumber(input.text).value_or(Money());
        return {column + QLatin1Char(' ') + op + QStringLiteral(" ?"), QVariant::fromValue(number)};
    }
    case QryMatch::DateAfter:
    case QryMatch::DateBefore: {
        const QString op = condition.match == QryMatch::DateAfter ? QStringLiteral(" >= ?")
                                                                  : QStringLiteral(" <= ?");
        // A column stored as text is compared with the day written as yyyy-MM-dd. Because that
        // format sorts like the day itself, >= and <= keep their meaning.
        const QVariant day = dateStoredAsText(page, dateColumn)
                                 ? QVariant(input.date.toString(QStringLiteral("yyyy-MM-dd")))
                                 : QVariant(input.date);
        return {column + op, day};
    }
    }
    return {};
}

} // namespace

// Text that fails IsNumberText is refused before any parsing. An exact parse that comes out
// negative is refused. Text the exact parse cannot read goes through a double, and an exception
// from that conversion becomes a refusal.
std::optional<Money> QryComparisonNumber(const QString& text) {
    if (!IsNumberText(text, true))
        return std::nullopt;
    if (std::optional<Money> exact = Money::parse(text.trimmed()))
        return exact->isNegative() ? std::nullopt : exact;
    try {
        return Money::fromDouble(text.trimmed().toDouble());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QryFilter BuildQryFilter(const QryPage& page, const QList<QryInput>& inputs, int dateColumn) {
    QStringList terms;
    QVariantList values;
    // Line conditions gather into one sub-select per line source, placed
    // where the first of them stands.
    qsizetype linePosition = -1;
    // One list of terms and one list of values for each line source, indexed like
    // page.lineSources.
    QList<QStringList> lineTerms(page.lineSources.size());
    QList<QVariantList> lineValues(page.lineSources.size());

    // Conditions without an input, and inputs beyond the conditions, are ignored.
    for (qsizetype i = 0; i < page.conditions.size() && i < inputs.size(); ++i) {
        const QryCondition& condition = page.conditions.at(i);
        const QryInput& input = inputs.at(i);
        if (!input.ticked)
            continue;
        if (condition.onLine) {
            if (linePosition < 0) {
                // The placeholder term and value are added only once. Later line conditions all go
                // into the same sub-select, wherever they stand.
                linePosition = terms.size();
                terms.append(QString());
                values.append(QVariant()); // placeholder, replaced below
            }
            for (qsizetype s = 0; s < page.lineSources.size(); ++s) {
                // The first line source searches the condition's own column and every further
                // source searches lineColumn2. For example, on page 1 a price compares
                // tabSaleSub.UPrice in one sub-select and TabStoreDuct.UPrice in the other.
                const QString column = s == 0 ? condition.column : condition.lineColumn2;
                const Term term = termOf(page, condition, input, column, dateColumn);
                lineTerms[s].append(wrapped(condition, term.text));
                lineValues[s].append(term.value);
            }
            continue;
        }
        const bool dated =
            condition.match == QryMatch::DateAfter || condition.match == QryMatch::DateBefore;
        const QString column = dated ? dateColumnOf(page, dateColumn) : condition.column;
        const Term term = termOf(page, condition, input, column, dateColumn);
        terms.append(wrapped(condition, term.text));
        values.append(term.value);
    }

    if (linePosition >= 0) {
        QStringList selects;
        QVariantList selectValues;
        for (qsizetype s = 0; s < page.lineSources.size(); ++s) {
            const QryLineSource& source = page.lineSources.at(s);
            QStringList where = lineTerms.at(s);
            // The source's restriction goes first and carries no "?", so it adds no value.
            if (!source.restriction.isEmpty())
                where.prepend(source.restriction);
            selects.append(source.documentKey + QStringLiteral(" IN (SELECT ") + source.table +
                           QLatin1Char('.') + source.key + QStringLiteral(" FROM ") + source.table +
                           QStringLiteral(" INNER JOIN tabProduct ON ") + source.table +
                           QLatin1Char('.') + source.product +
                           QStringLiteral(" = tabProduct.ID WHERE ") +
                           where.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
            selectValues += lineValues.at(s);
        }
        // With two sources, for example on page 1, the result is "(SaleID IN (...) OR SaleID IN
        // (...))". The values are the first source's followed by the second's, matching the order
        // of the markers.
        terms[linePosition] =
            selects.size() == 1 ? selects.first()
                                : QString(QLatin1Char('(') + selects.join(QStringLiteral(" OR ")) +
                                          QLatin1Char(')'));
        // Every header term carries one value, so the placeholder's position
        // among the values is the sub-select's position among the terms.
        values.removeAt(linePosition);
        // Inserting the values one by one keeps them in marker order after any header values that
        // come before the sub-select.
        for (qsizetype v = 0; v < selectValues.size(); ++v)
            values.insert(linePosition + v, selectValues.at(v));
    }

    QryFilter filter;
    // Nothing ticked leaves both the condition and the values empty, which isEmpty reports.
    if (terms.isEmpty())
        return filter;
    filter.condition = QStringLiteral("WHERE ") + terms.join(QStringLiteral(" AND "));
    filter.values = values;
    return filter;
}

int FirstRefusedCondition(const QryPage& page, const QList<QryInput>& inputs) {
    for (int index : page.validationOrder) {
        // Positions past the inputs and unticked rows are skipped, so only ticked numeric rows can
        // refuse.
        if (index >= inputs.size() || !inputs.at(index).ticked)
            continue;
        if (!QryComparisonNumber(inputs.at(index).text))
            return index;
    }
    return -1;
}
