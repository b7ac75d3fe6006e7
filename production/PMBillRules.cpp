/*
 * Loads, checks and writes one bill of materials: a header row in TabGroupMaterial and its
 * material rows in TabGroupMaterielGroup, held in header and lines, with isNew marking a bill not
 * yet stored. saveAction hands four steps to SerialBillSaveAction. checkSave validates,
 * prepareSave draws the bill number and a block of row serials, writeSave writes header and lines
 * and then checks for a loop again, and a reload by number follows. listsOwnProduct walks the
 * stored bills recursively, so a finished product cannot end up among its own materials, directly
 * or through another material's bill. deleteAction removes the material rows before the header
 * row.
 */
#include "production/PMBillRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Shows the warning and returns false, so each check in checkSave can refuse with a single return
// statement.
bool refuse(const QString& text) {
    Prompt::warning(text);
    return false;
}

} // namespace

// m_number ties numbering to TabGroupMaterial.MaterialNo, counter PMBillCounter and prefix
// PMBillPrefix, with the texts it uses for a duplicate, empty or failed number.
PMBillDocument::PMBillDocument(TdmPublic& dm)
    : m_dm(dm), m_number(dm, S("TabGroupMaterial"), S("MaterialNo"), PMBillCounter, PMBillPrefix,
                         {PMBillText::Duplicate, PMBillText::NoNumber, PMBillText::Failed}) {}

QString PMBillDocument::productText(const QString& name, const QString& specs) {
    // When specs is empty only the name shows. For example, name Desk and specs 120cm give
    // Desk(120cm).
    return specs.isEmpty() ? name : name + S("(") + specs + S(")");
}

void PMBillDocument::clear(const QDate& today) {
    header = PMBillHeader{};
    // The number is only proposed for display here. A new bill draws its real number in
    // prepareSave.
    header.MaterialNo = m_number.propose(today);
    lines.clear();
    isNew = true;
}

// condition is appended after WHERE and bound to key. The header is read first, then its lines by
// MaterialID. header, lines and isNew change only after both queries succeed, so a failed load
// keeps the bill already held.
bool PMBillDocument::load(const QString& condition, const QVariant& key) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT b.MaterialID, b.MaterialNo, b.MaterialGroup, b.Remark, "
                                "b.WholeNo, b.ProductId, p.ProductName, p.specs FROM "
                                "TabGroupMaterial b LEFT JOIN tabProduct p ON p.ProductNO = "
                                "b.ProductId WHERE ") +
                                  condition,
                              {key}, 1) ||
        query.eof())
        return false;
    PMBillHeader h;
    h.MaterialID = query.text(0);
    h.MaterialNo = query.text(1);
    h.MaterialGroup = query.text(2);
    h.Remark = query.text(3);
    h.WholeNo = query.text(4);
    h.ProductNo = query.text(5);
    h.ProductText = productText(query.text(6), query.text(7));
    query.close();
    // Lines keep their stored order by g.Id. This join matches tabProduct by ID, while the
    // header's join matches it by ProductNO.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT g.MaterielId, p.ProductNO, p.ProductName, p.CUnit, "
                                "p.specs, g.MaterielNumber, g.WholeNo FROM TabGroupMaterielGroup "
                                "g LEFT JOIN tabProduct p ON p.ID = g.MaterielId WHERE "
                                "g.MaterielGroupId = ? ORDER BY g.Id"),
                              {h.MaterialID.toLongLong()}, 1))
        return false;
    QList<tagRecPrdt> stored;
    for (; !query.eof(); query.next()) {
        tagRecPrdt l;
        // Each line copies the header fields and starts as Loaded, so writeSave sends no SQL for
        // it unless its state changes.
        l.EditState = LineState::Loaded;
        l.BillID = h.MaterialID;
        l.BillNo = h.MaterialNo;
        l.BillName = h.MaterialGroup;
        l.Remark = h.Remark;
        l.BillWholeNo = h.WholeNo;
        l.ProductID = query.text(0);
        l.ProductNO = query.text(1);
        l.ProductName = query.text(2);
        l.CUnit = query.text(3);
        l.specs = query.text(4);
        // The quantity is stored as an integer and read into a double. writeSave converts it back
        // with qint64, so a typed 2.7 is written as 2.
        l.Quantity = double(query.int64(5));
        l.RowWholeNo = query.text(6);
        stored.append(l);
    }
    header = h;
    lines.assign(stored);
    isNew = false;
    return true;
}

bool PMBillDocument::loadByNo(const QString& number) {
    // The number is trimmed before the lookup, so surrounding spaces still find the bill.
    return load(S("b.MaterialNo = ?"), number.trimmed());
}

bool PMBillDocument::loadBySerial(qint64 serial) {
    return load(S("b.WholeNo = ?"), serial);
}

// Returns false at once when no line names a material and nullopt when the query fails. Otherwise
// it returns whether the recursive walk reaches the header's product.
std::optional<bool> PMBillDocument::listsOwnProduct() const {
    QVariantList materials;
    for (const tagRecPrdt& l : lines.rows())
        if (!l.ProductID.trimmed().isEmpty())
            materials << l.ProductID.toLongLong();
    if (materials.isEmpty())
        return false;
    // One placeholder per material. Three materials give "?, ?, ?", and the excluded bill id and
    // the product number are bound after them, in that order.
    const QString marks = QStringList(materials.size(), S("?")).join(S(", "));
    // Every product the lines reach through the stored bills of materials,
    // this bill's stored rows left out (the lines stand for them).
    DataQuery query(m_dm.acnDB);
    // The recursion starts at the line materials and follows each reached product's stored bill to
    // that bill's materials. UNION drops repeats, so a loop among stored bills still ends. A
    // stored bill excludes its own MaterialID, because its lines replace its old rows; a new bill
    // passes -1.
    if (!TdmPublic::ExecQuery(
            query,
            S("WITH RECURSIVE reach(ID) AS (SELECT ID FROM tabProduct WHERE ID IN (") + marks +
                S(") UNION SELECT g.MaterielId FROM reach r JOIN tabProduct p ON p.ID = r.ID "
                  "JOIN TabGroupMaterial b ON b.ProductId = p.ProductNO AND b.MaterialID <> ? "
                  "JOIN TabGroupMaterielGroup g ON g.MaterielGroupId = b.MaterialID) SELECT "
                  "COUNT(*) FROM reach r JOIN tabProduct p ON p.ID = r.ID WHERE p.ProductNO = ?"),
            materials << (isNew ? qint64(-1) : header.MaterialID.toLongLong()) << header.ProductNo,
            1) ||
        query.eof())
        return std::nullopt;
    // Any count above zero means the product is reachable from its own materials.
    return query.int64(0) > 0;
}

// The checks run in order: product, name, number, one bill per product, then no loop. The first
// failure stops the save. A failed or empty count read refuses with SameProduct, and a failed loop
// read refuses with Failed.
bool PMBillDocument::checkSave() {
    if (header.ProductNo.isEmpty())
        return refuse(PMBillText::NoProduct);
    if (header.MaterialGroup.trimmed().isEmpty())
        return refuse(PMBillText::NoName);
    if (!m_number.acceptable(header.MaterialNo, isNew))
        return false;
    // One bill per finished product; a stored bill may keep its own.
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT COUNT(*) FROM TabGroupMaterial WHERE ProductId = ? AND "
                                "MaterialID <> ?"),
                              {header.ProductNo, isNew ? -1 : header.MaterialID.toLongLong()}, 1) ||
        query.eof() || query.int64(0) > 0)
        return refuse(PMBillText::SameProduct);
    query.close();
    const std::optional<bool> ownProduct = listsOwnProduct();
    if (!ownProduct)
        return refuse(PMBillText::Failed);
    if (*ownProduct)
        return refuse(PMBillText::OwnProduct);
    return true;
}

// Runs before writing. A new bill draws its number, then one row serial is reserved for each New
// line. For example, three new lines with a reserved start of 500 get 500, 501 and 502 in
// writeSave. A negative start refuses. With no new lines m_firstRowSerial is 0 and goes unused.
bool PMBillDocument::prepareSave() {
    if (isNew && !m_number.draw())
        return false;
    int fresh = 0;
    for (const tagRecPrdt& l : lines.records())
        fresh += l.EditState == LineState::New ? 1 : 0;
    m_firstRowSerial = fresh > 0 ? ReserveAuthorNums(m_dm, WholeNoCounter, fresh) : 0;
    if (m_firstRowSerial < 0)
        return refuse(PMBillText::Failed);
    return true;
}

bool PMBillDocument::writeSave(DocumentController& controller) {
    PMBillHeader& h = header;
    const QString number = h.MaterialNo.trimmed();
    qint64 billId = 0;
    // Every bill's save touches the counter row first, so two saves meet
    // here one after the other and the second one's loop check below sees
    // the first one's rows: two bills each leading to the other's product
    // cannot both be stored. (SQLite's write lock does the same.)
    if (!m_dm.ExecSql(S("UPDATE TabAuthor SET AuthorNum = AuthorNum WHERE ID = ?"),
                      {PMBillCounter}))
        return false;
    if (isNew) {
        if (!m_number.stillFree(controller, number))
            return false;
        // A new bill's WholeNo is the serial m_number drew in prepareSave.
        h.WholeNo = m_number.drawnSerial();
        if (!m_dm.ExecSql(S("INSERT INTO TabGroupMaterial (MaterialNo, MaterialGroup, Remark, "
                            "WholeNo, ProductId) VALUES (?, ?, ?, ?, ?) RETURNING MaterialID"),
                          {number, h.MaterialGroup, h.Remark, h.WholeNo.toLongLong(), h.ProductNo},
                          1) ||
            m_dm.qryCom1.eof()) {
            m_number.explainFailure(controller);
            return false;
        }
        // The new bill's id comes back through RETURNING in qryCom1. It keys every line statement
        // below.
        billId = m_dm.qryCom1.int64(0);
        m_dm.qryCom1.close();
    } else {
        billId = h.MaterialID.toLongLong();
        // A stored bill updates only its name, product and remark. Its MaterialNo and WholeNo stay
        // as loaded.
        if (!controller.updateStoredHeader(
                S("UPDATE TabGroupMaterial SET MaterialGroup = ?, ProductId = ?, "
                  "Remark = ? WHERE MaterialID = ?"),
                {h.MaterialGroup, h.ProductNo, h.Remark, billId}))
            return false;
    }
    qint64 rowSerial = m_firstRowSerial;
    for (const tagRecPrdt& l : lines.records()) {
        bool ok = true;
        // New lines take consecutive reserved serials. Changed and Deleted lines are found by
        // their own stored WholeNo together with the bill id. Loaded lines, and any other state,
        // send nothing.
        switch (l.EditState) {
        case LineState::New:
            ok = m_dm.ExecSql(S("INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, "
                                "MaterielNumber, WholeNo) VALUES (?, ?, ?, ?)"),
                              {billId, l.ProductID.toLongLong(), qint64(l.Quantity), rowSerial++});
            break;
        case LineState::Changed:
            ok = m_dm.ExecSql(
                S("UPDATE TabGroupMaterielGroup SET MaterielId = ?, "
                  "MaterielNumber = ? WHERE WholeNo = ? AND MaterielGroupId = ?"),
                {l.ProductID.toLongLong(), qint64(l.Quantity), l.RowWholeNo.toLongLong(), billId});
            break;
        case LineState::Deleted:
            ok = m_dm.ExecSql(
                S("DELETE FROM TabGroupMaterielGroup WHERE WholeNo = ? AND MaterielGroupId = ?"),
                {l.RowWholeNo.toLongLong(), billId});
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    // The header takes the id only after every line has been written.
    h.MaterialID = QString::number(billId);
    // Again as written: another bill saved since the check may close a loop.
    const std::optional<bool> ownProduct = listsOwnProduct();
    if (ownProduct.value_or(false))
        controller.setFailureText(PMBillText::OwnProduct);
    // Returns true only when the second check could be read and found no loop. A loop hands the
    // controller the OwnProduct text; a failed read sets no text here.
    return ownProduct.has_value() && !*ownProduct;
}

DocumentAction PMBillDocument::saveAction(DocumentController& controller,
                                          std::function<void()> reload) {
    // The lambdas keep this document and the controller by reference, so both must outlive the
    // action. The after-save step reloads by number, which turns every line back into a Loaded row
    // with its stored serial.
    return SerialBillSaveAction([this] { return checkSave(); }, [this] { return prepareSave(); },
                                [this, &controller] { return writeSave(controller); },
                                [this] { loadByNo(header.MaterialNo); }, std::move(reload),
                                PMBillText::Failed);
}

DocumentAction PMBillDocument::deleteAction(std::function<void()> afterDelete) {
    // The material rows are deleted before the header row, both keyed by the loaded MaterialID.
    // The second delete runs only if the first succeeded.
    return SerialBillDeleteAction(
        {},
        [this] {
            return m_dm.ExecSql(S("DELETE FROM TabGroupMaterielGroup WHERE MaterielGroupId = ?"),
                                {header.MaterialID.toLongLong()}) &&
                   m_dm.ExecSql(S("DELETE FROM TabGroupMaterial WHERE MaterialID = ?"),
                                {header.MaterialID.toLongLong()});
        },
        std::move(afterDelete));
}
