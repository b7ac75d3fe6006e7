#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TdmPublic;

// One discount or special-price rule handed from the list to its editor.
struct tagRebate {
    QString ID;
    qint32 RType = 0;
    QString ProductText; // name + " (" + specs + ")"
    QString PartyText;   // client name, or the credit grade of a kind-1 rule
    Money Rebate;
    Money SellPrice;
    QDate SDate;
    QDate EDate;
    QString Remark;
    QString PartyKind; // "客户" or "供应商"
};

// A rule as the editor stores it: the keys its kind uses, the rest empty.
struct RebateRecord {
    QString id;
    int kind = 0;
    QString productId = QStringLiteral("-1");
    QString clientId = QStringLiteral("-1");
    QString grade;
    QDate from;
    QDate to;
    Money rebate;
    Money sellPrice;
    QString remark;
};

// The discount rules of tabRebate: one rule per kind and key, whatever its
// period; each write is one statement with bound values.
namespace RebateRules {

inline const QString DuplicateText = QStringLiteral("已有此种折扣设置了!");
inline const int RuleCounter = 44;

// True when another rule of the kind has the same key (a failed lookup
// counts as one, so nothing is doubled on a doubt).
bool hasSameKey(TdmPublic& dm, const RebateRecord& rule);
// A new rule takes its ID from counter 44 (drawn on its own, outside any save).
bool insert(TdmPublic& dm, RebateRecord& rule);
bool update(TdmPublic& dm, const RebateRecord& rule);
// Deletes the rules, each with an operation-log row ("删除", the window, "编号为" + ID).
bool remove(TdmPublic& dm, const QStringList& ids, const QString& windowCaption);

} // namespace RebateRules
