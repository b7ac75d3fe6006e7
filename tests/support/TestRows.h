#pragma once

#include "core/platform/DataQuery.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QtTest>

#include <initializer_list>

// Reads and resets every folder's fixtures share: single values and columns of
// a query, emptied tables, fresh number counters, stock figures and the
// screenshots the window tests leave under the test folder.
namespace TestRows {

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

inline QVariant scalar(TdmPublic& dm, const QString& statement, const QVariantList& values = {}) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1) || query.eof())
        return {};
    return query.value(0);
}

inline qint64 count(TdmPublic& dm, const QString& statement, const QVariantList& values = {}) {
    return scalar(dm, statement, values).toLongLong();
}

inline Money moneyOf(TdmPublic& dm, const QString& statement, const QVariantList& values = {}) {
    return Money::fromVariant(scalar(dm, statement, values)).value_or(Money());
}

// The first column of every row, "<failed>" alone when the query fails.
inline QStringList column(TdmPublic& dm, const QString& statement,
                          const QVariantList& values = {}) {
    QStringList texts;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return {QStringLiteral("<failed>")};
    for (; !query.eof(); query.next())
        texts << query.text(0);
    return texts;
}

// Runs a fixture statement; a refusal fails the test function with the database's words.
inline void execOrFail(TdmPublic& dm, const QString& statement, const QVariantList& values = {}) {
    QVERIFY2(dm.ExecSql(statement, values),
             qPrintable(statement + QStringLiteral(": ") + dm.qryCom1.lastErrorText()));
}

// Empties the tables; answers whether every delete ran.
inline bool clearTables(TdmPublic& dm, std::initializer_list<const char*> tables) {
    bool ok = true;
    for (const char* table : tables)
        ok = dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)) && ok;
    return ok;
}

// Puts number counter `id` back to `value`, so the next document draws value + 1.
// Every row of `tables` as text, hashed: equal before and after a step when
// the step wrote none of them. Empty when a table cannot be read.
inline QByteArray tablesDigest(TdmPublic& dm, std::initializer_list<const char*> tables) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* table : tables) {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query, QStringLiteral("SELECT * FROM ") + QString::fromLatin1(table), {}, 1))
            return {};
        QStringList rows;
        for (; !query.eof(); query.next()) {
            QStringList row;
            for (int i = 0; i < query.fieldCount(); ++i)
                row << query.text(i);
            rows << row.join(QChar(0x1f));
        }
        rows.sort();
        hash.addData(QByteArray(table));
        hash.addData(rows.join(QChar(0x1e)).toUtf8());
    }
    return hash.result();
}

inline bool resetCounter(TdmPublic& dm, int id, int value = 2) {
    return dm.ExecSql(QStringLiteral("DELETE FROM TabAuthor WHERE ID = ?"), {id}) &&
           dm.ExecSql(QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, ?)"),
                      {id, value});
}

// The free quantity of a batch row: received less what is booked out of it.
inline double freeOf(TdmPublic& dm, const QString& batch) {
    return moneyOf(dm, QStringLiteral("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"),
                   {batch.toLongLong()})
        .toDouble();
}

inline double stockOf(TdmPublic& dm, const QString& place, const QString& product) {
    return moneyOf(dm,
                   QStringLiteral("SELECT SNumber FROM tabStorage WHERE PlaceID = ? AND "
                                  "ProductID = ?"),
                   {place.toLongLong(), product.toLongLong()})
        .toDouble();
}

inline void screenshot(QWidget& widget, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace TestRows
