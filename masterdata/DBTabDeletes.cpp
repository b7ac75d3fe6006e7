/*
 * tb1_delClick deletes the focused record of the window's mode. It checks that the mode deletes
 * and that a row exists, then runs per-mode guards: reference checks against other tables, powers,
 * and a read of the document. Next it asks the user, runs the mode's statements in a
 * TransactionGuard and commits only if every one succeeded. A failure reports the refusal found
 * inside the transaction or a generic message. Success reloads the list and logs the text the mode
 * set.
 */
#include "masterdata/ClientDeleteCheck.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabButtons.h"
#include "masterdata/ReferenceCheck.h"

#include "core/ledger/DeleteGuards.h"
#include "core/ledger/GoodsReceiptDeletion.h"
#include "core/ledger/SaleDeletion.h"
#include "core/ledger/StockPostings.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QItemSelectionModel>

// Deleting rows of the record browser: the guards of the list, the question,
// then every statement in one transaction, and the log row after success.

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString GuardTitle = QStringLiteral("系统提示！");

bool refuse(const QString& text) {
    Prompt::warning(text, GuardTitle);
    return false;
}

// An empty refusal lets the delete through. Any other text is shown as a warning, and refuse
// always returns false.
bool passes(const QString& refusal) {
    return refusal.isEmpty() || refuse(refusal);
}

// FirstReference gets the checks as a span, and its answer is the refusal text, empty when nothing
// refers to the id.
bool allowedBy(const QString& id, std::initializer_list<ReferenceCheck> checks) {
    return passes(FirstReference(*dmPublic, id, std::span(checks.begin(), checks.size())));
}

// A document's key and serial as stored.
struct Document {
    QString id;
    QString wholeNo;
    int saleFlag = 0;
};

// The id is bound as an integer. The result is false when the query fails or finds no row. The
// second column is read only if the statement selects one, so a receipt keeps saleFlag 0.
bool readDocument(const char* statement, const QString& id, Document* document) {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, QString::fromLatin1(statement), {id.toLongLong()}, 1) ||
        query.eof())
        return false;
    document->id = id;
    document->wholeNo = query.text(0);
    document->saleFlag = query.fieldCount() > 1 ? query.integer(1) : 0;
    return true;
}

bool run(const char* statement, const QVariantList& values) {
    return dmPublic->ExecSql(QString::fromLatin1(statement), values);
}

} // namespace

void TfrmDBTab::tb1_delClick() {
    // Modes 5 and 6 never delete: with no row they say so, and otherwise they return silently.
    if (Mode == 5 || Mode == 6) {
        if (!HasCurrentRow())
            Prompt::information(S("没有记录可以删除!"));
        return;
    }
    if (!IsDeleteMode(Mode))
        return;
    if (!HasCurrentRow()) {
        Prompt::information(S("没有记录可以删除!"));
        return;
    }
    const QString id = CurrentKey();
    Document document;
    switch (Mode) {
    case 1:
        // Keys "1" in modes 1 and 8 and "2" in mode 7 are refused silently, with no message.
        if (id == QLatin1String("1"))
            return;
        if (!allowedBy(id, {{"TabStoreDuct", "PlaceID", "在商品明细中有该仓库的记录，不能删除！"}}))
            return;
        break;
    case 7:
        if (id == QLatin1String("2") || !CanDeleteClient(*dmPublic, id))
            return;
        break;
    case 8:
        if (id == QLatin1String("1"))
            return;
        if (!allowedBy(id, {{"TabInOrder", "ClientID", "采购订单中有该供应商的记录，不能删除！"},
                            {"tabComeIn", "SupplyID", "采购开单中有该供应商的记录，不能删除！"},
                            {"tabPay", "SupplyID", "采购付款中有该供应商的记录，不能删除！"},
                            {"tabComeInBack", "ClientID", "采购退货中有该供应商的记录，不能删除！"},
                            // A prepaid balance would be left with no party to draw on it.
                            {"tabRemain", "ClientID", "预付款中有该供应商的记录，不能删除！"}}))
            return;
        break;
    case 9:
        if (!allowedBy(id,
                       {{"tabTranPay", "TranUnitID", "运输管理中有该承运商的记录，不能删除！"}}))
            return;
        break;
    case 18:
        if (!allowedBy(id, {{"TabMoney", "BankID", "现金银行明细帐中有该账户的记录，不能删除！"}}))
            return;
        break;
    case 19:
        // A terminal whose status column reads "1" cannot be deleted.
        if (CurrentText(S("状态")) == QLatin1String("1")) {
            refuse(S("该机器在工作状态，不能删除！"));
            return;
        }
        break;
    case 3:
        // Only where the receipt's own window would delete it.
        if (!frmMain || !frmMain->HasPower(402)) {
            Prompt::information(S("您没有被授权使用该功能！"));
            return;
        }
        if (!readDocument("SELECT WholeNo FROM tabComeIn WHERE ComeInID = ?", id, &document) ||
            !passes(ReceiptDeleteRefusal(*dmPublic, id)))
            return;
        break;
    case 4:
        if (!readDocument("SELECT WholeNo, SaleFlag FROM tabSales WHERE SaleID = ?", id, &document))
            return;
        // A sale with a nonzero SaleFlag needs power 418; otherwise it needs 406.
        if (!frmMain || !frmMain->HasPower(document.saleFlag != 0 ? 418 : 406)) {
            Prompt::information(S("您没有被授权使用该功能！"));
            return;
        }
        if (!passes(SaleDeleteRefusal(*dmPublic, id)))
            return;
        break;
    default:
        break;
    }

    PromptRequest question;
    question.title = S("警告!");
    question.text = Mode == 30 ? S("是否要删除该所选记录?") : S("是否要删除该记录?");
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::OkCancel;
    // No is the default answer, and any answer but Ok abandons the delete.
    question.defaultNo = true;
    if (Prompt::show(question) != PromptAnswer::Ok)
        return;

    QString log;
    QString refused; // a refusal found again inside the delete's transaction
    bool done = false;
    {
        TransactionGuard guard(dmPublic->acnDB);
        // ok starts as whether the transaction began. Each statement is chained with &&, so after
        // the first failure no further statement runs.
        bool ok = guard.begun();
        // QString::toLongLong gives 0 for non-numeric text, so a key that is not a number binds 0.
        const QVariant key = id.toLongLong();
        switch (Mode) {
        case 1:
            log = S("删除仓库") + CurrentText(S("仓库名称"));
            ok = ok && run("DELETE FROM tabPlace WHERE ID = ?", {key});
            break;
        case 3:
            log = S("删除编号为") + CurrentText(S("入库单据号")) + S("入库单");
            // The receipt window's own delete: asked again once the receipt is locked.
            ok = ok && DeleteGoodsReceipt(*dmPublic, id, &refused);
            break;
        case 4:
            log = S("删除编号为") + CurrentText(S("销售单据号")) + S("销售单");
            // The bill windows' own delete: a cash sale gives its orders back.
            ok = ok && DeleteSaleDocument(*dmPublic, id);
            break;
        case 7:
            log = S("删除客户") + CurrentText(S("客户名称"));
            ok = ok && run("DELETE FROM tabClient WHERE CSFlag = 0 AND ID = ?", {key});
            break;
        case 8:
            log = S("删除供应商") + CurrentText(S("供应商"));
            ok = ok && run("DELETE FROM tabClient WHERE CSFlag = 1 AND ID = ?", {key});
            break;
        case 9:
            log = S("删除供应商") + CurrentText(S("承运商名称"));
            ok = ok && run("DELETE FROM tabTranUnit WHERE ID = ?", {key});
            break;
        case 10:
            log = S("删除供应商为") + CurrentText(S("供应商")) + S("质量跟踪表");
            ok = ok && run("DELETE FROM tabPrdtTract WHERE ID = ?", {key});
            break;
        case 12:
            log = S("删除供应商为") + CurrentText(S("供应商")) + S("商品询价表");
            ok = ok && run("DELETE FROM tabAskPrice WHERE ID = ?", {key});
            break;
        case 18:
            log = S("删除账户") + CurrentText(S("账户名称"));
            ok = ok && run("DELETE FROM tabBank WHERE ID = ?", {key});
            break;
        case 19:
            // Mode 19 sets no log text, so no log row is written for it.
            ok = ok && run("DELETE FROM TabPosSys WHERE SysID = ?", {key});
            break;
        case 30: {
            // Mode 30 deletes every selected row and falls back to the current row when nothing is
            // selected. Each key is read from the model's key column rather than from CurrentKey.
            // No log text is set.
            QList<int> rows;
            for (const QModelIndex& index : mainGrid()->selectionModel()->selectedRows())
                rows << index.row();
            if (rows.isEmpty())
                rows << CurrentRow();
            for (int row : rows) {
                const QVariant rowKey = mainModel()->cell(row, Definition().keyColumn);
                ok = ok && run("DELETE FROM TabOperRecord WHERE ID = ?", {rowKey});
            }
            break;
        }
        case 188:
            log = S("删除工序") + CurrentText(S("工序名称"));
            ok = ok && run("DELETE FROM TabWorkProcedure WHERE Id = ?", {key});
            break;
        default:
            // A mode without a statement of its own counts as a failed delete.
            ok = false;
            break;
        }
        // done needs both a successful run of every statement and a successful commit.
        done = ok && guard.commit();
    }
    if (!done) {
        // Only the receipt deletion fills refused; every other failure shows the generic message.
        Prompt::warning(refused.isEmpty() ? S("删除失败！") : refused);
        return;
    }
    // Mode 30 is loaded again in full because several rows may be gone. The other modes reload in
    // place and stay at the current row's position.
    if (Mode == 30)
        LoadMode(Mode, QString(), QVariantList());
    else
        ReloadAt(CurrentRow());
    // The log row is written only after a successful delete, and only when the mode set a text.
    if (!log.isEmpty())
        dmPublic->LogOperation(S("删除"), Caption(), log);
}
