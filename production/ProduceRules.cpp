#include "production/ProduceRules.h"

#include "core/documents/BillLookup.h"
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StockPostings.h"
#include "core/pickers/PickerFilter.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"

#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool refuse(const QString& text) {
    Prompt::information(text, ProduceText::PromptTitle);
    return false;
}

QString quantityText(double value) {
    return DisplayFormat::format(S(",0.000;-,0.000"), value);
}

struct StockRow {
    QString productId;
    qint64 available = 0;
    qint64 rowId = 0;
};

} // namespace

ProduceDocument::ProduceDocument(TdmPublic& dm) : m_dm(dm) {}

QString ProduceDocument::NextNumber(const QDate& date) const {
    return ProposeBillNo(m_dm, ProduceCounter, ProducePrefix, date, BillNoStyle{false, true});
}

void ProduceDocument::clear(const QDate& today) {
    const ProduceHeader kept = header;
    header = ProduceHeader{};
    header.PlaceId = kept.PlaceId;
    header.PlaceName = kept.PlaceName;
    header.WorkDate = today;
    header.WorkNo = NextNumber(today);
    materials.clear();
    isNew = true;
}

bool ProduceDocument::loadById(const QString& workId) {
    return readHeader(workId) && readTaken() && buildMaterials();
}

bool ProduceDocument::readTaken() {
    m_stored = {header.ProductId, header.PlaceId, header.Dismantle, {}};
    DataQuery query(m_dm.acnDB);
    // The material rows move the other way from the product's row; a
    // material's rows, one per batch drawn, add up to what the bill took.
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT d.DuctID, p.ProductNO, p.ProductName, p.CUnit, p.specs, d.CostPrice, "
              "d.SNumber FROM TabStoreDuct d LEFT JOIN tabProduct p ON p.ID = d.DuctID WHERE "
              "d.WholeNo = ? AND d.WinFlag IN (6, -6) AND ") +
                (header.Dismantle ? S("d.SNumber > 0") : S("d.SNumber < 0")) +
                S(" ORDER BY p.ProductNO, d.ID"),
            {header.WholeNo.toLongLong()}, 1))
        return false;
    QList<ProduceMaterial>& taken = m_stored.taken;
    for (; !query.eof(); query.next()) {
        const QString product = query.text(0);
        const qint64 quantity = query.money(6).abs().units() / Money::Scale;
        auto same = std::find_if(taken.begin(), taken.end(),
                                 [&](const ProduceMaterial& m) { return m.ProductId == product; });
        if (same != taken.end()) {
            same->Quantity += quantity;
            continue;
        }
        ProduceMaterial m;
        m.ProductId = product;
        m.ProductNo = query.text(1);
        m.ProductName = query.text(2);
        m.CUnit = query.text(3);
        m.Specs = query.text(4);
        m.CostPrice = query.money(5);
        m.Quantity = quantity;
        taken.append(m);
    }
    for (ProduceMaterial& m : taken)
        m.PerPiece = header.SavedQuantity > 0 ? m.Quantity / header.SavedQuantity : 0;
    return true;
}

bool ProduceDocument::keepsTaken() const {
    return !isNew && header.ProductId == m_stored.productId &&
           quantity() == std::optional<int>(header.SavedQuantity);
}

bool ProduceDocument::readHeader(const QString& workId) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT w.WorkId, w.WorkNo, w.WrokData, w.WorkProduceId, w.ProductId, w.WNumber, "
              "w.ManId, w.PlaceId, w.Remark, w.ColorStr, w.IsWork, w.WholeNo, s.WorkName, "
              "s.WorkPiece, p.ID, p.ProductName, m.ManName, pl.PlaceName FROM TabWork w "
              "LEFT JOIN TabWorkProcedure s ON s.Id = w.WorkProduceId LEFT JOIN tabProduct p "
              "ON p.ProductNO = w.ProductId LEFT JOIN tabMan m ON m.ManID = w.ManId LEFT JOIN "
              "tabPlace pl ON pl.ID = w.PlaceId WHERE w.WorkId = ?"),
            {workId.toLongLong()}, 1) ||
        query.eof())
        return false;
    ProduceHeader h;
    h.WorkId = query.text(0);
    h.WorkNo = query.text(1);
    h.WorkDate = query.date(2);
    h.StepId = query.text(3);
    h.ProductNo = query.text(4);
    h.SavedQuantity = int(query.int64(5));
    h.QuantityText = QString::number(h.SavedQuantity);
    h.ManId = query.text(6);
    h.PlaceId = query.text(7);
    h.Remark = query.text(8);
    h.Specs = query.text(9);
    h.Dismantle = query.integer(10) == 1;
    h.WholeNo = query.text(11);
    h.StepName = query.text(12);
    h.PieceRate = query.money(13);
    h.ProductId = query.text(14);
    h.ProductName = query.text(15);
    h.ManName = query.text(16);
    h.PlaceName = query.text(17);
    header = h;
    isNew = false;
    return true;
}

bool ProduceDocument::takeProduct(const QString& productNo) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT ID, ProductName, specs FROM tabProduct WHERE ProductNO = ?"),
            {productNo}, 1) ||
        query.eof())
        return false;
    header.ProductId = query.text(0);
    header.ProductNo = productNo;
    header.ProductName = query.text(1);
    header.Specs = query.text(2);
    query.close();
    // The step's rate for this product; without one the earlier values stay.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT Id, WorkPiece FROM TabWorkProcedure WHERE WorkName = ? "
                               "AND ProductGroupId = ?"),
                             {header.StepName, productNo}, 1) &&
        !query.eof()) {
        header.StepId = query.text(0);
        header.PieceRate = query.money(1);
    }
    return buildMaterials();
}

std::optional<int> ProduceDocument::quantity() const {
    return NumberInput::parseWhole(header.QuantityText, 1, 99999999);
}

bool ProduceDocument::buildMaterials() {
    materials.clear();
    const std::optional<int> count = quantity();
    if (header.ProductNo.isEmpty() || !count)
        return true;
    if (keepsTaken()) {
        materials = m_stored.taken;
        return true;
    }
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            // The bill of materials' own tables rather than its view: the
            // material's ID comes with its row, not from a second lookup by number.
            S("SELECT p.ID, p.ProductNO, p.ProductName, p.CUnit, p.specs, p.CostPrice, "
              "g.MaterielNumber FROM TabGroupMaterial b JOIN tabProduct f ON f.ProductNO = "
              "b.ProductId JOIN TabGroupMaterielGroup g ON g.MaterielGroupId = b.MaterialID "
              "JOIN tabProduct p ON p.ID = g.MaterielId WHERE b.ProductId = ? ORDER BY "
              "p.ProductNO"),
            {header.ProductNo}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        ProduceMaterial m;
        m.ProductId = query.text(0);
        m.ProductNo = query.text(1);
        m.ProductName = query.text(2);
        m.CUnit = query.text(3);
        m.Specs = query.text(4);
        m.CostPrice = query.money(5);
        m.PerPiece = query.int64(6);
        m.Quantity = m.PerPiece * *count;
        materials.append(m);
    }
    return true;
}

Money ProduceDocument::materialTotal() const {
    Money total;
    for (const ProduceMaterial& m : materials)
        total += m.amount();
    return total;
}

QMap<QString, qint64> ProduceDocument::savedMaterials() const {
    // What the stored bill's rows moved, not its bill of materials as it
    // stands now; they count only where the save undoes them: the same
    // warehouse, the same way.
    QMap<QString, qint64> saved;
    if (isNew || header.PlaceId != m_stored.placeId || header.Dismantle != m_stored.dismantle)
        return saved;
    for (const ProduceMaterial& m : m_stored.taken)
        saved[m.ProductId] += m.Quantity;
    return saved;
}

QList<ProduceStockMessage> ProduceDocument::CheckStock() const {
    // Only the bill's own products are read: tabStorage holds one row per
    // product and warehouse, and a warehouse may hold a great many.
    QVariantList products{header.ProductId.toLongLong()};
    for (const ProduceMaterial& m : materials)
        products << m.ProductId.toLongLong();
    QList<StockRow> stock;
    DataQuery query(m_dm.acnDB);
    QVariantList values{header.PlaceId.toLongLong()};
    const QString sql = S("SELECT ProductID, SNumber, ID FROM tabStorage WHERE PlaceID = ?") +
                        PickerFilter::andIn(S("ProductID"), products, values) + S(" ORDER BY ID");
    if (TdmPublic::ExecQuery(query, sql, values, 1)) {
        for (; !query.eof(); query.next())
            stock.append({query.text(0), query.money(1).units() / Money::Scale, query.int64(2)});
    }
    query.close();
    // Goods the warehouse shows that no batch holds for this bill (a count's
    // gain or a return still waiting for its audit) would go out on no
    // batch, and come back on one at that audit: a draw counts only what the
    // batches hold, as its rows take from them.
    QStringList drawn;
    if (header.Dismantle)
        drawn << header.ProductId;
    else
        for (const ProduceMaterial& m : materials)
            drawn << m.ProductId;
    const std::optional<QHash<QString, Money>> held = BatchesHold(m_dm, header.PlaceId, drawn);
    for (StockRow& row : stock) {
        if (!drawn.contains(row.productId))
            continue;
        const qint64 inBatches = held ? held->value(row.productId).units() / Money::Scale : 0;
        row.available = std::min(row.available, inBatches);
    }
    // The messages number a row by its place among all the warehouse's rows
    // (and a missing product by their count), read only when a message is said.
    const qint64 placeId = header.PlaceId.toLongLong();
    auto countRows = [&](const QString& condition, const QVariantList& bound) -> QString {
        DataQuery counter(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(
                counter, S("SELECT COUNT(*) FROM tabStorage WHERE PlaceID = ?") + condition, bound,
                1) ||
            counter.eof())
            return QString::number(0);
        return QString::number(counter.int64(0));
    };
    std::optional<QString> allRows;
    auto rowsText = [&]() -> QString {
        if (!allRows)
            allRows = countRows(QString(), {placeId});
        return *allRows;
    };
    auto position = [&](qsizetype i) -> QString {
        return countRows(S(" AND ID < ?"), {placeId, stock[i].rowId});
    };
    const QString place = header.PlaceName;
    auto shortage = [&](const QString& n, const QString& name, qint64 available,
                        qint64 needed) -> QString {
        return S("Line") + n + S(": 商品[") + name + S("] 在仓库[") + place + S("]中只剩:") +
               quantityText(double(available)) + S(" 不够出 ") + quantityText(double(needed));
    };
    auto missing = [&](const QString& name) -> QString {
        return S("Line") + rowsText() + S(":") + place + S("中没有商品 ") + name;
    };
    const QMap<QString, qint64> saved = savedMaterials();
    const qint64 count = quantity().value_or(0);
    const bool undoesStored =
        !isNew && header.PlaceId == m_stored.placeId && header.Dismantle == m_stored.dismantle;
    const qint64 savedCount = undoesStored ? header.SavedQuantity : 0;
    QList<ProduceStockMessage> messages;
    if (!header.Dismantle) {
        if (!isNew) {
            // Taking back what the stored bill assembled: said, not stopping.
            bool found = false;
            for (const StockRow& row : stock) {
                if (row.productId != header.ProductId)
                    continue;
                found = true;
                if (row.available - savedCount < 0)
                    messages.append(
                        {shortage(rowsText(), header.ProductName, row.available, savedCount),
                         false});
            }
            if (!found)
                messages.append({missing(header.ProductName), false});
        }
        for (const ProduceMaterial& m : materials) {
            bool found = false;
            const qint64 before = saved.value(m.ProductId, 0);
            for (qsizetype i = 0; i < stock.size(); ++i) {
                if (stock[i].productId != m.ProductId)
                    continue;
                found = true;
                if (stock[i].available + before - m.Quantity < 0)
                    messages.append({shortage(position(i), m.ProductName,
                                              stock[i].available + before, m.Quantity)});
            }
            if (!found)
                messages.append({missing(m.ProductName)});
        }
        return messages;
    }
    if (!isNew && !saved.isEmpty()) {
        // The materials the stored bill brought in go out again.
        bool found = false;
        for (const StockRow& row : stock) {
            for (const ProduceMaterial& m : materials) {
                if (m.ProductId != row.productId)
                    continue;
                found = true;
                const qint64 before = saved.value(m.ProductId, 0);
                if (row.available - before < 0)
                    messages.append({shortage(rowsText(), m.ProductName, row.available, before)});
            }
        }
        if (!found)
            messages.append({missing(header.ProductName)});
    }
    bool found = false;
    for (const StockRow& row : stock) {
        if (row.productId != header.ProductId)
            continue;
        found = true;
        if (row.available + savedCount - count < 0)
            messages.append(
                {shortage(rowsText(), header.ProductName, row.available + savedCount, count)});
    }
    if (!found)
        messages.append({missing(header.ProductName)});
    return messages;
}

bool ProduceDocument::checkSave(const ShowMessages& show) {
    const QString number = header.WorkNo.trimmed();
    if (number.isEmpty())
        return refuse(ProduceText::NoNumber);
    if (isNew && !BillNoFree(m_dm, S("TabWork"), S("WorkNo"), number))
        return refuse(ProduceText::Duplicate);
    // A whole quantity of at least one, before anything is written.
    if (!quantity())
        return refuse(ProduceText::BadQuantity);
    if (header.PlaceId.isEmpty())
        return refuse(ProduceText::NoPlace);
    if (header.StepName.trimmed().isEmpty())
        return refuse(ProduceText::NoStep);
    if (header.ProductId.isEmpty())
        return refuse(ProduceText::NoProduct);
    if (header.ManId.isEmpty())
        return refuse(ProduceText::NoMan);
    if (!buildMaterials())
        return refuse(ProduceText::Failed);
    // A save writes every stock row again: a batch it brought in that goods
    // went out of must keep its row.
    if (!isNew) {
        const QString inUse = SerialBatchesRefusal(m_dm, header.WholeNo, ProduceText::Issued);
        if (!inUse.isEmpty())
            return refuse(inUse);
    }
    const QList<ProduceStockMessage> messages = CheckStock();
    if (messages.isEmpty())
        return true;
    if (show)
        show(messages);
    for (const ProduceStockMessage& m : messages)
        if (m.counts)
            return false;
    return true;
}

bool ProduceDocument::prepareSave() {
    if (!isNew)
        return true;
    m_drawn = DrawWholeNoWithCounter(m_dm, ProduceCounter);
    if (m_drawn.isEmpty())
        return refuse(ProduceText::Failed);
    return true;
}

bool ProduceDocument::writeSave(DocumentController& controller) {
    ProduceHeader& h = header;
    const QString number = h.WorkNo.trimmed();
    const int count = *quantity();
    const Money pay = h.PieceRate.times(double(count));
    const QString wholeNo = isNew ? m_drawn : h.WholeNo;
    const QVariantList values{number,
                              h.WorkDate,
                              h.StepId.isEmpty() ? QVariant() : QVariant(h.StepId.toLongLong()),
                              h.ProductNo,
                              h.Specs,
                              count,
                              h.ManId,
                              pay.toVariant(),
                              h.PlaceId.toLongLong(),
                              h.Remark,
                              h.Dismantle ? 1 : 0,
                              wholeNo.toLongLong()};
    // The row written brings back the employee's name as the staff table
    // holds it and the product's unit, which the invoicing and stock rows carry.
    const QString written = S(" RETURNING WorkId, (SELECT ManName FROM tabMan WHERE ManID = "
                              "TabWork.ManId), (SELECT CUnit FROM tabProduct WHERE ID = ?)");
    const qlonglong productId = h.ProductId.toLongLong();
    if (isNew) {
        // The number's unique index refuses a number another clerk took since
        // the check.
        if (!m_dm.ExecSql(S("INSERT INTO TabWork (WorkNo, WrokData, WorkProduceId, ProductId, "
                            "ColorStr, WNumber, ManId, WorkPay, PlaceId, Remark, IsWork, "
                            "WholeNo, StrikeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "0)") +
                              written,
                          QVariantList(values) << productId, 1)) {
            if (m_dm.qryCom1.lastErrorText().contains(S("unique"), Qt::CaseInsensitive))
                controller.setFailureText(ProduceText::Duplicate);
            return false;
        }
        if (m_dm.qryCom1.eof())
            return false;
    } else if (!controller.updateStoredHeader(
                   S("UPDATE TabWork SET WorkNo = ?, WrokData = ?, WorkProduceId = ?, "
                     "ProductId = ?, ColorStr = ?, WNumber = ?, ManId = ?, WorkPay = "
                     "?, PlaceId = ?, Remark = ?, IsWork = ?, WholeNo = ? WHERE "
                     "WorkId = ?") +
                       written,
                   QVariantList(values) << h.WorkId.toLongLong() << productId, 1)) {
        return false;
    }
    QString manName;
    QString unit;
    if (!m_dm.qryCom1.eof()) {
        if (isNew)
            h.WorkId = m_dm.qryCom1.text(0);
        manName = m_dm.qryCom1.text(1);
        unit = m_dm.qryCom1.text(2);
    }
    m_dm.qryCom1.close();
    h.WholeNo = wholeNo;
    m_written = {number, count, manName};
    // A bill saved again keeps one invoicing row; a new bill's serial was
    // just drawn, so no row carries it yet.
    if ((!isNew && !DelInvoiceManage(m_dm, wholeNo)) ||
        !AddInvoiceManage(m_dm, number, h.WorkDate.toString(Qt::ISODate), S("-1"), h.ProductId, pay,
                          S("员工 【") + manName + S("】生产商品"), wholeNo, S("5")))
        return false;
    if (!writeMovements(count, unit))
        return false;
    // Checked again as written: another clerk's bill may have drawn on the
    // same batches since the check, and what they no longer held went out
    // on no batch.
    DataQuery unbatched(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(unbatched,
                              S("SELECT 1 FROM TabStoreDuct WHERE WholeNo = ? AND SNumber < 0 "
                                "AND COALESCE(batrefID, -1) = -1 LIMIT 1"),
                              {wholeNo.toLongLong()}, 1))
        return false;
    if (unbatched.eof())
        return true;
    controller.setFailureText(ProduceText::Short);
    return false;
}

bool ProduceDocument::writeMovements(int count, const QString& unit) {
    const ProduceHeader& h = header;
    // The stored rows go first; every product they or the new rows touch is
    // costed once, after the new rows.
    QStringList products;
    if (!isNew && !TakeOutBillStoreDuct(m_dm, h.WholeNo, &products))
        return false;
    // Materials taken again by the bill of materials go out as a new bill's
    // would on the stock without the stored one: at what that stock is worth
    // a piece, not at the price the stored rows left.
    if (!isNew && !keepsTaken()) {
        QStringList taken;
        for (const ProduceMaterial& m : materials)
            taken << m.ProductId;
        const auto prices = StockCostPrices(m_dm, taken);
        if (!prices)
            return false;
        for (ProduceMaterial& m : materials)
            m.CostPrice = prices->value(m.ProductId, m.CostPrice);
    }
    const QString kindText = h.Dismantle ? ProduceText::DismantleText : ProduceText::AssembleText;
    const QString kindCode = h.Dismantle ? S("-6") : S("6");
    QList<StoreDuctRec> movements;
    auto movement = [&](const QString& product, const QString& unit, Money price, Money quantity) {
        StoreDuctRec r;
        r.PlaceID = h.PlaceId;
        r.DuctID = product;
        r.RecDate = h.WorkDate.toString(Qt::ISODate);
        r.Remark = kindText;
        r.BillNo = h.WorkNo.trimmed();
        r.CostPrice = price;
        r.SNumber = quantity;
        r.WinFlag = kindCode;
        r.WholeNo = h.WholeNo;
        // Signed like the quantity: the bill moves stock, not value.
        r.CostMoney = price.times(quantity.toDouble());
        r.CUnit = unit;
        movements << r;
    };
    const int materialSign = h.Dismantle ? 1 : -1;
    for (const ProduceMaterial& m : materials) {
        movement(m.ProductId, m.CUnit, m.CostPrice, Money::fromInt(materialSign * m.Quantity));
        products << m.ProductId;
    }
    const Money unitCost = materialTotal().dividedBy(Money::fromInt(count)).value_or(Money());
    movement(h.ProductId, unit, unitCost, Money::fromInt(h.Dismantle ? -count : count));
    products << h.ProductId;
    return StoreDuctHooks(m_dm, movements, h.WorkId.toLongLong()) &&
           DuctChangedHooks(m_dm, products);
}

DocumentAction ProduceDocument::saveAction(DocumentController& controller,
                                           std::function<void()> reload, ShowMessages show) {
    DocumentAction action;
    action.check = [this, show = std::move(show)] { return checkSave(show); };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] { return writeSave(controller); };
    action.done = [this, reload = std::move(reload)] {
        // The header as stored: what the save wrote, the employee's name as
        // the write gave it back; the materials are those the check built
        // and the save wrote.
        header.WorkNo = m_written.number;
        header.SavedQuantity = m_written.quantity;
        header.QuantityText = QString::number(m_written.quantity);
        header.ManName = m_written.manName;
        isNew = false;
        m_stored = {header.ProductId, header.PlaceId, header.Dismantle, materials};
        if (reload)
            reload();
    };
    action.failureText = ProduceText::Failed;
    action.successText = QStringLiteral("数据保存完毕!");
    return BillReversal::RefuseReversed(
        m_dm, {QStringLiteral("TabWork"), QStringLiteral("WorkId"), QStringLiteral("WorkNo"), {}},
        [this] { return isNew ? QString() : header.WorkId; }, std::move(action));
}
