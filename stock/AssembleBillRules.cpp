/*
 * Holds the assembly bill's header and component lines, loads them from tabAssemble, checks stock
 * and writes the bill with its stock movements. Each tabAssemble row repeats the header beside one
 * component, so load takes the header from the first row and a line from every row. saveAction
 * chains checkSave, prepareSave and writeSave, and writeSave ends in writeMovements, which
 * replaces the bill's stock movements. deleteAction checks issued batches and stock before
 * removing the rows and the movements.
 */
#include "stock/AssembleBillRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StockPostings.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QHash>

using LedgerSupport::idValue;
using LedgerSupport::quantityValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// load reads these columns by position: 0 is the row ID, 1 to 12 the header, 13 to 20 the
// component; callers append only the WHERE clause.
const QString LoadSelect =
    S("SELECT a.ID, a.AssembleNo, a.AssembleDate, a.AssPlaceID, pl.PlaceName, a.AssProductID, "
      "h.ProductName, h.CUnit, a.AssCostPrice, a.AssNumber, a.Remark, a.ZZFlag, a.WholeNo, "
      "a.ProductID, p.ProductNO, p.ProductName, p.specs, a.PUnit, a.ACostPrice, a.ANumber, "
      "a.MasterNumber FROM tabAssemble a LEFT JOIN tabPlace pl ON pl.ID = a.AssPlaceID "
      "LEFT JOIN tabProduct h ON h.ID = a.AssProductID "
      "LEFT JOIN tabProduct p ON p.ID = a.ProductID ");

} // namespace

QString AssembleBillText::ComponentShort(const QString& productName) {
    return S("货品") + productName + S("库存量不够!");
}

AssembleBillDocument::AssembleBillDocument(TdmPublic& dm)
    : m_dm(dm), m_number(dm, S("tabAssemble"), S("AssembleNo"), AssembleBillCounter,
                         AssembleBillPrefix, {AssembleBillText::Duplicate}) {}

QString AssembleBillDocument::NextNumber(const QDate& date) const {
    return m_number.propose(date);
}

// A fresh bill keeps the warehouse, assembled product and direction of the last one, takes today's
// date and a proposed number; the number is only drawn when a new bill is saved.
void AssembleBillDocument::clear(const QDate& today) {
    const AssembleBillHeader kept = header;
    header = AssembleBillHeader{};
    header.PlaceID = kept.PlaceID;
    header.PlaceName = kept.PlaceName;
    header.ProductID = kept.ProductID;
    header.ProductName = kept.ProductName;
    header.Assemble = kept.Assemble;
    header.AssembleDate = today;
    header.AssembleNo = NextNumber(today);
    lines.clear();
    isNew = true;
}

// Runs the select with its one bound key; when nothing comes back the document is left as it was.
// The header comes from the first row, and every row, the first included, becomes a Loaded line.
bool AssembleBillDocument::load(const QString& condition, const QVariant& key) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, LoadSelect + condition + S(" ORDER BY a.ID"), {key}, 1) ||
        query.eof())
        return false;
    AssembleBillHeader h;
    h.AssembleNo = query.text(1);
    h.AssembleDate = query.date(2);
    h.PlaceID = query.text(3);
    h.PlaceName = query.text(4);
    h.ProductID = query.text(5);
    h.ProductName = query.text(6);
    h.CUnit = query.text(7);
    h.CostPrice = query.money(8);
    h.Quantity = query.money(9).toDouble();
    h.Remark = query.text(10);
    h.Assemble = query.integer(11) == 1;
    h.WholeNo = query.text(12);
    QList<tagRecPrdt> stored;
    for (; !query.eof(); query.next()) {
        tagRecPrdt l;
        l.ID = query.text(0);
        l.BillNo = h.AssembleNo;
        l.EditState = LineState::Loaded;
        l.PlaceID = h.PlaceID;
        l.PlaceName = h.PlaceName;
        l.ProductID = query.text(13);
        l.ProductNO = query.text(14);
        l.ProductName = query.text(15);
        l.specs = query.text(16);
        l.CUnit = query.text(17);
        l.Uprice = query.money(18);
        l.Quantity = query.money(19).toDouble();
        // The line amount is not stored; it is rebuilt as price times quantity.
        l.Amount = l.Uprice.times(l.Quantity);
        l.MasterNumber = query.money(20).toDouble();
        // These copies record what was stored, so changeLine can keep them and CheckDeleteStock
        // can count what the bill brought in even after a line was edited.
        l.LoadedPlaceID = l.PlaceID;
        l.LoadedProductID = l.ProductID;
        l.LoadedQuantity = l.Quantity;
        l.LoadedAmount = l.Amount;
        l.LoadedMasterNumber = l.MasterNumber;
        l.HeadPlaceID = l.LoadedHeadPlaceID = h.PlaceID;
        l.HeadProductID = l.LoadedHeadProductID = h.ProductID;
        stored.append(l);
    }
    header = h;
    lines.assign(stored);
    isNew = false;
    return true;
}

bool AssembleBillDocument::loadByNo(const QString& number) {
    return load(S("WHERE a.AssembleNo = ?"), number);
}

bool AssembleBillDocument::loadBySerial(qint64 serial) {
    // Struck rows are skipped, so a serial whose rows are all struck does not load.
    return load(S("WHERE a.WholeNo = ? AND COALESCE(a.StrikeFlag, 0) = 0"), serial);
}

// A new line has no row ID and no stored values, and always sits in the header's warehouse; its
// Head fields record the header as it was when the line was added.
void AssembleBillDocument::addLine(const tagRecPrdt& line) {
    tagRecPrdt l = line;
    l.ID.clear();
    l.PlaceID = header.PlaceID;
    l.PlaceName = header.PlaceName;
    l.HeadPlaceID = header.PlaceID;
    l.HeadProductID = header.ProductID;
    l.LoadedPlaceID.clear();
    l.LoadedProductID.clear();
    l.LoadedQuantity = 0;
    l.LoadedAmount = Money();
    l.LoadedMasterNumber = 0;
    lines.append(l);
}

// Refuses a row that does not exist; otherwise the row ID and stored values come from the old
// line, because the editor's copy may not carry them.
bool AssembleBillDocument::changeLine(int row, const tagRecPrdt& line) {
    const tagRecPrdt* old = lines.row(row);
    if (!old)
        return false;
    tagRecPrdt l = line;
    // What was stored stays known; the editor's copy may not carry it.
    l.ID = old->ID;
    l.LoadedPlaceID = old->LoadedPlaceID;
    l.LoadedProductID = old->LoadedProductID;
    l.LoadedQuantity = old->LoadedQuantity;
    l.LoadedAmount = old->LoadedAmount;
    l.LoadedMasterNumber = l.MasterNumber;
    l.PlaceID = header.PlaceID;
    l.PlaceName = header.PlaceName;
    return lines.change(row, l);
}

void AssembleBillDocument::deleteLine(int row) {
    lines.remove(row);
}

// A component's movement for the whole bill is the header quantity times the line's quantity,
// negative when assembling and positive when dismantling. For example, assembling 5 with a line of
// 2 gives -10.
double AssembleBillDocument::componentQuantity(const tagRecPrdt& line) const {
    const Money moved = Money::fromDouble(header.Quantity).times(line.Quantity);
    return (header.Assemble ? -moved : moved).toDouble();
}

// Stock before this bill: a missing stock row counts as 0. A stored bill subtracts its own
// unstruck movements of that product in the header's warehouse, so 30 on hand after the bill moved
// -10 gives 40. A new bill, or a failed query, gives what is on hand.
double AssembleBillDocument::stockBefore(const QString& productId) const {
    const double onHand = StockOnHand(m_dm, header.PlaceID, productId).value_or(0.0);
    if (isNew || header.WholeNo.isEmpty())
        return onHand;
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT COALESCE(SUM(SNumber), 0) FROM TabStoreDuct WHERE "
              "WholeNo = ? AND PlaceID = ? AND DuctID = ? AND "
              "COALESCE(StrikeFlag, 0) = 0"),
            {idValue(header.WholeNo), idValue(header.PlaceID), idValue(productId)}, 1) ||
        query.eof())
        return onHand;
    return (Money::fromDouble(onHand) - query.money(0)).toDouble();
}

QString AssembleBillDocument::CheckStock() const {
    // Dismantling takes the assembled product out, so only its quantity is checked against the
    // stock before the bill.
    if (!header.Assemble) {
        if (Money::fromDouble(header.Quantity) > Money::fromDouble(stockBefore(header.ProductID)))
            return AssembleBillText::DismantleShort;
        return {};
    }
    // What each component needs over all its lines, tested in list order.
    QHash<QString, Money> needed;
    for (const tagRecPrdt& l : lines.rows())
        needed[l.ProductID] += Money::fromDouble(-componentQuantity(l));
    // The first line whose product falls short gives its name to the message; later lines of the
    // same product are tested against the same total.
    for (const tagRecPrdt& l : lines.rows()) {
        if (needed.value(l.ProductID) > Money::fromDouble(stockBefore(l.ProductID)))
            return AssembleBillText::ComponentShort(l.ProductName);
    }
    return {};
}

QString AssembleBillDocument::CheckDeleteStock() const {
    // Undoing the bill takes back what it brought in.
    if (header.Assemble) {
        const double stock = StockOnHand(m_dm, header.PlaceID, header.ProductID).value_or(0.0);
        return Money::fromDouble(stock) < Money::fromDouble(header.Quantity)
                   ? AssembleBillText::DeleteShort
                   : QString();
    }
    QHash<QString, Money> brought;
    // A dismantled bill brought in its components. Lines added since the load have no stored
    // movements and are left out; the others count by their stored product and quantity, times the
    // header quantity, summed per product.
    for (const tagRecPrdt& l : lines.records()) {
        if (l.EditState != LineState::New)
            brought[l.LoadedProductID.isEmpty() ? l.ProductID : l.LoadedProductID] +=
                Money::fromDouble(l.LoadedQuantity).times(header.Quantity);
    }
    for (auto it = brought.cbegin(); it != brought.cend(); ++it) {
        const double stock = StockOnHand(m_dm, header.PlaceID, it.key()).value_or(0.0);
        if (Money::fromDouble(stock) < it.value())
            return AssembleBillText::DeleteShort;
    }
    return {};
}

// The tests run in order, and the first refusal is shown as a warning and stops the save.
bool AssembleBillDocument::checkSave() {
    auto refuse = [](const QString& text) {
        Prompt::warning(text);
        return false;
    };
    // A bill whose lines were all deleted is deleted with its own command.
    if (lines.rowCount() == 0)
        return refuse(AssembleBillText::NoLines);
    if (!m_number.acceptable(header.AssembleNo, isNew))
        return false;
    if (header.PlaceID.isEmpty())
        return refuse(AssembleBillText::NoPlace);
    if (header.ProductID.isEmpty())
        return refuse(AssembleBillText::NoProduct);
    // Stock is checked after the number, warehouse and product, because the shortage tests need
    // both IDs.
    const QString shortage = CheckStock();
    if (!shortage.isEmpty())
        return refuse(shortage);
    // A save writes every stock row of the bill again, under new IDs: a
    // batch it brought in that goods went out of must keep its row.
    if (!isNew) {
        const QString inUse = SerialBatchesRefusal(m_dm, header.WholeNo, AssembleBillText::Issued);
        if (!inUse.isEmpty())
            return refuse(inUse);
    }
    return true;
}

// Only a new bill draws its number and serial, which writeSave then uses; a stored bill keeps
// both.
bool AssembleBillDocument::prepareSave() {
    return !isNew || m_number.draw();
}

bool AssembleBillDocument::writeSave(DocumentController& controller) {
    const AssembleBillHeader& h = header;
    const QString number = h.AssembleNo.trimmed();
    // A new bill uses the freshly drawn serial, and a stored bill keeps its own; every row and
    // movement is written under it.
    const QString wholeNo = isNew ? m_number.drawnSerial() : h.WholeNo;
    if (isNew && !m_number.stillFree(controller, number))
        return false;
    // Every row repeats the header's date and remark: the stored rows take
    // them here (new rows are written with them). A stored bill another
    // clerk deleted has none left, and its lines must not make it again.
    if (!isNew && !controller.updateStoredHeader(
                      S("UPDATE tabAssemble SET AssembleDate = ?, Remark = ? WHERE WholeNo = ?"),
                      {h.AssembleDate, h.Remark, idValue(wholeNo)}))
        return false;
    // Lines are written in the order the list holds them: new rows get the full header, changed
    // rows are rewritten by ID, deleted rows are removed by ID, and unchanged Loaded rows are left
    // alone. The first failed statement stops the save.
    for (const tagRecPrdt& l : lines.records()) {
        bool ok = true;
        switch (l.EditState) {
        case LineState::New:
            ok = m_dm.ExecSql(
                S("INSERT INTO tabAssemble (AssembleNo, AssembleDate, AssPlaceID, AssProductID, "
                  "AssCostPrice, AssNumber, Remark, WholeNo, ZZFlag, StrikeFlag, ProductID, "
                  "ANumber, ACostPrice, PUnit, MasterNumber, HeadRow) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0)"),
                {number, h.AssembleDate, idValue(h.PlaceID), idValue(h.ProductID),
                 h.CostPrice.toVariant(), quantityValue(h.Quantity), h.Remark, idValue(wholeNo),
                 h.Assemble ? 1 : 0, idValue(l.ProductID), quantityValue(l.Quantity),
                 l.Uprice.toVariant(), l.CUnit, quantityValue(l.MasterNumber)});
            break;
        case LineState::Changed:
            ok = m_dm.ExecSql(S("UPDATE tabAssemble SET AssembleNo = ?, AssembleDate = ?, "
                                "AssPlaceID = ?, AssProductID = ?, AssCostPrice = ?, "
                                "AssNumber = ?, Remark = ?, WholeNo = ?, ProductID = ?, "
                                "ANumber = ?, ACostPrice = ?, PUnit = ?, MasterNumber = ? "
                                "WHERE ID = ?"),
                              {number, h.AssembleDate, idValue(h.PlaceID), idValue(h.ProductID),
                               h.CostPrice.toVariant(), quantityValue(h.Quantity), h.Remark,
                               idValue(wholeNo), idValue(l.ProductID), quantityValue(l.Quantity),
                               l.Uprice.toVariant(), l.CUnit, quantityValue(l.MasterNumber),
                               idValue(l.ID)});
            break;
        case LineState::Deleted:
            ok = m_dm.ExecSql(S("DELETE FROM tabAssemble WHERE ID = ?"), {idValue(l.ID)});
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    // The first row holds the number, which the unique index keeps to one bill.
    if (!m_dm.ExecSql(S("UPDATE tabAssemble SET HeadRow = 1 WHERE ID = (SELECT MIN(ID) FROM "
                        "tabAssemble WHERE WholeNo = ?) AND HeadRow = 0"),
                      {idValue(wholeNo)})) {
        // A failure here goes to the number counter for its message rather than being treated as
        // an ordinary write error.
        m_number.explainFailure(controller);
        return false;
    }
    // The serial is set before writing movements, which both remove and record the bill's
    // movements under it.
    header.WholeNo = wholeNo;
    return writeMovements();
}

// Removes the bill's movements, collecting the products they touched, then adds one movement per
// line and one for the assembled product. For example, assembling 5 with a line of 2 at price 3
// moves -10 of the component at -30 and +5 of the assembled product at total().
bool AssembleBillDocument::writeMovements() {
    const AssembleBillHeader& h = header;
    // The stored rows go first; every product they or the new rows touch is
    // costed once, after the new rows.
    QStringList products;
    if (!TakeOutBillStoreDuct(m_dm, h.WholeNo, &products))
        return false;
    const QString date = h.AssembleDate.toString(Qt::ISODate);
    const QString text =
        h.Assemble ? AssembleBillText::AssembleText : AssembleBillText::DismantleText;
    QList<StoreDuctRec> movements;
    auto movement = [&](const QString& product, const QString& unit, Money price, Money quantity,
                        Money amount) {
        StoreDuctRec r;
        r.PlaceID = h.PlaceID;
        r.DuctID = product;
        r.RecDate = date;
        r.Remark = text;
        r.BillNo = h.AssembleNo.trimmed();
        r.CostPrice = price;
        r.SNumber = quantity;
        r.WinFlag = S("6");
        r.WholeNo = h.WholeNo;
        r.CostMoney = amount;
        r.CUnit = unit;
        movements << r;
    };
    products << h.ProductID;
    for (const tagRecPrdt& l : lines.rows()) {
        const Money quantity = Money::fromDouble(componentQuantity(l));
        movement(l.ProductID, l.CUnit, l.Uprice, quantity, l.Uprice.times(quantity));
        products << l.ProductID;
    }
    // The assembled product moves opposite to its components: in when assembling, out when
    // dismantling, with the amount signed to match.
    const Money headQuantity = Money::fromDouble(h.Assemble ? h.Quantity : -h.Quantity);
    const Money headTotal = total();
    movement(h.ProductID, h.CUnit, h.CostPrice, headQuantity, h.Assemble ? headTotal : -headTotal);
    // The movements go in list order with the assembled product last; then each collected product,
    // repeats included, is passed on to be costed.
    return StoreDuctHooks(m_dm, movements, 0) && DuctChangedHooks(m_dm, products);
}

// The steps are check, prepare and write, then a reload by trimmed number so new lines get their
// row IDs and Loaded state. The controller is captured by reference, so it must outlive the
// returned action.
DocumentAction AssembleBillDocument::saveAction(DocumentController& controller,
                                                std::function<void()> reload) {
    return SerialBillSaveAction([this] { return checkSave(); }, [this] { return prepareSave(); },
                                [this, &controller] { return writeSave(controller); },
                                [this] { loadByNo(header.AssembleNo.trimmed()); },
                                std::move(reload), AssembleBillText::Failed);
}

DocumentAction AssembleBillDocument::deleteAction(std::function<void()> afterDelete) {
    return SerialBillDeleteAction(
        [this] {
            // Issued batches are checked before stock, and the first refusal found is the one
            // shown.
            QString refusal = SerialBatchesRefusal(m_dm, header.WholeNo, AssembleBillText::Issued);
            if (refusal.isEmpty())
                refusal = CheckDeleteStock();
            if (refusal.isEmpty())
                return true;
            Prompt::warning(refusal);
            return false;
        },
        // By number and serial: lines added since the load have no row ID yet.
        [this] {
            // Removes every row with the bill's number, then the movements stored under its
            // serial; the second step runs only when the first succeeds.
            return m_dm.ExecSql(S("DELETE FROM tabAssemble WHERE AssembleNo = ?"),
                                {header.AssembleNo.trimmed()}) &&
                   DelBillStoreDuct(m_dm, header.WholeNo);
        },
        std::move(afterDelete));
}
