/*
 * Reverses one bill in red ink after the user confirms and fills in a date, a staff member and a
 * remark. The constructor builds the form and fills the staff list. The list window is expected to
 * call SetMode and setBillNo before OK is pressed, because DoStrike reads m_mode and the read-only
 * bill-number field. DoStrike asks for confirmation, validates with CheckInput, packs the fields
 * into a StrikeInput and runs the action StrikeRules builds through a DocumentController. When
 * that run is refused, explainFailure picks the message from the outcome's shortages, its refusal
 * text or a fresh pair of checks.
 */
#include "masterdata/un_Strike.h"

#include "core/documents/DocumentController.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/TextInput.h"
#include "masterdata/StrikeRules.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_Strike::Tfm_Strike(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fm_Strike"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtBillNo = new QLineEdit(this);
    edtBillNo->setReadOnly(true);
    dtpStrikeDate = new DateInput(this);
    dtpStrikeDate->setCalendarPopup(true);
    dtpStrikeDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The minimum date together with the blank special-value text makes a date at the minimum show
    // as empty; CheckInput treats that as "no date".
    dtpStrikeDate->setMinimumDate(QDate(1900, 1, 1));
    dtpStrikeDate->setSpecialValueText(QStringLiteral(" "));
    // Starts at today, so the common case needs no typing.
    dtpStrikeDate->setDate(QDate::currentDate());
    cbMan = new QComboBox(this);
    memRemark = new QPlainTextEdit(this);
    memRemark->setFixedHeight(80);
    form->addRow(QStringLiteral("单 据 号："), edtBillNo);
    form->addRow(QStringLiteral("冲单日期："), dtpStrikeDate);
    form->addRow(QStringLiteral("冲 单 人："), cbMan);
    form->addRow(QStringLiteral("备    注："), memRemark);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The lambda reads m_mode when clicked, not when connected, so a SetMode call after
    // construction still takes effect.
    connect(btnOK, &QPushButton::clicked, this, [this] { DoStrike(m_mode); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 260);
    loadStaff();
}

// When dmPublic is null or the query fails, the combo stays empty; CheckInput then refuses with
// "姓名不能为空！" because the current index is -1.
void Tfm_Strike::loadStaff() {
    cbMan->clear();
    if (!dmPublic || !dmPublic->OpenSel(QStringLiteral("SELECT ManName, ManID FROM TabMan")))
        return;
    DataQuery& query = dmPublic->qrySelCom;
    while (!query.eof()) {
        // The shown text is ManName and the item data is ManID, which DoStrike sends as
        // input.manId.
        cbMan->addItem(query.text(0), query.text(1));
        query.next();
    }
    // Preselects the first staff member so the name check passes without a choice.
    if (cbMan->count() > 0)
        cbMan->setCurrentIndex(0);
}

void Tfm_Strike::SetMode(int mode) {
    m_mode = mode;
    setWindowTitle(GetStrikeCaption(mode));
}

QString Tfm_Strike::GetStrikeCaption(int mode) {
    return StrikeRules::captionOf(mode);
}

void Tfm_Strike::setBillNo(const QString& billNo) {
    edtBillNo->setText(billNo);
}

bool Tfm_Strike::CheckInput() {
    if (!TextInput::checkFields(this))
        return false;
    // Either test counts as empty: a date at or below 1900-01-01 (shown as the blank special
    // text), or display text that trims to nothing.
    if (dtpStrikeDate->date() <= dtpStrikeDate->minimumDate() ||
        dtpStrikeDate->text().trimmed().isEmpty()) {
        Prompt::warning(QStringLiteral("反冲日期不能为空！"));
        dtpStrikeDate->setFocus();
        return false;
    }
    if (cbMan->currentIndex() < 0) {
        Prompt::warning(QStringLiteral("姓名不能为空！"));
        cbMan->setFocus();
        return false;
    }
    // Counts QString code units against RemarkLimit (50), so a 51-character remark is refused and
    // focus returns to the memo.
    if (memRemark->toPlainText().size() > RemarkLimit) {
        Prompt::warning(QStringLiteral("备注不能超过50个字符!"));
        memRemark->setFocus();
        return false;
    }
    return true;
}

bool Tfm_Strike::DoStrike(int mode) {
    // Confirmation comes before validation, so answering No returns false without any warning
    // about the fields.
    if (!Prompt::askYesNo(QStringLiteral("是否要红字反冲！"), Prompt::DefaultTitle,
                          PromptIcon::Information))
        return false;
    if (!CheckInput())
        return false;
    StrikeRules::StrikeInput input;
    input.billNo = edtBillNo->text();
    // The date goes to the rules as a yyyy-MM-dd string, the same format the field displays.
    input.date = dtpStrikeDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    input.manId = cbMan->currentData().toString();
    input.remark = memRemark->toPlainText();
    if (!dmPublic) {
        sayFailed();
        return false;
    }
    StrikeRules::StrikeOutcome outcome;
    DocumentAction action = StrikeRules::StrikeAction(*dmPublic, mode, input, &outcome);
    // Captures mode, input and outcome by reference, so it is only valid while controller.run
    // below is executing in this scope; it reads whatever outcome holds at that moment.
    action.explainRefusal = [&] {
        explainFailure(mode, input.billNo, outcome);
        return true;
    };
    DocumentController controller(*dmPublic);
    const bool done = controller.run(action);
    // Stored whether or not the run succeeded, so lastSerial() reports the last attempt.
    m_serial = outcome.serial;
    if (!done)
        return false;
    // The dialog closes with OK only on success, so the caller reloads only after a complete
    // reversal.
    accept();
    return true;
}

void Tfm_Strike::explainFailure(int mode, const QString& billNo,
                                const StrikeRules::StrikeOutcome& outcome) {
    // Stock shortages take precedence; any refusal text in the same outcome is not shown.
    if (!outcome.shortages.isEmpty()) {
        ShowStockShortages(outcome.shortages);
        return;
    }
    // Refused under the document's lock: reversed, deleted, paid, invoiced
    // or returned since the list's check, or its refund spent. A statement
    // that failed (two clerks' locks crossing) may still have met a bill
    // another clerk reversed or used meanwhile.
    QString refusal = outcome.refusal;
    // With no refusal text, the bill is checked again: CheckBillUnused runs only when
    // CheckNotReversed found nothing, and a CheckFailedText result (the check itself failed)
    // counts as no reason, falling through to the generic message.
    if (refusal.isEmpty()) {
        refusal = StrikeRules::CheckNotReversed(*dmPublic, mode, billNo);
        if (refusal.isEmpty())
            refusal = StrikeRules::CheckBillUnused(*dmPublic, mode, billNo);
        if (refusal == StrikeRules::CheckFailedText)
            refusal.clear();
    }
    if (!refusal.isEmpty())
        Prompt::warning(refusal);
    else
        sayFailed();
}

void Tfm_Strike::sayFailed() {
    Prompt::show({QStringLiteral("系统提示！"), QStringLiteral("反冲失败，请和软件供应商联系！"),
                  PromptIcon::Error, PromptButtons::Ok, false});
}
