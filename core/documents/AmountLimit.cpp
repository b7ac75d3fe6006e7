/*
 * Checks that amounts the database totals itself still fit the stored limit, and words the refusal
 * when one does not. One UNION ALL statement picks out every kept total whose stored value lies at
 * or beyond ±alwaysFits(). Each total it returns is then summed again, row by row, in Money from
 * the statement that adds it up. The first sum that overflows Money or fails Money::fitsStored
 * stops the check with a refusal built from caption(), which maps a table and column to the
 * caption a clerk knows.
 */
#include "core/documents/AmountLimit.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/ProductValueTotals.h"
#include "core/schema/RemainMonths.h"

#include <QHash>

namespace AmountLimit {

namespace {

// The fields a clerk knows, by "table.column" and, for the rest, by column.
const QHash<QString, QString>& captions() {
    // Built once, on the first call. Every key is lower case, so caption() lowercases what it
    // looks up.
    static const QHash<QString, QString> names{
        {QStringLiteral("tabsales.recnum"), QStringLiteral("总金额")},
        {QStringLiteral("tabcomein.paynum"), QStringLiteral("总金额")},
        {QStringLiteral("tabsaleback.recnum"), QStringLiteral("收款金额")},
        {QStringLiteral("tabcomeinback.recnum"), QStringLiteral("收款金额")},
        {QStringLiteral("tabcomeout.recnum"), QStringLiteral("代收金额")},
        {QStringLiteral("tabreceive.totreceiveit"), QStringLiteral("收款总额")},
        {QStringLiteral("tabreceivesub.receiveit"), QStringLiteral("本次收款")},
        {QStringLiteral("tabpay.totpayit"), QStringLiteral("付款金额")},
        {QStringLiteral("tabpaysub.payit"), QStringLiteral("本次付款")},
        {QStringLiteral("tabinvoice.totreceiveit"), QStringLiteral("开票总额")},
        {QStringLiteral("tabcomeinvoice.totreceiveit"), QStringLiteral("开票总额")},
        {QStringLiteral("tabclient.accountrec"), QStringLiteral("结余款")},
        {QStringLiteral("tabreceive.accountrec"), QStringLiteral("结余款")},
        {QStringLiteral("tabremainmonth.snumber"), QStringLiteral("结余款")},
        {QStringLiteral("tabremain.snumber"), QStringLiteral("金额")},
        {QStringLiteral("tabmoney.snumber"), QStringLiteral("金额")},
        {QStringLiteral("tabstoreduct.snumber"), QStringLiteral("数量")},
        {QStringLiteral("tabductvalue.costmoney"), QStringLiteral("库存成本金额")},
        {QStringLiteral("tabcheck.tolmoney"), QStringLiteral("盈亏金额")},
        {QStringLiteral("tabsubcheck.winmoney"), QStringLiteral("盈亏金额")},
        {QStringLiteral("totmoney"), QStringLiteral("金额")},
        {QStringLiteral("tolmoney"), QStringLiteral("金额")},
        {QStringLiteral("money"), QStringLiteral("金额")},
        {QStringLiteral("mmoney"), QStringLiteral("金额")},
        {QStringLiteral("recnum"), QStringLiteral("总金额")},
        {QStringLiteral("paynum"), QStringLiteral("总金额")},
        {QStringLiteral("costmoney"), QStringLiteral("成本金额")},
        {QStringLiteral("costprice"), QStringLiteral("成本价")},
        {QStringLiteral("uprice"), QStringLiteral("单价")},
        {QStringLiteral("price"), QStringLiteral("单价")},
    };
    return names;
}

// Tries "table.column" first, then the bare column, both lowercased. For example, ("tabSales",
// "RecNum") hits "tabsales.recnum", and ("tabFoo", "Money") falls through to "money".
QString caption(const QString& table, const QString& column) {
    const QHash<QString, QString>& names = captions();
    const QString key = column.toLower();
    if (const auto found = names.find(table.toLower() + QLatin1Char('.') + key);
        found != names.end())
        return *found;
    if (const auto found = names.find(key); found != names.end())
        return *found;
    // A column in neither table is named as given, case kept; only an empty column gets the
    // generic amount caption.
    return column.isEmpty() ? QStringLiteral("金额") : column;
}

// A sum the database keeps itself, and the values it adds up.
struct KeptSum {
    QString table;
    QString column;
    QString keys;   // bound, in order, to the markers of `values`
    QString values; // one value a row
};

// The three totals the check re-reads: a client's balance, a product's cost value and a client's
// monthly remainder. The last one's summing statement depends on the backend.
QList<KeptSum> keptSums(Backend backend) {
    return {{QStringLiteral("tabClient"), QStringLiteral("AccountRec"), QStringLiteral("ID"),
             QStringLiteral("SELECT SNumber FROM tabRemain WHERE ClientID = ?")},
            {QStringLiteral("tabDuctValue"), QStringLiteral("CostMoney"),
             QStringLiteral("ProductID"), ProductValueTotals::summedValues()},
            {QStringLiteral("tabRemainMonth"), QStringLiteral("SNumber"),
             QStringLiteral("ClientID, Month"), RemainMonths::summedValues(backend)}};
}

// Below this no sum of amounts of four places passes fifteen digits.
Money alwaysFits() {
    return Money::fromInt(100'000'000'000);
}

} // namespace

// The caption of the field, followed by the limit text that Money::storedLimit() gives.
QString refusal(const QString& table, const QString& column) {
    return caption(table, column) + QStringLiteral("超出范围（%1）").arg(Money::storedLimit());
}

bool keptSumsFit(TdmPublic& dm, QString* why) {
    // Cleared first, so a false return with an empty `why` always means a statement failed rather
    // than a sum.
    why->clear();
    // One statement lists the sums large enough to need a closer look: a
    // save pays one round trip for the check.
    const QList<KeptSum> kept = keptSums(dm.acnDB.backend());
    QStringList parts;
    QVariantList bounds;
    for (int i = 0; i < kept.size(); ++i) {
        QString keys = kept[i].keys;
        // Pads a single key with a constant, so every UNION ALL branch yields three columns. For
        // example, branch 0 reads "SELECT 0, ID, 0 FROM tabClient WHERE AccountRec >= ? OR
        // AccountRec <= ?".
        if (!keys.contains(QLatin1Char(',')))
            keys += QStringLiteral(", 0");
        parts << QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 >= ? OR %4 <= ?")
                     .arg(QString::number(i), keys, kept[i].table, kept[i].column);
        // One pair of bounds per branch, in branch order, matching the two markers each branch
        // adds.
        bounds << alwaysFits().toVariant() << (-alwaysFits()).toVariant();
    }
    DataQuery large(dm.acnDB);
    // A failing union returns false with `why` still empty.
    if (!large.run(parts.join(QStringLiteral(" UNION ALL ")), bounds, 1))
        return false;
    DataQuery rows(dm.acnDB);
    for (; !large.eof(); large.next()) {
        // Column 0 is the branch index i, which selects the KeptSum whose values query re-reads
        // this total.
        const KeptSum& sum = kept.value(large.integer(0));
        QVariantList key{large.value(1)};
        // Only a two-key total binds the second key column; for a one-key total that column holds
        // the padding constant.
        if (sum.keys.contains(QLatin1Char(',')))
            key << large.value(2);
        // One query object is run again for each total, bound to that row's key.
        if (!rows.run(sum.values, key, 1))
            return false;
        Money total;
        bool fits = true;
        // A sum that overflows Money is refused just like one that passes fitsStored's limit.
        try {
            for (; !rows.eof(); rows.next())
                total += rows.money(0);
        } catch (const MoneyOverflow&) {
            fits = false;
        }
        if (!fits || !total.fitsStored()) {
            *why = refusal(sum.table, sum.column);
            return false;
        }
    }
    // Reached when no total came near the bounds or each one re-read fits.
    return true;
}

} // namespace AmountLimit
