// The record editor's pages: built from the page table, read into the rules'
// values, and the product and supplier helpers of the enquiry and step pages.
#include "core/widgets/DateInput.h"
#include "masterdata/DBEdit.h"

#include "core/pickers/ProductPickers.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "masterdata/DBEditPages.h"
#include "masterdata/RecPrdtPop.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

using DBEditPages::Kind;

namespace {

// Turns the UTF-8 source literals of captions and messages into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Roles of the quality page's product list: its key, number and specs.
constexpr int IdRole = Qt::UserRole;
constexpr int NumberRole = Qt::UserRole + 1;
constexpr int SpecsRole = Qt::UserRole + 2;

// Makes the bare editing widget for one table field; buildPage then names it, lays it out and
// filters its keys. Choice and NameList both become plain combo boxes holding field.items, which
// stays empty for name lists until fillNames loads them. A field's character limit is not enforced
// by the widget; the rules' checkLengths refuses over-long text at save.
QWidget* makeControl(const DBEditPages::Field& field, QWidget* parent) {
    switch (field.kind) {
    case Kind::Number: {
        auto* edit = new QLineEdit(parent);
        // Number fields take the digits, "." and "-" only.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
        return edit;
    }
    case Kind::Choice:
    case Kind::NameList: {
        auto* box = new QComboBox(parent);
        box->addItems(field.items);
        return box;
    }
    case Kind::Date: {
        auto* date = new DateInput(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return date;
    }
    case Kind::ReadOnly: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        return edit;
    }
    case Kind::Radio: {
        auto* pair = new QWidget(parent);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(pair);
        for (int i = 0; i < field.items.size(); ++i) {
            auto* button = new QRadioButton(field.items.at(i), pair);
            // Each button is named key plus its index (for example TypeID0 and TypeID1), and its
            // group id is the same index; collect reads the position back from the last character
            // of that name.
            button->setObjectName(field.key + QString::number(i));
            group->addButton(button, i);
            row->addWidget(button);
        }
        row->addStretch();
        return pair;
    }
    case Kind::Product: {
        auto* edit = new DropDownEdit(parent);
        edit->setTypeAhead(false);
        edit->setPopupSize(QSize(300, 220));
        return edit;
    }
    case Kind::Text:
        break;
    }
    // Kind::Text breaks out of the switch and lands on this plain line edit.
    return new QLineEdit(parent);
}

// The widget that takes the keys of a control (an editable list's or a
// drop-down's line edit).
QWidget* keyTarget(QWidget* control) {
    if (auto* drop = qobject_cast<DropDownEdit*>(control))
        return drop->lineEdit();
    // A non-editable combo takes keys itself; only an editable one has a line edit to return.
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->isEditable())
        return box->lineEdit();
    return control;
}

} // namespace

// Appends one stacked page per table entry, in table order.
void TfrmDBEdit::buildPages() {
    for (const DBEditPages::Page& page : DBEditPages::All())
        m_notebook->addWidget(buildPage(page.mode));
}

// Builds one page from its table and records its widgets under the mode in m_pages, where shown()
// finds them for field, collect and the focus helpers. The mode must be in the page table, because
// ForMode's result is dereferenced. Every shown control, or each of its radio buttons, gets this
// dialog as its event filter, so Enter moves from field to field. The wiring after the buttons
// expects mode 1 to have a PosUseFlag combo, mode 10 a Product combo, mode 12 a Supplier combo and
// a Product drop-down, and mode 188 a Product drop-down.
QWidget* TfrmDBEdit::buildPage(int mode) {
    const DBEditPages::Page& table = *DBEditPages::ForMode(mode);
    PageWidgets widgets;
    widgets.page = new QWidget(m_notebook);
    widgets.page->setObjectName(table.name);
    auto* layout = new QVBoxLayout(widgets.page);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    int row = 0;
    for (const DBEditPages::Field& field : table.fields) {
        QWidget* control = makeControl(field, widgets.page);
        control->setObjectName(field.key);
        widgets.fields.insert(field.key, control);
        // A hidden field keeps its widget and key in widgets.fields, so collect still reads its
        // text, but it takes no grid row: row counts shown fields only.
        if (field.hidden) {
            control->hide();
            continue;
        }
        grid->addWidget(new QLabel(field.label, widgets.page), row, 0, Qt::AlignRight);
        grid->addWidget(control, row, 1);
        ++row;
        // A radio pair's container takes no keys, so its buttons are filtered instead. For a combo
        // that is not yet editable, keyTarget returns the combo itself.
        if (field.kind == Kind::Radio) {
            for (QRadioButton* button : control->findChildren<QRadioButton*>())
                button->installEventFilter(this);
        } else {
            keyTarget(control)->installEventFilter(this);
        }
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    widgets.ok = new QPushButton(S("确定(&O)"), widgets.page);
    widgets.ok->setObjectName(QStringLiteral("btnOK"));
    widgets.cancel = new QPushButton(S("取消(&C)"), widgets.page);
    widgets.cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(widgets.ok, &QPushButton::clicked, this, &TfrmDBEdit::btnOKClick);
    connect(widgets.cancel, &QPushButton::clicked, this, &TfrmDBEdit::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(widgets.ok);
    buttons->addWidget(widgets.cancel);
    layout->addLayout(buttons);

    // The warehouse type is checked as soon as an entry is picked, not only at save; the rules
    // check it again at save.
    if (mode == 1)
        connect(qobject_cast<QComboBox*>(widgets.fields.value(QStringLiteral("PosUseFlag"))),
                &QComboBox::activated, this, [this](int index) {
                    // Only index 0 triggers the query; picking the second entry, or having no data
                    // module, does nothing.
                    if (index != 0 || !dmPublic)
                        return;
                    // One main warehouse: another one already being it, the
                    // choice goes back to a branch warehouse.
                    QVariantList values;
                    QString sql = QStringLiteral("SELECT ID FROM tabPlace WHERE PosUseFlag = 0");
                    // An edited warehouse must not count itself: with RecordID 5 the query binds
                    // ID <> 5, so picking the main type again on the current main warehouse
                    // passes.
                    if (!IsNew) {
                        sql += QStringLiteral(" AND ID <> ?");
                        values.append(RecordID.toLongLong());
                    }
                    if (dmPublic->ExecSql2(sql + QStringLiteral(" LIMIT 1"), values, 1) &&
                        !dmPublic->qryCom2.eof()) {
                        Prompt::information(S("已有主仓库"));
                        // field() resolves against the shown page, which is this page while its
                        // combo is being activated.
                        qobject_cast<QComboBox*>(field(QStringLiteral("PosUseFlag")))
                            ->setCurrentIndex(1);
                    }
                });
    // On the quality page, each change of the product list, including to -1 when it is cleared,
    // refills the read-only number and specs.
    if (mode == 10)
        connect(qobject_cast<QComboBox*>(widgets.fields.value(QStringLiteral("Product"))),
                &QComboBox::currentIndexChanged, this, &TfrmDBEdit::trackProductChosen);
    // The enquiry's supplier becomes editable here, after the loop above has already filtered the
    // then non-editable combo itself. The line edit that setEditable creates needs its own filter
    // so Enter reaches findSupplier. NoInsert keeps typed names out of the list.
    if (mode == 12) {
        auto* supplier = qobject_cast<QComboBox*>(widgets.fields.value(QStringLiteral("Supplier")));
        supplier->setEditable(true);
        supplier->setInsertPolicy(QComboBox::NoInsert);
        supplier->lineEdit()->installEventFilter(this);
        auto* product =
            qobject_cast<DropDownEdit*>(widgets.fields.value(QStringLiteral("Product")));
        // Each time the drop-down opens, FormShow is called, the picker's products are reloaded
        // and the picker is set to page 0 first.
        connect(product, &DropDownEdit::popupOpening, this, [this] {
            FormShow();
            m_prdtPop->LoadProducts();
            m_prdtPop->SetPage(0);
        });
        connect(product, &DropDownEdit::closedUp, this, &TfrmDBEdit::productPicked);
        // Typing marks the text as unresolved and drops any picked id. A later focus-out then runs
        // lookUpTypedProduct, and a name that stays unresolved is saved by name through the rules'
        // productId fallback.
        connect(product->lineEdit(), &QLineEdit::textEdited, this, [this] {
            m_productTyped = true;
            m_productId.clear();
        });
    }
    if (mode == 188) {
        auto* product =
            qobject_cast<DropDownEdit*>(widgets.fields.value(QStringLiteral("Product")));
        // The work picker searches with the text already typed, so reopening it starts from that
        // filter.
        connect(product, &DropDownEdit::popupOpening, this, [this, product] {
            FormShow();
            m_workAdd->LoadProducts();
            if (!product->text().isEmpty())
                m_workAdd->search(product->text());
        });
        connect(product, &DropDownEdit::closedUp, this, &TfrmDBEdit::workProductPicked);
        // Editing the text forgets the picked product number, so Validate refuses a product that
        // was typed but never picked.
        connect(product->lineEdit(), &QLineEdit::textEdited, this, [this] { StepProduct.clear(); });
    }
    m_pages.insert(mode, widgets);
    return widgets.page;
}

// Returns the widgets of m_pageMode's page, or nullptr when that mode has no built page. Every
// field lookup below goes through it, so they only see the current page.
const TfrmDBEdit::PageWidgets* TfrmDBEdit::shown() const {
    auto it = m_pages.constFind(m_pageMode);
    return it == m_pages.constEnd() ? nullptr : &it.value();
}

QWidget* TfrmDBEdit::page(int mode) const {
    return m_pages.value(mode).page;
}

// Returns nullptr for a key that is not on the shown page, and also when no page is shown.
QWidget* TfrmDBEdit::field(const QString& key) const {
    const PageWidgets* widgets = shown();
    return widgets ? widgets->fields.value(key) : nullptr;
}

QPushButton* TfrmDBEdit::okButton() const {
    return shown() ? shown()->ok : nullptr;
}

QPushButton* TfrmDBEdit::cancelButton() const {
    return shown() ? shown()->cancel : nullptr;
}

DropDownEdit* TfrmDBEdit::productEdit() const {
    return qobject_cast<DropDownEdit*>(field(QStringLiteral("Product")));
}

// Reads any control as text: a line edit's text, a combo's current or typed text, a date as
// yyyy-MM-dd, or the checked radio's caption. An unchecked radio pair or a missing key gives an
// empty string.
QString TfrmDBEdit::fieldText(const QString& key) const {
    QWidget* control = field(key);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<QComboBox*>(control))
        return box->currentText();
    if (auto* drop = qobject_cast<DropDownEdit*>(control))
        return drop->text();
    if (auto* date = qobject_cast<QDateEdit*>(control))
        return date->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (control)
        for (QRadioButton* button : control->findChildren<QRadioButton*>())
            if (button->isChecked())
                return button->text();
    return {};
}

// The inverse of fieldText for line edits, combos, drop-downs and dates; a radio pair is left
// unchanged. A non-editable combo selects the matching item, and text that is not in its list
// selects -1, which clears the choice.
void TfrmDBEdit::setFieldText(const QString& key, const QString& text) {
    QWidget* control = field(key);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    } else if (auto* drop = qobject_cast<DropDownEdit*>(control)) {
        drop->setText(text);
    } else if (auto* date = qobject_cast<QDateEdit*>(control)) {
        // Only the first ten characters are parsed, so a stored date that carries a time part
        // still loads.
        date->setDate(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")));
    }
}

// Selects the item whose text matches exactly. Returns false, leaving the combo as it was, when
// the key is not a combo or the text is not listed.
bool TfrmDBEdit::chooseEntry(const QString& key, const QString& text) {
    auto* box = qobject_cast<QComboBox*>(field(key));
    const int index = box ? box->findText(text) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

QStringList TfrmDBEdit::entries(const QString& key) const {
    QStringList items;
    if (auto* box = qobject_cast<QComboBox*>(field(key)))
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
    return items;
}

// Snapshots the shown page into EditValues for the rules: every field's text, plus a position for
// combos and radio pairs, an id for chosen combo items and drop-downs, and a date for date edits.
EditValues TfrmDBEdit::collect() const {
    EditValues values;
    const PageWidgets* widgets = shown();
    if (!widgets)
        return values;
    for (auto it = widgets->fields.constBegin(); it != widgets->fields.constEnd(); ++it) {
        const QString& key = it.key();
        QWidget* control = it.value();
        values.texts.insert(key, fieldText(key));
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            // An editable combo counts as chosen only while its text still equals the selected
            // item's text: typing Acme Ltd after picking Acme gives position -1 and no id.
            const bool chosen = box->currentIndex() >= 0 &&
                                box->currentText() == box->itemText(box->currentIndex());
            values.positions.insert(key, chosen ? box->currentIndex() : -1);
            if (chosen)
                values.ids.insert(key, box->currentData(IdRole).toString());
        } else if (auto* date = qobject_cast<QDateEdit*>(control)) {
            values.dates.insert(key, date->date());
        } else if (qobject_cast<DropDownEdit*>(control)) {
            // A drop-down carries the id kept from its last pick: StepProduct on the work page,
            // m_productId elsewhere.
            values.ids.insert(key, m_pageMode == 188 ? StepProduct : m_productId);
        } else if (!qobject_cast<QLineEdit*>(control)) {
            int position = -1;
            for (QRadioButton* button : control->findChildren<QRadioButton*>())
                if (button->isChecked())
                    position = button->objectName().right(1).toInt();
            values.positions.insert(key, position);
        }
    }
    return values;
}

// Gives focus to where keys arrive: the line edit inside an editable combo or drop-down, or the
// first radio button of a pair.
void TfrmDBEdit::focusField(const QString& key) {
    if (QWidget* control = field(key)) {
        QWidget* target = keyTarget(control);
        if (auto* radio = control->findChild<QRadioButton*>())
            target = radio;
        target->setFocus();
    }
}

// Focuses the first shown, enabled field in table order; unlike moveToNextField, it does not skip
// read-only fields.
void TfrmDBEdit::focusFirstField() {
    const DBEditPages::Page* table = DBEditPages::ForMode(m_pageMode);
    if (!table)
        return;
    for (const DBEditPages::Field& each : table->fields)
        if (!each.hidden && field(each.key)->isEnabled()) {
            focusField(each.key);
            return;
        }
}

// Moves focus to the next shown, enabled, non-read-only field after the one holding from, in table
// order. from may be the control, its key target or a child such as a radio button. After the last
// field, the OK button takes focus. A false result means from is not on the shown page, so
// eventFilter passes the key on.
bool TfrmDBEdit::moveToNextField(QObject* from) {
    const DBEditPages::Page* table = DBEditPages::ForMode(m_pageMode);
    const PageWidgets* widgets = shown();
    if (!table || !widgets)
        return false;
    bool passed = false;
    for (const DBEditPages::Field& each : table->fields) {
        QWidget* control = widgets->fields.value(each.key);
        if (each.hidden)
            continue;
        if (passed && control->isEnabled() && each.kind != Kind::ReadOnly) {
            focusField(each.key);
            return true;
        }
        if (control == from || keyTarget(control) == from ||
            control->isAncestorOf(qobject_cast<QWidget*>(from)))
            passed = true;
    }
    if (passed)
        widgets->ok->setFocus();
    return passed;
}

// Reloads a combo from a query. With withIds, column 1 is shown and column 0 is kept as the item's
// id; otherwise column 0 is shown. A failed query leaves the combo empty.
void TfrmDBEdit::fillNames(const QString& key, const QString& statement, bool withIds) {
    auto* box = qobject_cast<QComboBox*>(field(key));
    if (!box || !dmPublic)
        return;
    box->clear();
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, statement, {}, 1))
        return;
    for (; !query.eof(); query.next()) {
        if (withIds)
            box->addItem(query.text(1), query.text(0));
        else
            box->addItem(query.text(0));
    }
    // Nothing is selected after a load, so a field that is not set afterwards collects position -1
    // and no id.
    box->setCurrentIndex(-1);
}

QString TfrmDBEdit::amountText(const QVariant& value) const {
    // Formats with four decimals, and a value Money cannot read shows as the default Money. The
    // loop below needs its dot test so that 100, which has no dot, keeps its zeros.
    QString text = Money::fromVariant(value).value_or(Money()).toString(4);
    // 12.5000 shows as 12.5, 3.0000 as 3.
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

// Handles keys and focus for every filtered control. On the enquiry page, a focus-out from the
// product text first resolves what was typed. Enter with the product list open is left to the
// drop-down. Enter in the enquiry's supplier resolves the typed supplier and is consumed whether
// or not one matched. Any other Enter moves to the next field, and only an Enter from outside the
// shown page reaches QDialog.
bool TfrmDBEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && m_pageMode == 12 && productEdit() &&
        watched == productEdit()->lineEdit())
        productLeft();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (auto* drop = qobject_cast<DropDownEdit*>(field(QStringLiteral("Product")));
        drop && watched == drop->lineEdit() && drop->isPopupVisible())
        return false; // the drop-down takes its row
    if (m_pageMode == 12) {
        auto* supplier = qobject_cast<QComboBox*>(field(QStringLiteral("Supplier")));
        if (supplier && watched == supplier->lineEdit()) {
            findSupplier();
            return true;
        }
    }
    return moveToNextField(watched) || QDialog::eventFilter(watched, event);
}

// Resolves the typed supplier against the loaded names, first with FindListItem's flag false, then
// true. On a match, the item is selected, its full name replaces the typed text and focus moves to
// the product. With no match, the text stays as typed and false is returned.
bool TfrmDBEdit::findSupplier() {
    auto* supplier = qobject_cast<QComboBox*>(field(QStringLiteral("Supplier")));
    const QStringList names = entries(QStringLiteral("Supplier"));
    const QString typed = supplier->currentText();
    int index = FindListItem(names, typed, false);
    if (index < 0)
        index = FindListItem(names, typed, true);
    if (index < 0)
        return false;
    supplier->setCurrentIndex(index);
    supplier->setEditText(names.at(index));
    focusField(QStringLiteral("Product"));
    return true;
}

// Takes the picker's accepted row: its id becomes the kept product id, its name the product text,
// and its specs fill Specs. Clearing m_productTyped keeps the next focus-out from looking the name
// up again.
void TfrmDBEdit::productPicked(bool accepted) {
    if (!accepted || !m_prdtPop)
        return;
    m_productTyped = false;
    m_productId = m_prdtPop->ID;
    productEdit()->setText(m_prdtPop->ProductName);
    setFieldText(QStringLiteral("Specs"), m_prdtPop->Specs);
}

// Only text typed since the last pick is looked up, and not while the drop-down is open, since a
// pick from it may still follow.
void TfrmDBEdit::productLeft() {
    if (m_productTyped && !productEdit()->isPopupVisible())
        lookUpTypedProduct();
}

void TfrmDBEdit::lookUpTypedProduct() {
    // Cleared first so that a second focus-out does not repeat the lookup.
    m_productTyped = false;
    const QString typed = productEdit()->text();
    if (!dmPublic || typed.isEmpty())
        return;
    // The number first, then the bar code, then the name: one match is taken,
    // several are offered in the drop-down.
    for (const char* column : {"ProductNO", "BarCode", "ProductName"}) {
        const QString sql =
            QStringLiteral("SELECT ID, ProductName, ProductNO, specs, CostPrice, CUnit FROM "
                           "tabProduct WHERE ") +
            QLatin1String(column) + QStringLiteral(" = ? ORDER BY ID LIMIT 2");
        if (!dmPublic->ExecSql2(sql, {typed}, 1) || dmPublic->qryCom2.eof())
            continue;
        const QString id = dmPublic->qryCom2.text(0);
        const QString name = dmPublic->qryCom2.text(1);
        const QString specs = dmPublic->qryCom2.text(3);
        // LIMIT 2 only tells one match from several. A second row opens the drop-down and leaves
        // the id empty, as the typing cleared it. Example: a typed number matching exactly one
        // product takes that product's id, name and specs.
        if (dmPublic->qryCom2.next()) {
            productEdit()->showPopup();
            return;
        }
        m_productId = id;
        productEdit()->setText(name);
        setFieldText(QStringLiteral("Specs"), specs);
        return;
    }
    // Nothing matched in any column, so the drop-down opens for a manual pick.
    productEdit()->showPopup();
}

// Keeps the picked product's number, not its ID, as StepProduct; collect passes it on as the
// Product id of the work page.
void TfrmDBEdit::workProductPicked(bool accepted) {
    if (!accepted || !m_workAdd)
        return;
    productEdit()->setText(m_workAdd->ProductName);
    StepProduct = m_workAdd->ProductNO;
}

// Fills the quality page's read-only number and specs from the roles of the chosen product item;
// index -1 clears both. It reads page 10's widgets directly rather than through shown().
void TfrmDBEdit::trackProductChosen(int index) {
    auto* box = qobject_cast<QComboBox*>(m_pages.value(10).fields.value(QStringLiteral("Product")));
    const auto fill = [this](const char* key, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_pages.value(10).fields.value(S(key))))
            edit->setText(text);
    };
    fill("ProductNo", index >= 0 ? box->itemData(index, NumberRole).toString() : QString());
    fill("Specs", index >= 0 ? box->itemData(index, SpecsRole).toString() : QString());
}
