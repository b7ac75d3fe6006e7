/*
 * Keeps a position in one table's key column and finds the nearest key past it with a MIN or MAX
 * query.
 */
#include "core/documents/SerialPager.h"

#include "core/platform/PublicDBUnit.h"

SerialPager::SerialPager(TdmPublic& dm, PagingSource source)
    : m_dm(dm), m_source(std::move(source)) {}

// For example, with keys 5, 7 and 9, a first back step gives MAX = 9 and a second gives MAX below
// 9 = 7. A forward step from there gives MIN above 7 = 9.
std::optional<qint64> SerialPager::step(int direction) {
    const bool back = direction < 0;
    // Not started: the position is above every key, so only "back" finds one.
    if (!m_started && !back)
        return std::nullopt;
    // Table and column names are spliced into the text, while the position is passed as a bound
    // value.
    QString statement = QStringLiteral("SELECT %1(%2) FROM %3 WHERE %2 IS NOT NULL")
                            .arg(back ? QStringLiteral("MAX") : QStringLiteral("MIN"),
                                 m_source.keyColumn, m_source.table);
    QVariantList values;
    if (m_started) {
        statement += back ? QStringLiteral(" AND %1 < ?").arg(m_source.keyColumn)
                          : QStringLiteral(" AND %1 > ?").arg(m_source.keyColumn);
        values << m_position;
    }
    if (m_source.skipReversed)
        statement += QStringLiteral(" AND COALESCE(StrikeFlag, 0) = 0");
    DataQuery query(m_dm.acnDB);
    // MAX over no rows still returns one NULL row, hence the isNull test. Every failure leaves the
    // position and the started flag unchanged.
    if (!TdmPublic::ExecQuery(query, statement, values, 1) || query.eof() || query.isNull(0))
        return std::nullopt;
    m_position = query.int64(0);
    m_started = true;
    return m_position;
}

void SerialPager::placeAt(qint64 key) {
    m_position = key;
    m_started = true;
}
