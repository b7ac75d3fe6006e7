/*
 * Reserves a block of numbers from a TabAuthor counter with one upsert and returns the first
 * number of the block. A new counter starts at 2 + count. For example, an existing total of 10
 * with count 3 becomes 13, and the block begins at 11.
 */
#include "masterdata/CounterBlock.h"

#include "core/platform/PublicDBUnit.h"

std::optional<qint64> ReserveAuthorBlock(TdmPublic& dm, int counter, int count) {
    if (count <= 0)
        return std::nullopt;
    if (!dm.ExecSql(QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, ?) "
                                   "ON CONFLICT (ID) DO UPDATE SET AuthorNum = "
                                   "TabAuthor.AuthorNum + ? RETURNING AuthorNum"),
                    {counter, qint64(2) + count, count}, 1))
        return std::nullopt;
    std::optional<qint64> first;
    // The total comes back from the statement's RETURNING clause, read from dm.qryCom1; with no
    // row, the answer is empty.
    if (!dm.qryCom1.eof())
        first = dm.qryCom1.int64(0) - count + 1;
    dm.qryCom1.close();
    return first;
}
