/*
 * A non-modal editor for one TabIntro row that works on the IntroPage's focused row.
 * ShowFocusedRow copies that row into the fields, PageUp and PageDown move the list's focus and
 * show the next row, and the three buttons (or Ctrl+W, Ctrl+A, Ctrl+D) save, blank the fields for
 * a new row, or delete. m_new decides whether save inserts or updates, and m_id, taken from the
 * list on each button press, names the row an update overwrites. Typing a digit in a number field
 * opens the staff picker instead. After each write the list is reloaded.
 */
#include "staff/ManEdit.h"

#include "core/pickers/SmallListPop.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/TextInput.h"
#include "staff/EditKeys.h"
#include "staff/IntroPage.h"
#include "staff/StaffStore.h"
#include "staff/StaffTexts.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace IntroStore;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The staff lookup's kind.
constexpr int StaffList = 0;

// Name fields are read-only; only the picker or the database lookup on save fills them.
QLineEdit* lineEdit(const char* name, bool readOnly) {
    auto* edit = new QLineEdit;
    edit->setObjectName(S(name));
    edit->setMaxLength(StaffStore::ShortTextLength);
    edit->setReadOnly(readOnly);
    return edit;
}

QGroupBox* personGroup(const char* title, QLineEdit* number, QLineEdit* name) {
    auto* group = new QGroupBox(S(title));
    auto* form = new QFormLayout(group);
    form->addRow(S("编号："), number);
    form->addRow(S("姓名："), name);
    return group;
}

} // namespace

TfrmManEdit::TfrmManEdit(TdmPublic& dm, IntroPage& list, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_list(list) {
    setWindowTitle(EditorCaption);
    setObjectName(S("frmManEdit"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    edtID = lineEdit("edtID", false);
    edtName = lineEdit("edtName", true);
    edtedID = lineEdit("edtedID", false);
    edtedName = lineEdit("edtedName", true);
    layout->addWidget(personGroup("推荐人：", edtID, edtName));
    layout->addWidget(personGroup("被推荐人：", edtedID, edtedName));
    auto* form = new QFormLayout;
    dpTime = new DateInput(QDate::currentDate());
    dpTime->setObjectName(S("dpTime"));
    dpTime->setCalendarPopup(true);
    dpTime->setDisplayFormat(S("yyyy-MM-dd"));
    moRemark = new QPlainTextEdit;
    moRemark->setObjectName(S("moRemark"));
    moRemark->setMaximumHeight(70);
    LimitMemo(moRemark, IntroStore::RemarkLength);
    form->addRow(S("时间："), dpTime);
    form->addRow(S("备注："), moRemark);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnYes = new QPushButton(S("确定(&W)"));
    btnApp = new QPushButton(S("新加(&A)"));
    btnDel = new QPushButton(S("删除(&D)"));
    int tag = 0;
    // Tags 0, 1 and 2 map to save, new and delete in btnYesClick; each shortcut clicks its button,
    // so both take the same path.
    for (QPushButton* b : {btnYes, btnApp, btnDel}) {
        // Without auto-default, Enter in a field presses no button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, tag] { btnYesClick(tag); });
        auto* press = new QAction(this);
        press->setShortcut(QKeySequence(Qt::CTRL | (tag == 0   ? Qt::Key_W
                                                    : tag == 1 ? Qt::Key_A
                                                               : Qt::Key_D)));
        connect(press, &QAction::triggered, b, &QPushButton::click);
        addAction(press);
        ++tag;
    }
    btnYes->setObjectName(S("btnYes"));
    btnApp->setObjectName(S("btnApp"));
    btnDel->setObjectName(S("btnDel"));
    layout->addLayout(buttons);
    // PageUp and PageDown walk the list whichever field has the focus, the
    // memo's own paging included.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Called last, because it only reaches the children that exist by now.
    PassEditKeys(this);
}

void TfrmManEdit::StepRow(int step) {
    // The fields change only when the list's focus actually moved.
    if (m_list.moveFocus(step))
        ShowFocusedRow();
}

void TfrmManEdit::ShowFocusedRow() {
    const std::optional<IntroRow> row = m_list.focusedRow();
    // With no focused row the editor switches to adding, and the fields keep their text.
    m_new = !row;
    if (!row)
        return;
    m_id = row->ID;
    edtID->setText(row->IntroID);
    edtName->setText(row->IntroName);
    edtedID->setText(row->IntroedID);
    edtedName->setText(row->IntroedName);
    // An empty time in the table shows as today.
    dpTime->setDate(row->IntrTime.isValid() ? row->IntrTime : QDate::currentDate());
    moRemark->setPlainText(row->Remark);
}

void TfrmManEdit::takeFocusedId() {
    const std::optional<IntroRow> row = m_list.focusedRow();
    // An update therefore overwrites the row focused in the list at the moment of the press, with
    // 0 when there is none.
    m_id = row ? row->ID : 0;
}

void TfrmManEdit::btnYesClick(int tag) {
    takeFocusedId();
    if (tag == 1) {
        // New clears both persons but keeps the time and the remark for the next row.
        edtID->clear();
        edtName->clear();
        edtedID->clear();
        edtedName->clear();
        m_new = true;
        edtID->setFocus();
        return;
    }
    if (tag == 2) {
        // Delete takes the list's focused row, not the fields, and the list is reloaded whether or
        // not it worked.
        const std::optional<IntroRow> row = m_list.focusedRow();
        if (!row)
            return;
        if (!Remove(m_dm, row->ID, row->IntroName))
            Prompt::warning(StaffStore::Text::DeleteFailed);
        m_list.Reload();
        return;
    }
    save();
}

void TfrmManEdit::save() {
    if (!TextInput::checkFields(this))
        return;
    // Numbers are trimmed before the checks and before the save.
    const QString introId = edtID->text().trimmed();
    const QString introedId = edtedID->text().trimmed();
    if (introId.isEmpty()) {
        Prompt::warning(S("销售人员编号不能为空！"));
        edtID->setFocus();
        return;
    }
    if (introedId.isEmpty()) {
        Prompt::warning(S("产品编号不能为空！"));
        edtedID->setFocus();
        return;
    }
    // The lists join names by number: a number that names nobody is refused.
    const std::optional<QString> introName = PersonName(m_dm, introId);
    if (!introName) {
        Prompt::warning(StaffStore::Text::InvalidNumber);
        edtID->setFocus();
        return;
    }
    const std::optional<QString> introedName = PersonName(m_dm, introedId);
    if (!introedName) {
        Prompt::warning(StaffStore::Text::InvalidNumber);
        edtedID->setFocus();
        return;
    }
    // The shown names are replaced by the database's, which are also what the log entry records.
    edtName->setText(*introName);
    edtedName->setText(*introedName);
    IntroRow row;
    row.ID = m_id;
    row.IntroID = introId;
    row.IntroName = *introName;
    row.IntroedID = introedId;
    row.IntroedName = *introedName;
    row.IntrTime = dpTime->date();
    row.Remark = moRemark->toPlainText();
    if (m_new) {
        const qint64 id = Insert(m_dm, row);
        if (id == 0) {
            Prompt::warning(StaffStore::Text::SaveFailed);
            return;
        }
        // Reloading with the new ID puts the list's focus on it, and m_new turns off so a second
        // 确定 updates that row.
        m_list.Reload(id);
        m_id = id;
        m_new = false;
        return;
    }
    // Updating needs a row in the list and an ID; otherwise nothing happens and no message is
    // shown.
    if (m_list.rowCount() == 0 || m_id == 0)
        return;
    if (Prompt::show({S("警告"), S("是否要覆盖该记录?"), PromptIcon::Warning,
                      PromptButtons::OkCancel, true}) != PromptAnswer::Ok)
        return;
    if (!Update(m_dm, row)) {
        Prompt::warning(StaffStore::Text::SaveFailed);
        return;
    }
    m_list.Reload(m_id);
}

void TfrmManEdit::lookUp(QLineEdit* number, QLineEdit* name, const QString& digit) {
    // The picker opens with the typed digit already in its search text; cancelling, or choosing an
    // entry without an ID, leaves both fields as they were.
    TfrmSmall small(this);
    if (!small.LoadList(StaffList))
        return;
    small.setTypedText(digit);
    if (ModalRunner::exec(small) != QDialog::Accepted)
        return;
    const FindRec chosen = small.GetFindRec();
    if (chosen.ID.isEmpty())
        return;
    number->setText(chosen.ID);
    name->setText(chosen.Name);
}

bool TfrmManEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            StepRow(key == Qt::Key_PageUp ? -1 : 1);
            return true;
        }
    }
    // A digit without Ctrl or Alt in a number field opens the picker and is swallowed, so digits
    // never reach the field directly.
    if (event->type() == QEvent::KeyPress && (watched == edtID || watched == edtedID)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isDigit() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (watched == edtID)
                lookUp(edtID, edtName, text);
            else
                lookUp(edtedID, edtedName, text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmManEdit::keyPressEvent(QKeyEvent* event) {
    // Handles PageUp and PageDown when the dialog itself has the key.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        StepRow(event->key() == Qt::Key_PageUp ? -1 : 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape only hides the window; the page keeps it and shows it again on the next edit.
        hide();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
