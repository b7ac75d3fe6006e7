/*
 * Checks and writes the editor's records from the EditValues the form collects. Validate runs the
 * character check, then the per-mode rules (which query the database through TdmPublic), then the
 * length check, and returns the first Refusal. BuildWrite turns the values into one INSERT or
 * UPDATE with bound values and a log text; it looks up supplier, product and staff names as ids
 * there, using -1 when a name is not found. Save runs that statement and its log in one
 * transaction.
 */
#include "masterdata/DBEditRules.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "masterdata/DBEditPages.h"
#include "masterdata/FieldLimits.h"

namespace DBEditRules {

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// PlainTitle goes with the duplicate refusals, Title with all the others.
const QString Title = QStringLiteral("系统提示!");
const QString PlainTitle = QStringLiteral("系统提示");
// A loaded record with this number, or a client whose ID is DefaultClientID, is the system's
// default record and is refused by checkParty.
const QString DefaultNumber = QStringLiteral("00000");
constexpr int DefaultClientID = 2;

// The refusal names its field by key, as the page table does.
Refusal refuse(const char* message, const char* field, const QString& title = Title) {
    return {S(message), title, S(field)};
}

// The first column of the first row, or nothing when there is no row (or
// the database refused the statement, which the data module has logged).
std::optional<QString> firstValue(TdmPublic& dm, const QString& statement,
                                  const QVariantList& values) {
    if (!dm.ExecSql2(statement, values, 1) || dm.qryCom2.eof())
        return std::nullopt;
    return dm.qryCom2.text(0);
}

bool exists(TdmPublic& dm, const QString& statement, const QVariantList& values) {
    return firstValue(dm, statement, values).has_value();
}

// Another row of the table with this number: an edit does not meet itself,
// even when only the case of its number changed.
bool numberTaken(TdmPublic& dm, const EditContext& context, const QString& sql,
                 const QVariantList& values) {
    // Example: editing record 5 with number A1 binds (A1, 5) to the sql plus AND ID <> ? LIMIT 1.
    // A new record runs the sql without the ID test.
    QString statement = sql;
    QVariantList bound = values;
    if (!context.isNew) {
        statement += QStringLiteral(" AND ID <> ?");
        bound.append(context.recordId.toLongLong());
    }
    return exists(dm, statement + QStringLiteral(" LIMIT 1"), bound);
}

// The comparison is exact: an unchanged number skips the duplicate query, while any change,
// including a change of case only, runs it.
bool numberChanged(const EditContext& context, const QString& number) {
    return number != context.loadedNo;
}

// This "-1" is written when a name finds no row; toLongLong then binds -1.
QString idOrMinusOne(const std::optional<QString>& id) {
    return id.value_or(QStringLiteral("-1"));
}

// Suppliers are the tabClient rows with CSFlag 1 (clients have 0); the first exact name match is
// taken.
QString supplierId(TdmPublic& dm, const QString& name) {
    return idOrMinusOne(firstValue(
        dm, QStringLiteral("SELECT ID FROM tabClient WHERE CSFlag = 1 AND ClientName = ? LIMIT 1"),
        {name}));
}

// The kept product when it still exists, else the product of that name.
QString productId(TdmPublic& dm, const QString& keptId, const QString& name) {
    // Example: a kept id 17 that is still in tabProduct is used as is. If it was deleted, or no id
    // was kept, the product with the typed name and the lowest ID is used, or -1 if there is none.
    if (!keptId.isEmpty())
        if (auto id = firstValue(dm, QStringLiteral("SELECT ID FROM tabProduct WHERE ID = ?"),
                                 {keptId.toLongLong()}))
            return *id;
    return idOrMinusOne(firstValue(
        dm, QStringLiteral("SELECT ID FROM tabProduct WHERE ProductName = ? ORDER BY ID LIMIT 1"),
        {name}));
}

// Only after the checks: a field they left unchecked and empty is 0.
QVariant amount(const QString& text) {
    // Text that does not parse becomes a default Money rather than an error.
    return NumberInput::parseNumber(text, NumberInput::Sign::Any).value_or(Money()).toVariant();
}

std::optional<Refusal> checkParty(TdmPublic& dm, const EditContext& context,
                                  const EditValues& values, bool client) {
    // Refusals come in a fixed order: default record, empty number, duplicate number, empty name,
    // then (clients only) a duplicate name on new records and the two amounts. Record 2 counts as
    // default only on the client page; the number 00000 counts on both pages.
    const bool isDefault =
        !context.isNew && (context.loadedNo == DefaultNumber ||
                           (client && context.recordId.toInt() == DefaultClientID));
    if (isDefault)
        return refuse("此记录为系统默认记录不能改变！", "ClientNO");
    const QString number = values.text(QStringLiteral("ClientNO"));
    if (number.trimmed().isEmpty())
        return client ? refuse("客户编号不能为空!", "ClientNO")
                      : refuse("供应商编号不能为空!", "ClientNO");
    // The duplicate test is per side, so a supplier may share a number with a client.
    const int flag = client ? 0 : 1;
    if (numberChanged(context, number) &&
        numberTaken(dm, context,
                    QStringLiteral("SELECT ID FROM tabClient WHERE CSFlag = ? AND ClientNO = ?"),
                    {flag, number}))
        return client ? refuse("客户编号不能重复！", "ClientNO", PlainTitle)
                      : refuse("供应商编号不能重复！", "ClientNO", PlainTitle);
    const QString name = values.text(QStringLiteral("ClientName"));
    if (name.trimmed().isEmpty())
        return client ? refuse("客户名称不能为空!", "ClientName")
                      : refuse("供应商名称不能为空!", "ClientName");
    if (!client)
        return std::nullopt;
    // Client names must be unique only when adding; an edit may keep or reuse a name.
    if (context.isNew &&
        exists(
            dm,
            QStringLiteral("SELECT ID FROM tabClient WHERE CSFlag = 0 AND ClientName = ? LIMIT 1"),
            {name}))
        return refuse("客户名称不能重复！", "ClientName", PlainTitle);
    if (!IsNonNegativeAmount(values.text(QStringLiteral("CreditDegree"))))
        return refuse("信誉额度非法!", "CreditDegree");
    if (!IsNonNegativeAmount(values.text(QStringLiteral("SaleMin"))))
        return refuse("预计销售额非法!", "SaleMin");
    return std::nullopt;
}

std::optional<Refusal> checkPage(TdmPublic& dm, const EditContext& context,
                                 const EditValues& values) {
    switch (context.mode) {
    case 1: {
        const QString number = values.text(QStringLiteral("PlaceNo"));
        // Only a changed number is tested for duplicates.
        if (numberChanged(context, number) &&
            numberTaken(dm, context, QStringLiteral("SELECT ID FROM tabPlace WHERE PlaceNo = ?"),
                        {number}))
            return refuse("编号不能重复！", "PlaceNo", PlainTitle);
        if (values.trimmed(QStringLiteral("PlaceName")).isEmpty())
            return refuse("名称不能为空!", "PlaceName");
        const int type = values.position(QStringLiteral("PosUseFlag"));
        if (type < 0)
            return refuse("请选择仓库类型!", "PosUseFlag");
        // numberTaken leaves the edited record out, so re-saving the current main warehouse passes
        // while a second main warehouse is refused.
        if (type == 0 &&
            numberTaken(dm, context, QStringLiteral("SELECT ID FROM tabPlace WHERE PosUseFlag = 0"),
                        {}))
            return refuse("只能有一个主仓库!", "PosUseFlag");
        return std::nullopt;
    }
    case 7:
        return checkParty(dm, context, values, true);
    case 8:
        return checkParty(dm, context, values, false);
    case 9: {
        const QString number = values.text(QStringLiteral("UnitNo"));
        if (number.trimmed().isEmpty())
            return refuse("承运商编号不能为空!", "UnitNo");
        if (numberChanged(context, number) &&
            numberTaken(dm, context, QStringLiteral("SELECT ID FROM tabTranUnit WHERE UnitNo = ?"),
                        {number}))
            return refuse("编号不能重复！", "UnitNo", PlainTitle);
        if (values.trimmed(QStringLiteral("UnitName")).isEmpty())
            return refuse("名称不能为空!", "UnitName");
        return std::nullopt;
    }
    // Only the quantity is checked here; supplier and product names become ids, or -1, at write
    // time.
    case 10:
        if (!IsNonNegativeAmount(values.text(QStringLiteral("PNumber"))))
            return refuse("数量非法!", "PNumber");
        return std::nullopt;
    case 12:
        if (values.trimmed(QStringLiteral("Supplier")).isEmpty())
            return refuse("供应商名称不能为空!", "Supplier");
        if (values.trimmed(QStringLiteral("Product")).isEmpty())
            return refuse("商品名称不能为空!", "Product");
        if (values.trimmed(QStringLiteral("Specs")).isEmpty())
            return refuse("商品规格不能为空!", "Specs");
        if (!IsNonNegativeAmount(values.text(QStringLiteral("Uprice"))))
            return refuse("数量非法!", "Uprice");
        return std::nullopt;
    case 18:
        if (values.trimmed(QStringLiteral("BankName")).isEmpty())
            return refuse("账户名称不能为空!", "BankName");
        return std::nullopt;
    case 19: {
        const QString ip = values.trimmed(QStringLiteral("LocalIP"));
        if (ip.isEmpty())
            return refuse("机器IP不能为空!", "LocalIP");
        // The trimmed IP is both checked here and written by BuildWrite, so surrounding spaces
        // cannot create a second row for one machine.
        if (exists(dm, QStringLiteral("SELECT SysID FROM tabPosSys WHERE LocalIP = ? LIMIT 1"),
                   {ip}))
            return refuse("该机器已经开通!", "LocalIP");
        return std::nullopt;
    }
    case 188: {
        if (values.trimmed(QStringLiteral("WorkName")).isEmpty())
            return refuse("工序名称不能为空!", "WorkName");
        const QString piece = values.trimmed(QStringLiteral("WorkPiece"));
        if (piece.isEmpty())
            return refuse("工价不能为空!", "WorkPiece");
        // The number keys still let "1-2" through; the price column takes numbers only.
        if (!NumberInput::parseNumber(piece, NumberInput::Sign::Any))
            return refuse("工价非法!", "WorkPiece");
        // An id exists only when a list item was picked, because collect gives ids only for combo
        // items that are actually chosen.
        if (values.id(QStringLiteral("WorkTypeId")).isEmpty())
            return refuse("工种不能为空!", "WorkTypeId");
        // The product needs both its text and the number kept from a pick. Typed text alone is
        // refused, because editing the text clears StepProduct.
        if (values.trimmed(QStringLiteral("Product")).isEmpty() ||
            values.id(QStringLiteral("Product")).isEmpty())
            return refuse("商品名称不能为空!", "Product");
        // A duplicate is the same work name with the same product, and it is tested on new records
        // only.
        if (context.isNew &&
            exists(dm,
                   QStringLiteral("SELECT Id FROM TabWorkProcedure WHERE WorkName = ? AND "
                                  "ProductGroupId = ? LIMIT 1"),
                   {values.text(QStringLiteral("WorkName")), values.id(QStringLiteral("Product"))}))
            return refuse("已有相同的计件工序资料！请重输！", "WorkName", PlainTitle);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Lengths are counted in code points, not UTF-16 units: with a limit of 50, fifty characters
// outside the BMP pass and 51 characters of any kind are refused. Hidden fields and fields with
// limit 0 are skipped.
std::optional<Refusal> checkLengths(const EditContext& context, const EditValues& values) {
    const DBEditPages::Page* page = DBEditPages::ForMode(context.mode);
    if (!page)
        return std::nullopt;
    for (const DBEditPages::Field& field : page->fields) {
        if (field.limit <= 0 || field.hidden)
            continue;
        const QString text = values.text(field.key);
        if (text.toUcs4().size() > field.limit)
            return Refusal{FieldLimits::TooLongMessage(field.label, field.limit),
                           FieldLimits::Title, field.key};
    }
    return std::nullopt;
}

// Before any check reads the database with them: PostgreSQL refuses a NUL.
std::optional<Refusal> checkCharacters(const EditContext& context, const EditValues& values) {
    const DBEditPages::Page* page = DBEditPages::ForMode(context.mode);
    if (!page)
        return std::nullopt;
    // Every shown field is tested, whether or not it has a limit; the key of the first failing
    // field is returned.
    for (const DBEditPages::Field& field : page->fields)
        if (!field.hidden && !TextInput::acceptable(values.text(field.key), false))
            return Refusal{TextInput::ControlMessage, FieldLimits::Title, field.key};
    return std::nullopt;
}

// Builds the 13 shared values in the column order of both statements: number, name, grade, the
// TypeID position (-1 when none is chosen) and nine texts.
QVariantList partyValues(const EditValues& v) {
    QVariantList list;
    for (const char* key : {"ClientNO", "ClientName", "ClGrdID"})
        list.append(v.text(S(key)));
    list.append(v.position(QStringLiteral("TypeID")));
    for (const char* key : {"ManName", "Phone", "Fax", "Mobile", "ImpInfo", "AccountNo", "DutiesNo",
                            "Address", "Commerce"})
        list.append(v.text(S(key)));
    return list;
}

// A new client binds ID, the 13 shared values, CreditDegree, Remark, the class and SaleMin to 18
// marks, with AccountRec and CSFlag written as literal 0. A new supplier binds ID, the 13 values
// and Remark to 15 marks, with CreditDegree and AccountRec as 0 and CSFlag as 1. An edit sets the
// 13 values plus Remark, and for clients also the two amounts, with the record ID bound last.
EditWrite writeParty(const EditContext& context, const EditValues& v, const QString& newId,
                     bool client) {
    const QString number = v.text(QStringLiteral("ClientNO"));
    const QString name = v.text(QStringLiteral("ClientName"));
    QVariantList values = partyValues(v);
    const QString remark = v.text(QStringLiteral("Remark"));
    if (context.isNew) {
        EditWrite write;
        write.logType = QStringLiteral("增加");
        write.logText = (client ? S("增加客户") : S("增加供应商")) + name;
        values.prepend(newId.toLongLong());
        if (client) {
            // An empty class is written as 0, and text that is not a number also gives 0 through
            // toInt.
            const QString cls = context.clientClass.trimmed();
            write.statement = QStringLiteral(
                "INSERT INTO tabClient (ID, ClientNO, ClientName, ClGrdID, TypeID, ManName, "
                "Phone, Fax, Mobile, ImpInfo, AccountNo, DutiesNo, Address, Commerce, "
                "CreditDegree, AccountRec, Remark, CSFlag, classID, SaleMin) VALUES (?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?)");
            values << amount(v.text(QStringLiteral("CreditDegree"))) << remark
                   << (cls.isEmpty() ? 0 : cls.toInt())
                   << amount(v.text(QStringLiteral("SaleMin")));
        } else {
            write.statement = QStringLiteral(
                "INSERT INTO tabClient (ID, ClientNO, ClientName, ClGrdID, TypeID, ManName, "
                "Phone, Fax, Mobile, ImpInfo, AccountNo, DutiesNo, Address, Commerce, "
                "CreditDegree, AccountRec, Remark, CSFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, 0, 0, ?, 1)");
            values << remark;
        }
        write.values = values;
        return write;
    }
    EditWrite write;
    write.logType = QStringLiteral("修改");
    write.logText =
        S("修改编号为") + number + S("名称为") + name + (client ? S("的客户") : S("的供应商"));
    QString columns = QStringLiteral(
        "UPDATE tabClient SET ClientNO = ?, ClientName = ?, ClGrdID = ?, TypeID = ?, ManName = "
        "?, Phone = ?, Fax = ?, Mobile = ?, ImpInfo = ?, AccountNo = ?, DutiesNo = ?, Address = "
        "?, Commerce = ?, Remark = ?");
    values << remark;
    if (client) {
        columns += QStringLiteral(", CreditDegree = ?, SaleMin = ?");
        values << amount(v.text(QStringLiteral("CreditDegree")))
               << amount(v.text(QStringLiteral("SaleMin")));
    }
    write.statement = columns + QStringLiteral(" WHERE ID = ?");
    values << context.recordId.toLongLong();
    write.values = values;
    return write;
}

// INSERT INTO table (columns) VALUES (?...) or UPDATE table SET column = ? ... WHERE key = ?.
EditWrite plainWrite(const EditContext& context, const QString& table, const QStringList& columns,
                     QVariantList values, const QString& key) {
    EditWrite write;
    if (context.isNew) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        write.statement = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                          columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                          marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        write.logType = QStringLiteral("增加");
    } else {
        write.statement = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                          columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ") +
                          key + QStringLiteral(" = ?");
        values.append(context.recordId.toLongLong());
        write.logType = QStringLiteral("修改");
    }
    write.values = values;
    return write;
}

} // namespace

// Accepts any text that NumberInput::parseNumber accepts with its default sign argument; text it
// cannot parse fails.
bool IsNonNegativeAmount(const QString& text) {
    return NumberInput::parseNumber(text).has_value();
}

// The first refusal wins. The page rules, which query the database, see only text that passed the
// character test, and lengths are checked last.
std::optional<Refusal> Validate(TdmPublic& dm, const EditContext& context,
                                const EditValues& values) {
    if (auto refusal = checkCharacters(context, values))
        return refusal;
    if (auto refusal = checkPage(dm, context, values))
        return refusal;
    return checkLengths(context, values);
}

// Returns a counter number per mode, and -1 for every unlisted mode; among the table's modes, the
// unlisted ones are 9, 10, 18, 19 and 188.
int NewIdCounter(int mode) {
    switch (mode) {
    case 1:
        return 43;
    case 7:
    case 8:
        return 42;
    case 12:
        return 0;
    default:
        return -1;
    }
}

// Builds the statement for the page of context.mode, with values in column order. It returns
// nullopt for an unknown mode and when editing a POS terminal. newId is used only on new records
// of modes 1, 7, 8 and 12.
std::optional<EditWrite> BuildWrite(TdmPublic& dm, const EditContext& context, const EditValues& v,
                                    const QString& newId) {
    const bool isNew = context.isNew;
    switch (context.mode) {
    case 1: {
        const QString number = v.text(QStringLiteral("PlaceNo"));
        const QString name = v.text(QStringLiteral("PlaceName"));
        QStringList columns{QStringLiteral("PlaceNo"),   QStringLiteral("PlaceName"),
                            QStringLiteral("Remark"),    QStringLiteral("ManName"),
                            QStringLiteral("Tel"),       QStringLiteral("Fax"),
                            QStringLiteral("PosUseFlag")};
        QVariantList values{number,
                            name,
                            v.text(QStringLiteral("Remark")),
                            v.text(QStringLiteral("ManName")),
                            v.text(QStringLiteral("Tel")),
                            v.text(QStringLiteral("Fax")),
                            v.position(QStringLiteral("PosUseFlag"))};
        // Only a new warehouse writes its ID; an edit updates the other columns through WHERE ID.
        if (isNew) {
            columns.prepend(QStringLiteral("ID"));
            values.prepend(newId.toLongLong());
        }
        EditWrite write =
            plainWrite(context, QStringLiteral("tabPlace"), columns, values, QStringLiteral("ID"));
        write.logText = isNew ? QString(S("增加仓库编号为") + number + S(",仓库名称为") + name)
                              : QString(S("修改仓库编号为") + number + S("名称为") + name);
        return write;
    }
    case 7:
    case 8:
        return writeParty(context, v, newId, context.mode == 7);
    case 9: {
        const QString name = v.text(QStringLiteral("UnitName"));
        QStringList columns{QStringLiteral("UnitNo"),  QStringLiteral("UnitName"),
                            QStringLiteral("UnitMan"), QStringLiteral("TEL"),
                            QStringLiteral("ZIP"),     QStringLiteral("Address"),
                            QStringLiteral("Remark")};
        QVariantList values;
        // Carrier keys equal their column names, so values are read by column name; no ID is
        // written for a new carrier.
        for (const QString& column : columns)
            values.append(v.text(column));
        EditWrite write = plainWrite(context, QStringLiteral("tabTranUnit"), columns, values,
                                     QStringLiteral("ID"));
        write.logText = (isNew ? S("增加承运商") : S("修改承运商")) + name;
        return write;
    }
    case 10: {
        const QString product = v.text(QStringLiteral("Product"));
        const QString supplier = v.text(QStringLiteral("Supplier"));
        QStringList columns{
            QStringLiteral("PrdtID"),  QStringLiteral("SupplyID"),      QStringLiteral("NoteDate"),
            QStringLiteral("PNumber"), QStringLiteral("QsType"),        QStringLiteral("QsDes"),
            QStringLiteral("SAnswer"), QStringLiteral("SAnswerDegree"), QStringLiteral("FinFlag")};
        // The product id is the chosen item's id if it still exists, otherwise it is found by
        // name; a supplier or product found nowhere is written as -1. NoteDate comes from the date
        // edit's date, not its text.
        QVariantList values{productId(dm, v.id(QStringLiteral("Product")), product).toLongLong(),
                            supplierId(dm, supplier).toLongLong(),
                            v.date(QStringLiteral("NoteDate")),
                            amount(v.text(QStringLiteral("PNumber"))),
                            v.text(QStringLiteral("QsType")),
                            v.text(QStringLiteral("QsDes")),
                            v.text(QStringLiteral("SAnswer")),
                            v.text(QStringLiteral("SAnswerDegree")),
                            v.text(QStringLiteral("FinFlag"))};
        EditWrite write = plainWrite(context, QStringLiteral("tabPrdtTract"), columns, values,
                                     QStringLiteral("ID"));
        write.logText =
            isNew ? QString(S("增加供应商") + supplier + S("的质量跟踪"))
                  : QString(S("修改供应商") + supplier + S("产品为") + product + S("的质量跟踪表"));
        return write;
    }
    case 12: {
        const QString product = v.text(QStringLiteral("Product"));
        const QString staff = v.text(QStringLiteral("ManName"));
        // The salesman is matched by name to the lowest ManID, or -1 when there is no match.
        const QString manId = idOrMinusOne(firstValue(
            dm, QStringLiteral("SELECT ManID FROM tabMan WHERE ManName = ? ORDER BY ManID LIMIT 1"),
            {staff}));
        QStringList columns{QStringLiteral("SupplyID"), QStringLiteral("DuctID"),
                            QStringLiteral("SDate"),    QStringLiteral("Uprice"),
                            QStringLiteral("Remark"),   QStringLiteral("ManID")};
        QVariantList values{supplierId(dm, v.text(QStringLiteral("Supplier"))).toLongLong(),
                            productId(dm, v.id(QStringLiteral("Product")), product).toLongLong(),
                            v.date(QStringLiteral("SDate")),
                            amount(v.text(QStringLiteral("Uprice"))),
                            v.text(QStringLiteral("Remark")),
                            manId};
        // For a new enquiry, newId goes to WholeNo rather than to ID.
        if (isNew) {
            columns.append(QStringLiteral("WholeNo"));
            values.append(newId.toLongLong());
        }
        EditWrite write = plainWrite(context, QStringLiteral("tabAskPrice"), columns, values,
                                     QStringLiteral("ID"));
        // The enquiry logs an add for an edit too.
        write.logType = QStringLiteral("增加");
        write.logText = S("增加商品询价") + product;
        return write;
    }
    case 18: {
        const QString name = v.text(QStringLiteral("BankName"));
        QStringList columns{QStringLiteral("BankName"), QStringLiteral("TypeID"),
                            QStringLiteral("ImpInfo"), QStringLiteral("AccountNo"),
                            QStringLiteral("Tel")};
        // A radio pair with nothing checked writes 0; the position is stored as text.
        QVariantList values{name, QString::number(qMax(0, v.position(QStringLiteral("TypeID")))),
                            v.text(QStringLiteral("ImpInfo")), v.text(QStringLiteral("AccountNo")),
                            v.text(QStringLiteral("Tel"))};
        EditWrite write =
            plainWrite(context, QStringLiteral("tabBank"), columns, values, QStringLiteral("ID"));
        write.logText =
            isNew ? QString(S("增加账户") + name) : QString(S("修改账户为") + name + S("的账户"));
        return write;
    }
    case 19: {
        // Terminals are only ever added; an edit yields nothing to save.
        if (!isNew)
            return std::nullopt;
        EditWrite write;
        write.statement = QStringLiteral(
            "INSERT INTO tabPosSys (HostIP, LocalIP, IsWork, WorkMoney, InitMoney, WorkCount, "
            "WorkBackMoney, WorkOutMoney) VALUES (?, ?, 0, 0, 0, 0, 0, 0)");
        // HostIP comes from the hidden field's text, the counters start at 0, and no log text is
        // set, so Save writes no log row.
        write.values = {v.text(QStringLiteral("HostIP")), v.trimmed(QStringLiteral("LocalIP"))};
        write.logType = QStringLiteral("增加");
        return write;
    }
    case 188: {
        const QString name = v.text(QStringLiteral("WorkName"));
        const QString product = v.id(QStringLiteral("Product"));
        QStringList columns{QStringLiteral("WorkName"), QStringLiteral("WorkTypeId"),
                            QStringLiteral("WorkPiece"), QStringLiteral("ProductGroupId"),
                            QStringLiteral("Remark")};
        // ProductGroupId receives the product number kept from the work picker, as text.
        QVariantList values{name, v.id(QStringLiteral("WorkTypeId")).toLongLong(),
                            amount(v.text(QStringLiteral("WorkPiece"))), product,
                            v.text(QStringLiteral("Remark"))};
        EditWrite write = plainWrite(context, QStringLiteral("TabWorkProcedure"), columns, values,
                                     QStringLiteral("Id"));
        // Only edits get a log text, so a new work step is saved without a log row.
        if (!isNew)
            write.logText = S("修改工序名称为") + name + S("商品名称Id") + product;
        return write;
    }
    default:
        return std::nullopt;
    }
}

// Runs one write in a transaction. Any failure returns false before the commit; success returns
// the commit's result.
bool Save(TdmPublic& dm, const EditContext& context, const EditWrite& write) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(write.statement, write.values))
        return false;
    // An UPDATE that met no row saved nothing (another user deleted the record).
    if (!context.isNew && dm.qryCom1.rowsAffected() == 0)
        return false;
    // The log row goes with the save; a log that cannot be written does not undo it.
    if (!write.logText.isEmpty())
        dm.LogOperation(write.logType, context.caption, write.logText);
    return guard.commit();
}

} // namespace DBEditRules
