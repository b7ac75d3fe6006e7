#pragma once

#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

struct ProductGroupRow {
    QString id;
    QString name;
    QString remark;
    QString wholeNo;
};

// A product as the group dialog's two lists show it.
struct GroupProduct {
    QString id;
    QString name;
    bool operator==(const GroupProduct& other) const { return id == other.id; }
};

// Product groups (TabProductGroup) and their products (TabWorkGroupWork),
// without widgets. A save or delete is one transaction; the serials it
// needs are drawn before it.
class ProductGroupStore {
public:
    explicit ProductGroupStore(TdmPublic& dm) : m_dm(dm) {}

    std::optional<QList<ProductGroupRow>> groups() const;
    std::optional<QList<GroupProduct>> allProducts() const;
    // The products of the group with that serial.
    std::optional<QList<GroupProduct>> productsOf(const QString& wholeNo) const;

    // A new group (empty wholeNo) or the group of that serial gets the name,
    // remark and exactly these products. False when nothing was written.
    bool save(const QString& wholeNo, const QString& name, const QString& remark,
              const QList<GroupProduct>& products);
    bool remove(const QString& groupId);

private:
    TdmPublic& m_dm;
};
