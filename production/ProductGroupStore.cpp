/*
 * Reads and writes product groups and the product rows linked to each group. The readers run one
 * query each and return nullopt when it fails, or else the rows in key order, which may be empty.
 * save draws all the serials it needs before it opens its transaction. It then writes the group,
 * looks up its ID by serial and replaces its link rows. Each write returns false at the first
 * failing step and commits only after every step has succeeded.
 */
#include "production/ProductGroupStore.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/PublicDBUnit.h"

namespace {

// Shared by allProducts and productsOf: the statement's first two columns must be the product ID
// and name, in that order.
std::optional<QList<GroupProduct>> readProducts(TdmPublic& dm, const QString& statement,
                                                const QVariantList& values) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return std::nullopt;
    QList<GroupProduct> products;
    for (; !query.eof(); query.next())
        products.append({query.text(0), query.text(1)});
    return products;
}

} // namespace

std::optional<QList<ProductGroupRow>> ProductGroupStore::groups() const {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT ProductGroupID, ProductGroup, Remark, WholeNo "
                                             "FROM TabProductGroup ORDER BY ProductGroupID"),
                              {}, 1))
        return std::nullopt;
    QList<ProductGroupRow> rows;
    for (; !query.eof(); query.next())
        rows.append({query.text(0), query.text(1), query.text(2), query.text(3)});
    return rows;
}

std::optional<QList<GroupProduct>> ProductGroupStore::allProducts() const {
    return readProducts(m_dm, QStringLiteral("SELECT ID, ProductName FROM tabProduct ORDER BY ID"),
                        {});
}

std::optional<QList<GroupProduct>> ProductGroupStore::productsOf(const QString& wholeNo) const {
    return readProducts(
        m_dm,
        QStringLiteral("SELECT p.ID, p.ProductName FROM TabWorkGroupWork w JOIN TabProductGroup g "
                       "ON g.ProductGroupID = w.ProductGroupId JOIN tabProduct p ON p.ID = "
                       "w.ProductId WHERE g.WholeNo = ? ORDER BY w.Id"),
        {wholeNo.toLongLong()});
}

bool ProductGroupStore::save(const QString& wholeNo, const QString& name, const QString& remark,
                             const QList<GroupProduct>& products) {
    const bool isNew = wholeNo.isEmpty();
    // The group's serial (when new) and one per product row, drawn at once.
    const int needed = int(products.size()) + (isNew ? 1 : 0);
    // No reservation is made when nothing needs a serial, such as an existing group saved with no
    // products; otherwise a negative result means the draw failed and nothing is written. Example:
    // a new group with three products needs 4; if the draw returns 100, the group gets 100 and the
    // link rows get 101, 102 and 103.
    qint64 next = needed > 0 ? ReserveAuthorNums(m_dm, WholeNoCounter, needed) : 0;
    if (next < 0)
        return false;
    const qint64 groupSerial = isNew ? next++ : wholeNo.toLongLong();
    TransactionGuard guard(m_dm.acnDB);
    if (!guard.begun())
        return false;
    if (isNew) {
        if (!m_dm.ExecSql(QStringLiteral("INSERT INTO TabProductGroup (ProductGroup, Remark, "
                                         "WholeNo) VALUES (?, ?, ?)"),
                          {name, remark, groupSerial}))
            return false;
    } else if (!m_dm.ExecSql(QStringLiteral("UPDATE TabProductGroup SET ProductGroup = ?, "
                                            "Remark = ? WHERE WholeNo = ?"),
                             {name, remark, groupSerial})) {
        return false;
    }
    // The group's ID is fetched by serial because the insert does not return it; no row here
    // counts as a failed write.
    if (!m_dm.ExecSql(
            QStringLiteral("SELECT ProductGroupID FROM TabProductGroup WHERE WholeNo = ?"),
            {groupSerial}, 1) ||
        m_dm.qryCom1.eof())
        return false;
    const qint64 groupId = m_dm.qryCom1.int64(0);
    m_dm.qryCom1.close();
    // All old links go first, so the group ends with exactly the given products, inserted in list
    // order.
    if (!m_dm.ExecSql(QStringLiteral("DELETE FROM TabWorkGroupWork WHERE ProductGroupId = ?"),
                      {groupId}))
        return false;
    for (const GroupProduct& product : products) {
        if (!m_dm.ExecSql(QStringLiteral("INSERT INTO TabWorkGroupWork (ProductGroupId, "
                                         "ProductId, WholeNo) VALUES (?, ?, ?)"),
                          {groupId, product.id.toLongLong(), next++}))
            return false;
    }
    return guard.commit();
}

bool ProductGroupStore::remove(const QString& groupId) {
    TransactionGuard guard(m_dm.acnDB);
    // Keyed on ProductGroupID, not on the serial that save uses. The && chain stops at the first
    // failure, so the commit runs only after both deletes succeed, and the links are deleted
    // before the group they reference.
    return guard.begun() &&
           m_dm.ExecSql(QStringLiteral("DELETE FROM TabWorkGroupWork WHERE ProductGroupId = ?"),
                        {groupId.toLongLong()}) &&
           m_dm.ExecSql(QStringLiteral("DELETE FROM TabProductGroup WHERE ProductGroupID = ?"),
                        {groupId.toLongLong()}) &&
           guard.commit();
}
