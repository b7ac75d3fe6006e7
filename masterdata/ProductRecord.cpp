/*
 * Reads and writes one tabProduct row for the product dialog, and fetches its stored picture.
 * LoadProduct maps the 25 selected columns by position into a ProductRecord. SaveProduct writes
 * the same fields back in one transaction, together with the picture bytes and the tabUnitSub
 * rows. ProductPicture::Load reads PImage only when a picture is shown, writes a copy to a temp
 * file under the app folder and decodes the bytes.
 */
#include "masterdata/ProductRecord.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/ProductStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ProductStore {

// The id is bound as a number, so a non-numeric id becomes 0. A failed query or no matching row
// gives nullopt.
std::optional<ProductRecord> LoadProduct(TdmPublic& dm, const QString& id) {
    DataQuery q(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            q,
            QStringLiteral(
                "SELECT ID, ProductNO, ProductName, BarCode, TypeID, CUnit, specs, Factered, "
                "DuctClass, SellPrice, CostPrice, MaxInPrice, MinOutPrice, UpLimit, LowLimit, "
                "SafeNum, PriDay, SafDay, SimBatNum, Unit1, Rate1, Unit2, Rate2, Remark, PImageExt "
                "FROM tabProduct WHERE ID = ?"),
            {id.toLongLong()}, 1) ||
        q.eof())
        return std::nullopt;
    ProductRecord r;
    // The indexes follow the SELECT list. Prices and simBatNum are read as money, limits and rates
    // as numbers, and days and kind as integers; a column added to the SELECT shifts every later
    // index.
    r.id = q.text(0);
    r.number = q.text(1);
    r.name = q.text(2);
    r.barCode = q.text(3);
    r.typeId = q.text(4);
    r.unit = q.text(5);
    r.specs = q.text(6);
    r.attribute = q.text(7);
    r.kind = q.integer(8);
    r.sellPrice = q.money(9);
    r.costPrice = q.money(10);
    r.maxInPrice = q.money(11);
    r.minOutPrice = q.money(12);
    r.upLimit = q.number(13);
    r.lowLimit = q.number(14);
    r.safeNum = q.number(15);
    r.priDay = q.integer(16);
    r.safDay = q.integer(17);
    r.simBatNum = q.money(18);
    r.unit1 = q.text(19);
    r.rate1 = q.number(20);
    r.unit2 = q.text(21);
    r.rate2 = q.number(22);
    r.remark = q.text(23);
    r.pictureExt = q.text(24);
    return r;
}

// Returns an empty string when the query fails or the product is not found.
QString TypeOfProduct(TdmPublic& dm, const QString& id) {
    DataQuery q(dm.acnDB);
    if (!TdmPublic::ExecQuery(q, QStringLiteral("SELECT TypeID FROM tabProduct WHERE ID = ?"),
                              {id.toLongLong()}, 1) ||
        q.eof())
        return QString();
    return q.text(0);
}

bool SaveProduct(TdmPublic& dm, ProductRecord& r, bool isNew,
                 const std::optional<ProductPictureFile>& picture, const QString& caption) {
    if (isNew) {
        // Counters are drawn before the save's transaction, never inside it.
        const QString id = GetAuthorNum(dm, ProductIdCounter);
        if (id.isEmpty())
            return false;
        r.id = id;
    }
    // The stored name replaces pictureExt before the values are built, so the row's PImageExt
    // matches the bytes written below. Without a picture, the existing pictureExt is written back
    // unchanged.
    if (picture)
        r.pictureExt = picture->storedName;
    // The order matches both the INSERT column list and the UPDATE SET list. ID comes last, where
    // it serves as the INSERT's ID and as the UPDATE's WHERE value.
    const QVariantList values{r.number,
                              r.name,
                              r.barCode,
                              r.typeId,
                              r.unit,
                              r.specs,
                              QVariant::fromValue(r.sellPrice),
                              r.upLimit,
                              r.lowLimit,
                              r.remark,
                              r.pictureExt,
                              r.attribute,
                              r.kind,
                              QVariant::fromValue(r.costPrice),
                              QVariant::fromValue(r.maxInPrice),
                              QVariant::fromValue(r.minOutPrice),
                              r.safeNum,
                              r.priDay,
                              r.safDay,
                              QVariant::fromValue(r.simBatNum),
                              r.unit1,
                              r.rate1,
                              r.unit2,
                              r.rate2,
                              r.id.toLongLong()};
    TransactionGuard guard(dm.acnDB);
    // Each later step runs only while ok holds, so the first failure skips the rest and commit is
    // never reached.
    bool ok = guard.begun();
    if (ok && isNew)
        ok = dm.ExecSql2(
            QStringLiteral(
                "INSERT INTO tabProduct (ProductNO, ProductName, BarCode, TypeID, CUnit, "
                "specs, SellPrice, UpLimit, LowLimit, Remark, PImageExt, Factered, "
                "DuctClass, CostPrice, MaxInPrice, MinOutPrice, SafeNum, PriDay, SafDay, "
                "SimBatNum, Unit1, Rate1, Unit2, Rate2, ID) VALUES (?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
    else if (ok)
        ok = dm.ExecSql2(
            QStringLiteral("UPDATE tabProduct SET ProductNO = ?, ProductName = ?, BarCode = ?, "
                           "TypeID = ?, CUnit = ?, specs = ?, SellPrice = ?, UpLimit = ?, "
                           "LowLimit = ?, Remark = ?, PImageExt = ?, Factered = ?, DuctClass = ?, "
                           "CostPrice = ?, MaxInPrice = ?, MinOutPrice = ?, SafeNum = ?, "
                           "PriDay = ?, SafDay = ?, SimBatNum = ?, Unit1 = ?, Rate1 = ?, "
                           "Unit2 = ?, Rate2 = ? WHERE ID = ?"),
            values);
    // PImage is written only when a new picture is given, so an edit without a picture keeps the
    // stored bytes.
    if (ok && picture)
        ok = dm.ExecSql2(QStringLiteral("UPDATE tabProduct SET PImage = ? WHERE ID = ?"),
                         {picture->bytes, r.id.toLongLong()});
    // The extra units are replaced as a whole: the old rows are deleted, then up to two are
    // inserted. For example, unit1 "箱" with rate 12 and an empty unit2 gives one row; a unit with
    // rate 0 is skipped.
    if (ok)
        ok = dm.ExecSql2(QStringLiteral("DELETE FROM tabUnitSub WHERE masterID = ?"),
                         {r.id.toLongLong()});
    const QList<std::pair<QString, double>> units{{r.unit1, r.rate1}, {r.unit2, r.rate2}};
    for (const auto& [name, rate] : units)
        if (ok && !name.isEmpty() && rate != 0)
            ok = dm.ExecSql2(QStringLiteral("INSERT INTO tabUnitSub (masterID, unitName, "
                                            "conversion) VALUES (?, ?, ?)"),
                             {r.id.toLongLong(), name, rate});
    // A new product is logged by name, an edit by number and name.
    if (ok)
        dm.LogOperation(
            isNew ? QStringLiteral("增加") : QStringLiteral("修改"), caption,
            isNew ? QString(QStringLiteral("增加名称为") + r.name + QStringLiteral("的产品"))
                  : QString(QStringLiteral("修改产品编号为") + r.number + QStringLiteral("名称为") +
                            r.name));
    return ok && guard.commit();
}

std::optional<ProductPictureFile> ReadPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that cannot be opened gives nullopt. Only the last 50 characters of the name are
    // kept, so a long name keeps its extension.
    return ProductPictureFile{file.readAll(), QFileInfo(path).fileName().right(50)};
}

} // namespace ProductStore

namespace ProductPicture {

QString TempPath(const QString& storedName) {
    // For example, "a.png" gives Images/Temp.png, and a name without a dot gives Images/Temp.img.
    // Each load overwrites the one file for that extension.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString suffix = QFileInfo(storedName).suffix();
    // The stored name comes from outside: only a plain extension goes into a path.
    const QString extension = plain.match(suffix).hasMatch() ? suffix : QStringLiteral("img");
    return AppFolder() + QStringLiteral("Images/Temp.") + extension;
}

QImage Load(TdmPublic& dm, const QString& productId, const QString& storedName) {
    DataQuery q(dm.acnDB);
    // No row, a failed query or a NULL PImage gives a null image, and no file is written.
    if (!TdmPublic::ExecQuery(q, QStringLiteral("SELECT PImage FROM tabProduct WHERE ID = ?"),
                              {productId.toLongLong()}, 1) ||
        q.eof() || q.isNull(0))
        return QImage();
    const QByteArray bytes = q.value(0).toByteArray();
    const QString path = TempPath(storedName);
    // Creates the Images folder if it is missing. A failed write is ignored, because the image is
    // decoded from the bytes in memory, not from the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QImage::fromData(bytes);
}

} // namespace ProductPicture
