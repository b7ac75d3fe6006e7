#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Conditions a caller hands a picker instead of an SQL text: each names a
// column of the picker's table, a comparison and a bound value, so nothing a
// user typed ever becomes part of a statement.
enum class PickerCompare {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    StartsWith,
    Contains
};

struct PickerCondition {
    QString column; // a plain column name, optionally "alias.column"
    PickerCompare compare = PickerCompare::Equal;
    QVariant value;
};

// "column IN (SELECT valueColumn FROM table WHERE keyColumn = key)": a row
// qualifies when another table lists it (a product stocked in a warehouse).
struct PickerMembership {
    QString column;
    QString table;
    QString valueColumn;
    QString keyColumn;
    QVariant key;
};

// "column IN (?, ?, ...)": a row qualifies when its value is one of a chosen
// list. An empty list is no condition at all (nothing was chosen).
struct PickerListCondition {
    QString column;
    QVariantList values;
};

struct PickerFilter {
    QList<PickerCondition> conditions;   // all must hold
    QList<PickerMembership> memberships; // all must hold too
    QList<PickerListCondition> lists;    // all must hold too
    QStringList orderBy;                 // plain column names; "Column DESC" allowed

    PickerFilter& where(const QString& column, PickerCompare compare, const QVariant& value) {
        conditions.append({column, compare, value});
        return *this;
    }
    PickerFilter& where(const QString& column, const QVariant& value) {
        return where(column, PickerCompare::Equal, value);
    }
    PickerFilter& whereListed(const QString& column, const QString& table,
                              const QString& valueColumn, const QString& keyColumn,
                              const QVariant& key) {
        memberships.append({column, table, valueColumn, keyColumn, key});
        return *this;
    }
    PickerFilter& whereIn(const QString& column, const QVariantList& values) {
        if (!values.isEmpty())
            lists.append({column, values});
        return *this;
    }
    PickerFilter& order(const QString& column) {
        orderBy.append(column);
        return *this;
    }

    // Appends " WHERE ..." (or " AND ..." when `hasWhere`) with "?" markers to
    // `sql` and the values to `values`. False, leaving both untouched, when a
    // column or table name is not a plain identifier.
    bool appendConditions(QString& sql, QVariantList& values, bool hasWhere = false) const;
    // " ORDER BY a, b, tieBreaker"; the tie-breaker keeps page boundaries stable.
    bool appendOrder(QString& sql, const QString& tieBreaker) const;

    static bool isPlainColumn(const QString& name);
    // " AND column IN (?, ...)" with the values appended to `values`; empty
    // (nothing appended) for an empty list or a column that is not plain.
    static QString andIn(const QString& column, const QVariantList& list, QVariantList& values);
};
