/*
 * Turns a PickerFilter's conditions, memberships, value lists and sort order into SQL fragments
 * with "?" markers, collecting the values to bind in the same order as the markers. Every column
 * and table name is first checked against a plain-identifier pattern. When a name fails, the call
 * returns false and appends nothing.
 */
#include "core/pickers/PickerFilter.h"

#include "core/platform/SqlDialect.h"

#include <QRegularExpression>

namespace {

// Both pattern comparisons become LIKE with a backslash as the escape character; the pattern
// itself is made in boundValue.
QString operatorText(PickerCompare compare) {
    switch (compare) {
    case PickerCompare::Equal:
        return QStringLiteral(" = ?");
    case PickerCompare::NotEqual:
        return QStringLiteral(" <> ?");
    case PickerCompare::Less:
        return QStringLiteral(" < ?");
    case PickerCompare::LessOrEqual:
        return QStringLiteral(" <= ?");
    case PickerCompare::Greater:
        return QStringLiteral(" > ?");
    case PickerCompare::GreaterOrEqual:
        return QStringLiteral(" >= ?");
    case PickerCompare::StartsWith:
    case PickerCompare::Contains:
        return QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    return {};
}

// Only StartsWith and Contains turn the value into a LIKE pattern through SqlDialect; every other
// comparison binds the value exactly as given.
QVariant boundValue(const PickerCondition& condition) {
    switch (condition.compare) {
    case PickerCompare::StartsWith:
        return SqlDialect::startsWithPattern(condition.value.toString());
    case PickerCompare::Contains:
        return SqlDialect::containsPattern(condition.value.toString());
    default:
        return condition.value;
    }
}

// For example, count 3 gives "column IN (?, ?, ?)"; the caller appends the matching values.
QString inText(const QString& column, int count) {
    QString markers;
    markers.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        markers += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return column + QStringLiteral(" IN (") + markers + QLatin1Char(')');
}

} // namespace

// Accepts "Name" or "alias.Name": a letter or underscore, then letters, digits or underscores,
// with at most one dot. "p.PlaceName" passes; "a.b.c", "x y" and "Name DESC" fail.
bool PickerFilter::isPlainColumn(const QString& name) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return plain.match(name).hasMatch();
}

// Text and values are built in local copies and added only at the end, so an early false leaves
// `sql` and `values` as they were.
bool PickerFilter::appendConditions(QString& sql, QVariantList& values, bool hasWhere) const {
    QString text;
    QVariantList bound;
    for (const PickerCondition& condition : conditions) {
        if (!isPlainColumn(condition.column))
            return false;
        // The first fragment opens with WHERE unless the caller's statement has one already; each
        // later fragment is joined with AND.
        text += (hasWhere || !text.isEmpty()) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        text += condition.column + operatorText(condition.compare);
        bound.append(boundValue(condition));
    }
    for (const PickerMembership& member : memberships) {
        if (!isPlainColumn(member.column) || !isPlainColumn(member.table) ||
            !isPlainColumn(member.valueColumn) || !isPlainColumn(member.keyColumn))
            return false;
        text += (hasWhere || !text.isEmpty()) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        text += member.column + QStringLiteral(" IN (SELECT ") + member.valueColumn +
                QStringLiteral(" FROM ") + member.table + QStringLiteral(" WHERE ") +
                member.keyColumn + QStringLiteral(" = ?)");
        bound.append(member.key);
    }
    for (const PickerListCondition& list : lists) {
        if (!isPlainColumn(list.column))
            return false;
        text += (hasWhere || !text.isEmpty()) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        text += inText(list.column, int(list.values.size()));
        bound += list.values;
    }
    sql += text;
    values += bound;
    return true;
}

QString PickerFilter::andIn(const QString& column, const QVariantList& list, QVariantList& values) {
    if (list.isEmpty() || !isPlainColumn(column))
        return {};
    values += list;
    return QStringLiteral(" AND ") + inText(column, int(list.size()));
}

// A trailing ASC or DESC, in any case, is split off and written back upper-case. For example, "
// Name desc " becomes "Name DESC". The rest must be a plain column, or nothing is appended.
bool PickerFilter::appendOrder(QString& sql, const QString& tieBreaker) const {
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList parts;
    for (const QString& entry : orderBy) {
        const QString trimmed = entry.trimmed();
        const QRegularExpressionMatch match = direction.match(trimmed);
        const QString column = match.hasMatch() ? trimmed.left(match.capturedStart()) : trimmed;
        if (!isPlainColumn(column))
            return false;
        parts.append(match.hasMatch() ? column + QLatin1Char(' ') + match.captured(1).toUpper()
                                      : column);
    }
    // The tie-breaker is compared with each whole part, so it is skipped only when an entry equals
    // it exactly.
    if (!tieBreaker.isEmpty() && !parts.contains(tieBreaker))
        parts.append(tieBreaker);
    if (!parts.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    return true;
}
