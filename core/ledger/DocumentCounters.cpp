#include "core/ledger/DocumentCounters.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

namespace {

// Runs a statement of the form "... RETURNING AuthorNum" and takes the value
// it hands back (empty when it touched no row). The query is closed at once,
// so that no statement stays open on the counter row.
bool runReturning(TdmPublic& dm, const QString& statement, int counter, QString& value) {
    value.clear();
    if (!dm.ExecSql(statement, {counter}, 1))
        return false;
    if (!dm.qryCom1.eof())
        value = QString::number(dm.qryCom1.int64(0));
    dm.qryCom1.close();
    return true;
}

} // namespace

QString GetAuthorNum(TdmPublic& dm, int counter) {
    QString value;
    const bool advanced = runReturning(
        dm,
        QStringLiteral(
            "UPDATE TabAuthor SET AuthorNum = AuthorNum + 1 WHERE ID = ? RETURNING AuthorNum"),
        counter, value);
    // No such row yet. Another user may be creating it this very moment: the
    // insert then meets the row and advances it instead.
    if (advanced && value.isEmpty())
        runReturning(
            dm,
            QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, 3) ON CONFLICT (ID) "
                           "DO UPDATE SET AuthorNum = TabAuthor.AuthorNum + 1 RETURNING AuthorNum"),
            counter, value);
    if (value.isEmpty())
        LedgerSupport::failed(dm.acnDB);
    return value;
}

QString GetWholeNo(TdmPublic& dm) {
    return GetAuthorNum(dm, WholeNoCounter);
}

qint64 ReadCounter(TdmPublic& dm, int counter) {
    if (!dm.ExecSql(QStringLiteral("SELECT AuthorNum FROM TabAuthor WHERE ID = ?"), {counter}, 1))
        return -1;
    const qint64 value = dm.qryCom1.eof() ? 0 : dm.qryCom1.int64(0);
    dm.qryCom1.close();
    return value;
}

bool AdvanceCounter(TdmPublic& dm, int counter) {
    if (!dm.ExecSql(
            QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, 1) "
                           "ON CONFLICT (ID) DO UPDATE SET AuthorNum = TabAuthor.AuthorNum + 1"),
            {counter}))
        return LedgerSupport::failed(dm.acnDB);
    return true;
}

QString RunningNumberText(qint64 number) {
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString ComposeBillNo(const QString& prefix, const QDate& date, qint64 number, BillNoStyle style) {
    const QString dateText =
        date.toString(style.shortYear ? QStringLiteral("yyMMdd") : QStringLiteral("yyyyMMdd"));
    const QString joint = style.dashes ? QStringLiteral("-") : QString();
    QString head = prefix;
    // A prefix written with its dash ("XS-") is not given a second one.
    if (style.dashes && head.endsWith(joint))
        head.chop(1);
    return head + joint + dateText + joint + RunningNumberText(number);
}

QString ProposeBillNo(TdmPublic& dm, int counter, const QString& prefix, const QDate& date,
                      BillNoStyle style) {
    const qint64 current = ReadCounter(dm, counter);
    if (current < 0)
        return {};
    return ComposeBillNo(prefix, date, current + 1, style);
}
