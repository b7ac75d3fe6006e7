/*
 * Builds and runs the window of a finance bill on top of DocumentWindow. The header is a shaded
 * grid of fields made through HeaderKit, with this window as their key filter, and each amount
 * field is registered so a save can check it. bindSave wraps the rules' save so the amounts are
 * checked and the header is read before the rules' own check runs. A refused save then puts the
 * focus on the field that layFields registered for the rules' refusedField. Each controller
 * snapshot records the text of every amount field, which decides how strictly that field is
 * checked. Paging of header-only bills runs through the serial loader, and printing fills the
 * window's template from printData.
 */
#include "core/documents/FinanceBillWindow.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/FinanceBillRules.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

FinanceBillWindow::FinanceBillWindow(const QString& caption, const QString& printTemplate,
                                     QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_printTemplate(printTemplate) {
    setWindowTitle(caption);
    // Each snapshot, including the one LoadBillByNo takes, replaces the recorded texts of all
    // amount fields; amountsValid compares against these to tell a stored value shown unchanged
    // from an edited one.
    connect(&controller(), &DocumentController::snapshotTaken, this, [this] {
        m_shownAmounts.clear();
        for (const QLineEdit* amount : std::as_const(m_amounts))
            m_shownAmounts.insert(amount, amount->text());
    });
}

QGridLayout* FinanceBillWindow::headerGrid(const QString& heading, int columns) {
    // The shading is painted by a widget filling headerArea through a zero-margin layout, and the
    // grid is laid on that widget, so the colour spans the whole header.
    auto* paint = new DocumentHeader(headerArea(), QColor(255, 248, 226));
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    m_heading = HeaderKit::title("");
    m_heading->setText(heading);
    // The heading takes row 0 across all columns, which is why the fields are laid from row 1.
    grid->addWidget(m_heading, 0, 0, 1, columns);
    return grid;
}

void FinanceBillWindow::layFields(QGridLayout* grid, int row, int columns,
                                  const QList<HeaderField>& fields) {
    int column = 0;
    for (const HeaderField& f : fields) {
        // Each field needs one label column plus its span, and a row breaks only when it is
        // already started, so an over-wide field still lands at column 0; with 6 columns and spans
        // 1, 1, 3, the third field needs 4 + 1 + 3 = 8 > 6 and moves to the next row.
        if (column > 0 && column + 1 + f.span > columns) {
            ++row;
            column = 0;
        }
        // A given label widget is used so the window can change its text later; otherwise a plain
        // label is made from the text.
        grid->addWidget(f.labelWidget ? f.labelWidget : new QLabel(f.label), row, column);
        grid->addWidget(f.field, row, column + 1, 1, f.span);
        column += 1 + f.span;
        // Only nonzero refusal codes are mapped; a code used twice keeps the later field, and Save
        // finds no field for a code never mapped.
        if (f.refusal != 0)
            m_refusalFocus.insert(f.refusal, f.field);
    }
}

QLineEdit* FinanceBillWindow::headerEdit(const char* name, int maxLength) {
    return HeaderKit::edit(this, name, maxLength);
}

QComboBox* FinanceBillWindow::headerCombo(const char* name, bool editable, int maxLength) {
    return HeaderKit::combo(this, name, editable, maxLength);
}

QDateEdit* FinanceBillWindow::headerDate(const char* name) {
    return HeaderKit::date(this, name);
}

QLineEdit* FinanceBillWindow::headerAmount(const char* name, bool mayBeNegative) {
    QLineEdit* amount = headerEdit(name, 20);
    // While typing, the validator allows a leading minus, digits, commas and up to four decimals
    // even in unsigned fields; the sign and whole cents are enforced only at save, by
    // amountsValid.
    amount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]{0,4}")), amount));
    // The order of creation is the order amountsValid checks the fields in.
    m_amounts.append(amount);
    if (!mayBeNegative)
        m_unsignedAmounts.append(amount);
    return amount;
}

Money FinanceBillWindow::typedAmount(const QLineEdit* edit) {
    // Any sign is accepted, and text that does not parse gives a default Money.
    return NumberInput::parseNumber(edit->text(), NumberInput::Sign::Any).value_or(Money());
}

bool FinanceBillWindow::amountsValid() {
    for (QLineEdit* amount : std::as_const(m_amounts)) {
        // Read-only amounts are not checked, so a value the clerk cannot edit never blocks a save.
        if (amount->isReadOnly())
            continue;
        const NumberInput::Sign sign = m_unsignedAmounts.contains(amount)
                                           ? NumberInput::Sign::NonNegative
                                           : NumberInput::Sign::Any;
        // Only what a clerk typed is held to whole cents: a stored amount
        // shown unchanged (kept from before that rule) saves as it stands
        // instead of refusing the whole bill.
        const auto shown = m_shownAmounts.constFind(amount);
        // A field counts as unchanged only if a snapshot recorded it and the text still matches;
        // before any snapshot every field gets the whole-cents check.
        const bool unchanged = shown != m_shownAmounts.cend() && *shown == amount->text();
        const std::optional<Money> value =
            unchanged ? NumberInput::take(amount, FinanceBillText::BadAmount, sign)
                      : NumberInput::takeCents(amount, FinanceBillText::BadAmount, sign);
        // The first refused field ends the check, so later fields are not examined.
        if (!value)
            return false;
    }
    return true;
}

QString FinanceBillWindow::chosenKey(const QComboBox* box) {
    // No chosen entry (index -1) gives an empty key; otherwise the entry's data is returned as a
    // string.
    return box->currentIndex() >= 0 ? box->currentData().toString() : QString();
}

void FinanceBillWindow::chooseKey(QComboBox* box, const QString& key) {
    const int index = box->findData(key);
    // A missing key falls back to the first entry, or to no entry when the box is empty; key "7"
    // absent from a 3-item box selects index 0.
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

void FinanceBillWindow::buildCommands(const FinanceCommandNames& names) {
    addCommand(names.newBill, S("新建"), S("新建单据(Ctrl+N)"), QKeySequence(S("Ctrl+N")),
               CommandUse::Always, [this] {
                   // A new bill starts only when AskSaveChanges lets the current one go.
                   if (AskSaveChanges())
                       NewBill();
               });
    addCommand(names.save, S("保存"), S("保存单据(Ctrl+S)"), QKeySequence(S("Ctrl+S")),
               CommandUse::Editing, [this] { Save(); });
    addEditCommands(names);
    addSeparator();
    // These names are fixed because updateCommands looks the two commands up by them.
    addCommand(S("tbPrior"), S("向前"), S("向前(F3)"), QKeySequence(Qt::Key_F3), CommandUse::Always,
               [this] { ShowPriorNext(-1); });
    addCommand(S("tbNext"), S("向后"), S("向后(F4)"), QKeySequence(Qt::Key_F4), CommandUse::Always,
               [this] { ShowPriorNext(1); });
    addSeparator();
    addCommand(names.print, S("打印"), S("打印(Ctrl+P)"), QKeySequence(S("Ctrl+P")),
               CommandUse::Always, [this] { Print(); });
}

void FinanceBillWindow::addEditCommands(const FinanceCommandNames&) {}

void FinanceBillWindow::bindSave(FinanceBillRules& rules, const QString& saveQuestion) {
    m_rules = &rules;
    DocumentController& c = controller();
    c.setSaveQuestion(saveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    // The stored row is given only when the rules name a table; the lambda holds the rules by
    // reference, so they must outlive the controller's use of it.
    if (!rules.storedRow().table.isEmpty())
        c.setStoredRow([&rules] { return rules.storedRow(); });
    DocumentAction save = rules.saveAction(c, [this] { showLoaded(); });
    // The amounts are checked first and the header is read next, so the rules' own check sees the
    // values readHeader wrote.
    save.check = [this, check = save.check] {
        if (!amountsValid())
            return false;
        readHeader();
        return check();
    };
    c.setSaveAction(save);
}

void FinanceBillWindow::standAsHeaderBill(FinanceBillRules& rules, const QString& saveQuestion) {
    buildCommands({});
    // The line grid is hidden and a stretch is added so the header stays at the top.
    lineGrid()->hide();
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->addStretch(1);
    bindSave(rules, saveQuestion);
    // The pager uses m_rules, so it is set up only after bindSave has stored the rules.
    pageBySerial();
}

bool FinanceBillWindow::LoadBillByNo(const QString& number) {
    const bool found = m_rules && m_rules->loadByNo(number);
    if (found)
        showLoaded();
    // The snapshot is taken whether or not the bill was found, making what is now shown the
    // baseline for the amount check.
    controller().takeSnapshot();
    return found;
}

int FinanceBillWindow::refusedField() const {
    return m_rules ? m_rules->refusedField : 0;
}

bool FinanceBillWindow::Save() {
    if (controller().save())
        return true;
    // A refusedField of 0, or a code no field registered, finds no field, and the focus stays
    // where it was.
    if (QWidget* field = m_refusalFocus.value(refusedField()))
        field->setFocus();
    return false;
}

bool FinanceBillWindow::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    // Prior and next are re-enabled from the controller after every step.
    updateCommands();
    return found;
}

bool FinanceBillWindow::HasChanged() const {
    return controller().hasChanged();
}

bool FinanceBillWindow::AskSaveChanges() {
    return controller().askSaveChanges();
}

void FinanceBillWindow::pageBySerial() {
    controller().setPagingLoader([this](int direction) {
        // The first step sets the start to the newest serial and then moves to its neighbour; with
        // newest S9 and direction -1, a neighbour S8 loads S8 and answers true.
        if (!m_walked) {
            m_serial = m_rules->newestSerial();
            m_walked = true;
        }
        const QString next =
            m_serial.isEmpty() ? QString() : m_rules->neighbour(m_serial, direction);
        if (!next.isEmpty())
            m_serial = next;
        // Even when no neighbour exists, the current serial is loaded and shown again; the answer
        // still reports that no step was made.
        if (m_rules->loadBySerial(m_serial)) {
            showLoaded();
            setStatusText(QStringLiteral("状态：查阅历史单据"));
        }
        return !next.isEmpty();
    });
}

void FinanceBillWindow::updateCommands() {
    DocumentWindow::updateCommands();
    // Both commands must already exist, which buildCommands ensures.
    command(QStringLiteral("tbPrior"))->setEnabled(controller().canPrior());
    command(QStringLiteral("tbNext"))->setEnabled(controller().canNext());
}

TemplateData FinanceBillWindow::printForm(const PrintValues& common,
                                          const QList<PrintValues>& rows) {
    TemplateData out;
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        out.common.set(it.key(), it.value());
    for (const PrintValues& row : rows) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        out.records.append(record);
    }
    return out;
}

void FinanceBillWindow::Print() {
    // The preview runs only when PrinterReady agrees, while PrintToPdf writes without that check.
    if (PrinterReady())
        TemplatePrint::preview(TemplatePrint::templatePath(m_printTemplate), printData(), this);
}

bool FinanceBillWindow::PrintToPdf(const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(m_printTemplate), printData(),
                                   pdfPath);
}

bool FinanceBillWindow::headerKey(QObject*, QKeyEvent* key) {
    // Both keys are consumed, so a "+" never reaches the text of a header field this window
    // filters.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextPrevChild(true);
        return true;
    }
    if (key->key() == Qt::Key_Plus) {
        focusNextPrevChild(false);
        return true;
    }
    return false;
}

bool FinanceBillWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses can be consumed here; every other event goes to DocumentWindow.
    if (event->type() == QEvent::KeyPress && headerKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return DocumentWindow::eventFilter(watched, event);
}
