/*
 * Provides the shared part of a dialog that edits a document's lines one at a time. It builds the
 * search-column radios, the product drop-down with its tree picker, the unit, price and quantity
 * fields, the new/change mode radios and the row buttons; standardButtonRow lines the buttons up
 * for a layout. In change mode it walks the rows of a LineRows source, showing one row at a time,
 * enabling the arrows from the neighbours ShowLine reports, and deleting through MayDeleteLine and
 * DeleteLine; new mode clears the line. searchTyped looks typed text up in tabProduct by the
 * chosen key column, optionally limited to a place's stock. One decisive match goes to takeFound;
 * otherwise the drop-down opens.
 */
#include "core/documents/LineEditorDialog.h"

#include "core/ledger/LedgerSupport.h"
#include "core/pickers/ProductPickers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/TextInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Indexed by the checked search radio's id, 0 to 2, matching the three captions built in the
// constructor.
const char* const KeyColumns[] = {"ProductNO", "ProductName", "BarCode"};

// Drops trailing zeros after a decimal point, then a bare point, and turns "-0" into "0":
// "12.5000" gives "12.5", "3.000" gives "3", and text without a point such as "100" is kept.
QString withoutTrailingZeros(QString text) {
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == S("-0") ? S("0") : text;
}

} // namespace

QString LineEditorDialog::plainText(Money value) {
    return withoutTrailingZeros(value.toString(4));
}

// Six decimals are formatted first, then trimmed: 2.5 gives "2.500000", which becomes "2.5".
QString LineEditorDialog::plainText(double value) {
    return withoutTrailingZeros(QString::number(value, 'f', 6));
}

QString LineEditorDialog::nameWithSpecs(const QString& name, const QString& specs) {
    // With specs "M6", the name "Bolt" becomes "Bolt (M6)"; empty specs leave the name alone.
    return specs.isEmpty() ? name : name + S(" (") + specs + S(")");
}

LineEditorDialog::LineEditorDialog(TdmPublic& dm, LineRows* rows, int defaultKey, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_rows(rows) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_keyRow = new QHBoxLayout;
    searchField = new QButtonGroup(this);
    const char* captions[] = {"编号", "名称", "助记码"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(S(captions[i]));
        searchField->addButton(radio, i);
        m_keyRow->addWidget(radio);
    }
    // defaultKey must be 0, 1 or 2; button() finds no radio for any other id.
    searchField->button(defaultKey)->setChecked(true);

    pedtDuct = new DropDownEdit;
    pedtDuct->setObjectName(S("pedtDuct"));
    m_products = new TfmPopupTree(this);
    pedtDuct->setPicker(m_products);
    pedtDuct->lineEdit()->installEventFilter(this);
    // textEdited fires only on user edits, not on setText, so m_typed marks text the user typed;
    // searchTyped clears it again.
    connect(pedtDuct->lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(pedtDuct->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Leaving the field looks the text up only when it was typed, the list is closed and the
        // text is not blank.
        if (m_typed && !pedtDuct->isPopupVisible() && !pedtDuct->text().trimmed().isEmpty())
            lookupTyped();
    });
    cbbUnit = new QComboBox;
    cbbUnit->setObjectName(S("cbbUnit"));
    cedtPrice = new QLineEdit;
    cedtPrice->setObjectName(S("cedtPrice"));
    cedtNumber = new QLineEdit;
    cedtNumber->setObjectName(S("cedtNumber"));

    m_modeRow = new QHBoxLayout;
    m_modeRow->addWidget(new QLabel(S("选择模式：")));
    rbNew = new QRadioButton(S("新增"));
    rbChange = new QRadioButton(S("修改"));
    rbNew->setChecked(true);
    m_modeRow->addWidget(rbNew);
    m_modeRow->addWidget(rbChange);
    // m_armed keeps toggles made by showChangeMode, or made before arming, from re-entering
    // SetEditMode.
    connect(rbChange, &QRadioButton::toggled, this, [this](bool on) {
        if (m_armed)
            SetEditMode(on);
    });

    btnUp = new QToolButton;
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton;
    btnDown->setArrowType(Qt::DownArrow);
    btnClose = new QPushButton(S("关闭(&C)"));
    btnDelete = new QPushButton(S("删除(&D)"));
    // With autoDefault off, Enter in a field does not click Close or Delete.
    btnClose->setAutoDefault(false);
    btnDelete->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteCurrentRow(); });
    connect(btnUp, &QToolButton::clicked, this, [this] { moveRow(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { moveRow(1); });
}

LineEditorDialog::~LineEditorDialog() = default;

// The layout is returned without a parent, with the buttons ordered up, down, confirm, delete,
// close; the caller adds it.
QHBoxLayout* LineEditorDialog::standardButtonRow(QPushButton* confirm) const {
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(btnUp), static_cast<QWidget*>(btnDown),
                       static_cast<QWidget*>(confirm), static_cast<QWidget*>(btnDelete),
                       static_cast<QWidget*>(btnClose)})
        buttons->addWidget(w);
    return buttons;
}

void LineEditorDialog::showChangeMode(bool change) {
    // m_armed is dropped around setChecked so the toggled handler does not call SetEditMode again,
    // then restored.
    const bool armed = m_armed;
    m_armed = false;
    (change ? rbChange : rbNew)->setChecked(true);
    m_armed = armed;
    btnUp->setVisible(change);
    btnDown->setVisible(change);
    btnDelete->setVisible(change);
}

void LineEditorDialog::SetEditMode(bool change) {
    showChangeMode(change);
    if (!change) {
        m_change = false;
        ClearLine();
        return;
    }
    // Without rows, or before arming, change mode only switches the radios and buttons.
    if (!m_rows || !m_armed)
        return;
    // A current row of -1 is clamped to 0; an empty source disables both arrows.
    if (m_rows->LineCount() > 0)
        showRow(std::max(0, m_row));
    else
        showNeighbours({});
}

void LineEditorDialog::showRow(int row) {
    if (!m_rows)
        return;
    m_row = row;
    showNeighbours(m_rows->ShowLine(row));
}

void LineEditorDialog::showNeighbours(LineRows::Neighbours neighbours) {
    btnUp->setEnabled(neighbours.prior);
    btnDown->setEnabled(neighbours.next);
}

void LineEditorDialog::moveRow(int step) {
    if (!m_rows)
        return;
    const int target = m_row + step;
    // Steps outside 0 to LineCount-1 are ignored: with 3 rows at row 2, step +1 gives 3 and
    // nothing happens.
    if (target < 0 || target > m_rows->LineCount() - 1)
        return;
    showRow(target);
}

void LineEditorDialog::deleteCurrentRow() {
    // A row is deleted only in change mode, with a current row the source allows to delete.
    if (!m_change || !m_rows || m_row < 0 || !m_rows->MayDeleteLine(m_row))
        return;
    m_rows->DeleteLine(m_row);
    // The row before is shown next: deleting row 1 shows row 0. Deleting row 0 shows the new first
    // row only under m_stayOnFirstRow when rows remain; otherwise it returns to new mode.
    const int row = m_row - 1;
    if (row >= 0)
        showRow(row);
    else if (m_stayOnFirstRow && m_rows->LineCount() > 0)
        showRow(0);
    else
        SetEditMode(false);
}

bool LineEditorDialog::refuse(const QString& text, QWidget* focus) {
    Prompt::warning(text);
    if (focus)
        focus->setFocus();
    // Returning false lets a check end with return refuse(...).
    return false;
}

QString LineEditorDialog::keyColumn() const {
    // With no radio checked, checkedId is -1 and the clamp picks ProductNO.
    return S(KeyColumns[std::clamp(searchField->checkedId(), 0, 2)]);
}

void LineEditorDialog::searchTyped(Stocked stocked, const QString& placeId) {
    m_typed = false;
    const QString typed = pedtDuct->text().trimmed();
    if (typed.isEmpty())
        return;
    // PostgreSQL refuses a NUL in the bound text: refused here alike on both.
    if (!TextInput::checkText(pedtDuct->lineEdit(), typed, false))
        return;
    const QString column = keyColumn();
    // The column name always comes from KeyColumns, while the typed text is only a bound value.
    QString statement = S("SELECT p.ID, p.ProductName, p.ProductNO, p.CUnit, p.specs, "
                          "p.CostPrice, p.SellPrice, p.") +
                        column + S(" FROM tabProduct p WHERE p.") + column +
                        S(" LIKE ? ESCAPE '\\'");
    // The typed text is a bound value: its wildcards are plain text.
    QVariantList values{SqlDialect::startsWithPattern(typed)};
    // The place filter applies only with a place and a stocked kind other than Anywhere;
    // StorageRow matches tabStorage.ProductID, and the other kind matches TabStoreDuct.DuctID.
    if (!placeId.isEmpty() && stocked != Stocked::Anywhere) {
        statement += stocked == Stocked::StorageRow
                         ? S(" AND p.ID IN (SELECT ProductID FROM tabStorage WHERE PlaceID = ?)")
                         : S(" AND p.ID IN (SELECT DuctID FROM TabStoreDuct WHERE PlaceID = ?)");
        values << LedgerSupport::idValue(placeId);
    }
    QList<FoundRow> found;
    DataQuery query(m_dm.acnDB);
    // A failed query ends the lookup with m_typed already cleared, nothing taken and no list
    // opened.
    if (!TdmPublic::ExecQuery(query, statement + S(" ORDER BY p.ID"), values, 1))
        return;
    for (; !query.eof(); query.next())
        found.append({query.text(0), query.text(1), query.text(2), query.text(3), query.text(4),
                      query.money(5), query.money(6), query.text(7)});
    query.close();
    // One hit, else the one whose key is the text as typed; the database
    // compares without case, so a key equal but for case is taken only when
    // it is the one such key (two of them, "ab" and "AB", typed "Ab": the list).
    const FoundRow* chosen = found.size() == 1 ? &found.first() : nullptr;
    const FoundRow* folded = nullptr;
    int foldedCount = 0;
    for (const FoundRow& row : found) {
        if (!chosen && row.key == typed)
            chosen = &row;
        // foldedCount++ == 0 keeps the first case-insensitive match while counting all of them;
        // keys "A1" and "A10" typed as "a1" have no exact match but one folded match, so "A1" is
        // taken.
        if (row.key.compare(typed, Qt::CaseInsensitive) == 0 && foldedCount++ == 0)
            folded = &row;
    }
    if (!chosen && foldedCount == 1)
        chosen = folded;
    if (chosen) {
        takeFound(*chosen);
        return;
    }
    // An empty result passes an empty prefix, which is unused here; the popup opens either way.
    openList(found.isEmpty() ? QString() : typed);
}

void LineEditorDialog::openList(const QString& prefix) {
    Q_UNUSED(prefix);
    pedtDuct->showPopup();
}

bool LineEditorDialog::pickBatch(TfrmSalePrompt& prompt, int kind, const QString& productId,
                                 const QString& placeId) {
    // Without a product, the dialog warns and returns the focus to the product field.
    if (productId.isEmpty()) {
        Prompt::warning(S("请选则商品!"));
        pedtDuct->setFocus();
        return false;
    }
    std::optional<int> place;
    if (!placeId.isEmpty())
        place = placeId.toInt();
    // The prompt runs modally only if ShowPickList succeeded, and the batch counts as picked only
    // when it is accepted.
    return prompt.ShowPickList(kind, productId, place) &&
           ModalRunner::exec(prompt) == QDialog::Accepted;
}

bool LineEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool inProduct = watched == pedtDuct->lineEdit();
        // The open drop-down takes its own keys.
        if (inProduct && pedtDuct->isPopupVisible())
            return QDialog::eventFilter(watched, event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter first looks up text typed in the product field, then moves the focus forward
            // and consumes the key.
            if (inProduct && m_typed && !pedtDuct->text().trimmed().isEmpty())
                lookupTyped();
            focusNextPrevChild(true);
            return true;
        }
        // Without m_plusGoesBack, "+" is left for the field as ordinary text.
        if (key->key() == Qt::Key_Plus && m_plusGoesBack) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
