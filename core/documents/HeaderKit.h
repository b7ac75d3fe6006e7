#pragma once

#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

// The small pieces the document windows build their headers from: the
// named controls (the window filters their keys), the pick lists read from
// the database, and the type-ahead of the client and salesman boxes.
namespace HeaderKit {

// Not named S: the sources that include this keep their own file-local S,
// and a unity batch renames each of those per file.
inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

inline QComboBox* combo(QObject* filter, const char* name, bool editable, int maxLength = 50) {
    auto* box = new QComboBox;
    box->setObjectName(utf8(name));
    box->setEditable(editable);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(maxLength);
        box->lineEdit()->installEventFilter(filter);
    }
    box->installEventFilter(filter);
    return box;
}

inline QLineEdit* edit(QObject* filter, const char* name, int maxLength) {
    auto* line = new QLineEdit;
    line->setObjectName(utf8(name));
    line->setMaxLength(maxLength);
    line->installEventFilter(filter);
    return line;
}

inline QDateEdit* date(QObject* filter, const char* name) {
    auto* d = new DateInput;
    d->setObjectName(utf8(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(utf8("yyyy-MM-dd"));
    d->installEventFilter(filter);
    return d;
}

inline QLabel* title(const QString& text) {
    auto* label = new QLabel(text);
    QFont big = label->font();
    big.setPointSize(16);
    big.setBold(true);
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
inline QLabel* title(const char* text) {
    return title(utf8(text));
}

// Items of a code list (tabGramCode) in their order.
inline void fillCodes(QComboBox* box, int typeId, bool emptyFirst) {
    box->clear();
    if (emptyFirst)
        box->addItem(QString());
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, utf8("SELECT MyCode FROM tabGramCode WHERE TypeID = ? ORDER BY RecordID"),
            {typeId}, 1))
        for (; !query.eof(); query.next())
            box->addItem(query.text(0));
}

// Clients (CSFlag 0) or suppliers (1): the name, the ID as data, the credit
// limit as UserRole + 1.
inline void fillParties(QComboBox* box, int csFlag) {
    box->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query,
                             utf8("SELECT ID, ClientName, CreditDegree FROM tabClient "
                                  "WHERE CSFlag = ? ORDER BY ID"),
                             {csFlag}, 1))
        for (; !query.eof(); query.next()) {
            box->addItem(query.text(1), query.text(0));
            box->setItemData(box->count() - 1, QVariant::fromValue(query.money(2)),
                             Qt::UserRole + 1);
        }
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

inline void fillMen(QComboBox* box) {
    box->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, utf8("SELECT ManID, ManName FROM tabMan ORDER BY ManName"), {},
                             1))
        for (; !query.eof(); query.next())
            box->addItem(query.text(1), query.text(0));
}

// The ID of the item whose text the box shows; `none` when it names no item.
inline QString itemId(const QComboBox* box, const QString& none) {
    const int index = box->findText(box->currentText(), Qt::MatchFixedString);
    return index >= 0 ? box->itemData(index).toString() : none;
}

// Enter in a pick box: the typed text by name, then by pinyin initials.
inline bool searchList(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    const QString typed = box->currentText();
    int index = FindListItem(items, typed, false);
    if (index < 0)
        index = FindListItem(items, typed, true);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

inline QString moneyText(Money amount) {
    return utf8("￥") + FooterGrid::groupedText(amount, 2);
}
inline QString priceText(Money value) {
    return FormatValue(NumberKind::Price, QVariant::fromValue(value));
}
inline QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}
inline QString amountText(Money value) {
    return FormatValue(NumberKind::Money, QVariant::fromValue(value));
}
inline QString signedMoney(Money value) {
    return DisplayFormat::format(utf8("￥,0.00;-￥,0.00"), value);
}

// The contact values of a client or supplier for printing.
inline QHash<QString, QString> partyContacts(const QString& partyId) {
    QHash<QString, QString> v;
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query,
            utf8("SELECT Phone, Fax, ManName, Mobile, impInfo, accountNo, Commerce "
                 "FROM tabClient WHERE ID = ?"),
            {partyId.toLongLong()}, 1) &&
        !query.eof()) {
        v[utf8("Tel")] = query.text(0);
        v[utf8("Fax")] = query.text(1);
        v[utf8("Who")] = query.text(2);
        v[utf8("Zip")] = query.text(3);
        v[utf8("Bank")] = query.text(4);
        v[utf8("BankNo")] = query.text(5);
        v[utf8("ClientAdd")] = query.text(6);
    }
    return v;
}

} // namespace HeaderKit
