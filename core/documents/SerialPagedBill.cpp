/*
 * Builds the common frame of serial-paged stock documents on top of SerialPagedWindow. The
 * constructor paints the header and creates the number, date, warehouse and remark controls.
 * Subclasses then call addBillCommands, addPrintCommand, fillPlaces, paintFooter and
 * installActions to finish their window. Each command copies the controls into the document
 * through readControls before the DocumentController does the work, and the save check is wrapped
 * the same way. Loading pairs the subclass's readStored or readStoredSerial with showStored, and
 * the delete reloads the stored document before it acts.
 */
#include "core/documents/SerialPagedBill.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/TemplateRenderer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Decodes a UTF-8 literal, so the Chinese captions and prompts reach Qt intact.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

SerialPagedBill::SerialPagedBill(TdmPublic& dm, PagingSource source, Frame frame, QWidget* parent)
    : SerialPagedWindow(dm, std::move(source), parent), m_frame(std::move(frame)) {
    // The header area gets a zero-margin layout that holds one painted DocumentHeader, and the
    // grid the subclasses fill lives on that painted widget.
    auto* paint = new DocumentHeader(headerArea(), HeaderColour);
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    m_headerGrid = new QGridLayout(paint);
    m_headerGrid->setContentsMargins(10, 8, 10, 8);

    // The title takes row 0 across six columns, so subclasses place their fields from row 1 down
    // and set the title's text through titleLabel().
    m_title = new QLabel;
    QFont big = m_title->font();
    big.setPointSize(16);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setAlignment(Qt::AlignCenter);
    m_headerGrid->addWidget(m_title, 0, 0, 1, 6);

    // These controls have no parent until a subclass adds them to headerGrid(), and only then do
    // they appear in the header.
    edtNo = new QLineEdit;
    edtNo->setObjectName(S("edtNo"));
    edtNo->setMaxLength(255);
    dateNo = new DateInput;
    dateNo->setObjectName(S("dateNo"));
    dateNo->setCalendarPopup(true);
    dateNo->setDisplayFormat(S("yyyy-MM-dd"));
    dxpedtPlace = new QComboBox;
    dxpedtPlace->setObjectName(S("dxpedtPlace"));
    edtRemark = new QLineEdit;
    edtRemark->setObjectName(S("edtRemark"));
    edtRemark->setMaxLength(255);
    // Each of the four controls sends its key presses through eventFilter below, which sees Enter
    // and "+" before the control does.
    for (QWidget* w : {static_cast<QWidget*>(edtNo), static_cast<QWidget*>(dateNo),
                       static_cast<QWidget*>(dxpedtPlace), static_cast<QWidget*>(edtRemark)})
        w->installEventFilter(this);
}

void SerialPagedBill::addBillCommands(const QString& retryHint, const QString& deleteHint,
                                      const QKeySequence& deleteKey) {
    using U = CommandUse;
    // When AskSaveChanges returns false, the current document stays and no new one is started.
    addCommand(S("tbNew"), S("新建"), S("新建单据(Ctrl+N)"), QKeySequence(S("Ctrl+N")), U::Always,
               [this] {
                   if (AskSaveChanges())
                       NewBill();
               });
    // Save, retry and delete are CommandUse::Editing, while new and print are CommandUse::Always.
    addCommand(S("tbSave"), S("保存"), S("保存单据(Ctrl+S)"), QKeySequence(S("Ctrl+S")), U::Editing,
               [this] { Save(); });
    addCommand(S("tbRetry"), S("重置"), retryHint, QKeySequence(S("Ctrl+Z")), U::Editing,
               [this] { Retry(); });
    addCommand(S("tbDelete"), S("删除"), deleteHint, deleteKey, U::Editing,
               [this] { DeleteBill(); });
}

void SerialPagedBill::addPrintCommand() {
    addCommand(S("tbPrint"), S("打印"), S("打印(Ctrl+P)"), QKeySequence(S("Ctrl+P")),
               CommandUse::Always, [this] { Print(); });
}

// The blocker keeps the clear and the refill from emitting the combo's change signals. Each item
// shows PlaceName and carries ID as its data, and a failed query leaves the list empty.
void SerialPagedBill::fillPlaces(bool noneChosen) {
    const QSignalBlocker block(dxpedtPlace);
    dxpedtPlace->clear();
    DataQuery query(controller().dm().acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtPlace->addItem(query.text(1), query.text(0));
    // With noneChosen the combo shows no warehouse instead of the first row.
    if (noneChosen)
        dxpedtPlace->setCurrentIndex(-1);
}

void SerialPagedBill::paintFooter() {
    // The palette is copied, both text roles are set to blue, and the copy is applied back to the
    // footer.
    QPalette palette = lineGrid()->footer()->palette();
    palette.setColor(QPalette::ButtonText, Qt::blue);
    palette.setColor(QPalette::WindowText, Qt::blue);
    lineGrid()->footer()->setPalette(palette);
}

void SerialPagedBill::installActions(const QString& saveQuestion, DocumentAction save,
                                     DocumentAction remove) {
    DocumentController& c = controller();
    c.setSaveQuestion(saveQuestion);
    // The controller gets the document's state on demand through the subclass's snapshot().
    c.setSnapshotSource([this] { return snapshot(); });
    // The checks read what the controls hold, whoever started the save.
    save.check = [this, check = std::move(save.check)] {
        readControls();
        // An empty original check counts as passing, so the wrapper only adds the readControls
        // call.
        return !check || check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(remove);
}

bool SerialPagedBill::LoadBillByNo(const QString& number) {
    // showStored runs only after readStored succeeds, so a number that is not found leaves the
    // screen as it was.
    if (!readStored(number))
        return false;
    showStored();
    return true;
}

// This is the hook the pager's loader calls with each key it finds, and it uses the same
// read-then-show pattern by serial.
bool SerialPagedBill::loadByKey(qint64 key) {
    if (!readStoredSerial(key))
        return false;
    showStored();
    return true;
}

bool SerialPagedBill::AskSaveChanges() {
    // The controls are read first, so the controller judges the document by what is typed on the
    // screen.
    readControls();
    return controller().askSaveChanges();
}

bool SerialPagedBill::Save() {
    readControls();
    return controller().save();
}

void SerialPagedBill::Retry() {
    // A new bill is reset with NewBill but keeps its typed number. The fresh snapshot taken
    // afterwards means that restored number does not count as an unsaved change.
    if (isNewBill()) {
        const QString number = edtNo->text();
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    // A stored bill is reloaded by the number currently in edtNo.
    LoadBillByNo(edtNo->text());
}

void SerialPagedBill::DeleteBill() {
    // A new bill has nothing stored to delete, so it is only started over.
    if (isNewBill()) {
        NewBill();
        return;
    }
    // Its reload goes by number, which finds only the set's own document.
    if (!controller().mayEdit())
        return;
    // The number is taken before the reload, so both the question and the reload use what was on
    // screen.
    const QString number = edtNo->text();
    if (!Prompt::askYesNo(m_frame.deleteQuestion + number + S(" 的记录?")))
        return;
    // The delete acts on the stored document, not on what the screen holds.
    if (!LoadBillByNo(number)) {
        // A reload that fails is reported as the document having been deleted already.
        Prompt::warning(StoredText::Deleted);
        return;
    }
    // Not deletable once reloaded: audited by another clerk meanwhile.
    if (!deletable()) {
        controller().refuseAuditedSince();
        return;
    }
    controller().deleteDocument();
}

void SerialPagedBill::Print() {
    // The controls are read first, so the preview prints what is on screen. Nothing happens when
    // PrinterReady returns false.
    readControls();
    if (!PrinterReady())
        return;
    TemplateData data;
    const QHash<QString, QString> common = printVariables();
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        data.common.set(it.key(), it.value());
    // Each hash from printRows becomes one template record, in the order given. printVariables
    // fills the values shared by the whole page.
    for (const QHash<QString, QString>& row : printRows()) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        data.records.append(record);
    }
    TemplatePrint::preview(TemplatePrint::templatePath(m_frame.templateFile), data, this);
}

bool SerialPagedBill::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on widgets are handled here. Enter and Return move the focus forward and
    // are consumed.
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        // "+" steps back, except where it may be typed.
        if (key->key() == Qt::Key_Plus && watched != edtRemark && watched != edtNo) {
            focusNextPrevChild(false);
            return true;
        }
    }
    // Every other event goes to the base class unchanged.
    return SerialPagedWindow::eventFilter(watched, event);
}
