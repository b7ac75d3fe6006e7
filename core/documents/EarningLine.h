#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QList>
#include <QString>

// One income or expense line of a document (other income and expenses, the
// expense allocation): a type of the income and expense tree, an amount and
// a remark, with the edit states of LineState.
struct EarnSub {
    QString ID; // the stored line's row key; empty for a new line
    QString EarningID;
    QString eType; // type code, tabEarningType.ID
    Money CMoney;
    QString remark;
    qint32 EditState = LineState::New;
    // The expense claim (tabTransport.ID) the line was taken from; empty for none.
    QString ClaimID;
};

// What such a document adds up: the lines not deleted; a line below 0 is kept
// but counts 0.
inline Money EarningTotal(const QList<EarnSub>& lines) {
    Money total;
    for (const EarnSub& line : lines) {
        if (line.EditState < LineState::Deleted && !line.CMoney.isNegative())
            total += line.CMoney;
    }
    return total;
}

// A document whose income and expense lines the line editor fills. `index`
// is the line's position in the owner's list, deleted lines included, as the
// owner handed it to the editor.
class EarningLineOwner {
public:
    virtual ~EarningLineOwner() = default;
    // Appends a line in `state` (the editor passes LineState::New).
    virtual void AddLine(int state, const QString& typeId, Money amount, const QString& remark) = 0;
    // Overwrites a line; a new line stays new, any other takes `state`.
    virtual void ChangeLine(int index, int state, Money amount, const QString& remark,
                            const QString& typeId) = 0;
    // A new line leaves the list, any other is marked deleted; redraws.
    virtual void DeleteLine(int index) = 0;
    virtual void ShowLines() = 0;
    // True when a typed amount must be whole cents (money that moves); the
    // editor then refuses more places instead of rounding them.
    virtual bool takesWholeCents() const { return false; }
};

// The line editor as its owners see it: a modal dialog made through the
// window registry ("TFrmEarningEdit") that hands every line back to the owner.
class EarningLineEditor {
public:
    virtual ~EarningLineEditor() = default;
    // The document the lines go to; null leaves the editor without one (it then refuses to hand
    // lines on).
    virtual void SetOwner(EarningLineOwner* owner) = 0;
    // Fills the type tree with the root and the types of `kind` (1 income, 0 expense) and opens
    // the editor for a new line or for the line at `index`.
    virtual void InitEdit(bool isNew, int kind, int index) = 0;
    // The line being changed.
    virtual void SetLine(const QString& typeId, const QString& typeName, Money amount,
                         const QString& remark) = 0;
};
