/*
 * Builds and runs the add/edit dialog of one product: the main fields, auxiliary units, a picture
 * and three tabs of limits. StartNew or StartEdit sets the mode and the record to write.
 * btnOKClick then runs CheckInput, readFields and a confirmation before ProductStore saves the
 * record with any chosen picture file. The unit pick lists come from distinct values already
 * stored, and an empty number field counts as zero.
 */
#include "masterdata/PrdtEdt.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "masterdata/FieldLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The attributes offered; the combo is editable, so readFields still takes any other text of up to
// 100 characters.
const QStringList Attributes{QStringLiteral("红色"), QStringLiteral("黄色"), QStringLiteral("橙色"),
                             QStringLiteral("绿色"), QStringLiteral("蓝色"), QStringLiteral("青色"),
                             QStringLiteral("紫色")};
// The position is the stored kind: 0 is 成品, 1 半成品, 2 原材料, which the clamp in showRecord and
// readFields' index rely on.
const QStringList Kinds{QStringLiteral("成品"), QStringLiteral("半成品"), QStringLiteral("原材料")};

QComboBox* editableCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // NoInsert keeps typed text out of the item list while currentText still returns it; a new
    // unit joins the list only through the database on a later FillPickLists.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QStringList column(const QString& statement) {
    QStringList texts;
    DataQuery q(dmPublic->acnDB);
    // A failed query gives an empty list; only column 0 of each row is read.
    if (TdmPublic::ExecQuery(q, statement, {}, 1))
        for (; !q.eof(); q.next())
            texts << q.text(0);
    return texts;
}

// A number field: empty is 0; anything else must be a number.
std::optional<Money> moneyOf(const QLineEdit* edit) {
    // Empty text gives a default Money; other text must parse as a non-negative number, so a minus
    // sign makes the field fail.
    const QString text = StripMoneyText(edit->text().trimmed(), false);
    return text.isEmpty() ? std::optional<Money>(Money())
                          : NumberInput::parseNumber(text, NumberInput::Sign::NonNegative);
}

std::optional<double> numberOf(const QLineEdit* edit) {
    const std::optional<Money> value = moneyOf(edit);
    // An unparsable field stays nullopt, so callers can tell it apart from 0.
    return value ? std::optional<double>(value->toDouble()) : std::nullopt;
}

// A days field: empty is 0, else a whole number of days.
std::optional<int> daysOf(const QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    // A blank field gives 0 without parsing; other text goes through parseDays after trimming.
    return text.isEmpty() ? std::optional<int>(0) : NumberInput::parseDays(text);
}

QString numberText(double value) {
    // Up to 15 significant digits with trailing zeros dropped: 12.5 shows as 12.5 and 3.0 as 3.
    return QString::number(value, 'g', 15);
}

} // namespace

TFrmPrdtEdt::TFrmPrdtEdt(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("商品信息--添加"));
    lblPath = new QLabel(this);
    edtNo = new QLineEdit(this);
    edtName = new QLineEdit(this);
    edtBarCode = new QLineEdit(this);
    edtSpecs = new QLineEdit(this);
    cbbAttribute = editableCombo(this);
    cbbUnit = editableCombo(this);
    cbbUnit1 = editableCombo(this);
    cbbUnit2 = editableCombo(this);
    edtRate1 = new QLineEdit(this);
    edtRate2 = new QLineEdit(this);
    imgPicture = new QLabel(this);
    imgPicture->setFixedSize(160, 120);
    imgPicture->setFrameShape(QFrame::Box);
    imgPicture->setScaledContents(true);
    btnOpenPicture = new QPushButton(QStringLiteral("打开"), this);
    btnSavePicture = new QPushButton(QStringLiteral("保存"), this);
    memRemark = new QPlainTextEdit(this);
    memRemark->setFixedHeight(48);
    cbbKind = new QComboBox(this);
    pages = new QTabWidget(this);
    edtSellPrice = new QLineEdit(this);
    edtCostPrice = new QLineEdit(this);
    edtMinOutPrice = new QLineEdit(this);
    edtMaxInPrice = new QLineEdit(this);
    edtUpLimit = new QLineEdit(this);
    edtLowLimit = new QLineEdit(this);
    edtSafeNum = new QLineEdit(this);
    chkLimit = new QCheckBox(QStringLiteral("使用库存限定"), this);
    edtPriDay = new QLineEdit(this);
    edtSafDay = new QLineEdit(this);
    edtSimBatNum = new QLineEdit(this);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);

    auto* main = new QFormLayout;
    main->addRow(QStringLiteral("商品编码："), edtNo);
    main->addRow(QStringLiteral("商品名称："), edtName);
    main->addRow(QStringLiteral("助 记 码："), edtBarCode);
    main->addRow(QStringLiteral("规    格："), edtSpecs);
    main->addRow(QStringLiteral("属    性："), cbbAttribute);
    main->addRow(QStringLiteral("主 单 位："), cbbUnit);
    auto* units = new QGridLayout;
    units->addWidget(new QLabel(QStringLiteral("单位"), this), 0, 0);
    units->addWidget(new QLabel(QStringLiteral("换算规则"), this), 0, 1);
    units->addWidget(cbbUnit1, 1, 0);
    units->addWidget(edtRate1, 1, 1);
    units->addWidget(cbbUnit2, 2, 0);
    units->addWidget(edtRate2, 2, 1);
    main->addRow(QStringLiteral("辅助单位："), units);
    main->addRow(QStringLiteral("品  质："), memRemark);
    main->addRow(QStringLiteral("商品类别："), cbbKind);
    auto* picture = new QVBoxLayout;
    picture->addWidget(imgPicture);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(btnOpenPicture);
    pictureButtons->addWidget(btnSavePicture);
    picture->addLayout(pictureButtons);
    picture->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(main, 1);
    auto* pictureBox = new QFormLayout;
    pictureBox->addRow(QStringLiteral("图    片："), picture);
    top->addLayout(pictureBox);

    // Each call adds one tab whose form lists the given label and field pairs in order; the check
    // box row has an empty label.
    const auto page = [this](const QString& title,
                             const QList<std::pair<QString, QWidget*>>& rows) {
        auto* widget = new QWidget(pages);
        auto* form = new QFormLayout(widget);
        for (const auto& [label, field] : rows)
            form->addRow(label, field);
        pages->addTab(widget, title);
    };
    page(QStringLiteral("价格限定"), {{QStringLiteral("标准售价："), edtSellPrice},
                                      {QStringLiteral("标准成本价："), edtCostPrice},
                                      {QStringLiteral("最低售价："), edtMinOutPrice},
                                      {QStringLiteral("最高采购价："), edtMaxInPrice}});
    page(QStringLiteral("库存限定"), {{QString(), chkLimit},
                                      {QStringLiteral("库存上限："), edtUpLimit},
                                      {QStringLiteral("库存下限："), edtLowLimit},
                                      {QStringLiteral("安全库存："), edtSafeNum}});
    page(QStringLiteral("控制限定"), {{QStringLiteral("提前期(天)："), edtPriDay},
                                      {QStringLiteral("质保期(天)："), edtSafDay},
                                      {QStringLiteral("经济批量："), edtSimBatNum}});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPath);
    layout->addLayout(top);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    // This runs after every field exists. findChildren also reaches the line edits inside the
    // editable combos, so Enter moves on from those too.
    for (QWidget* field : findChildren<QLineEdit*>())
        field->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TFrmPrdtEdt::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtName, &QLineEdit::editingFinished, this, &TFrmPrdtEdt::NameLeft);
    connect(btnOpenPicture, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), QString(),
                           QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // A cancelled dialog, or one with no file selected, leaves the current picture alone.
        if (ModalRunner::exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ChoosePicture(dialog.selectedFiles().first());
    });
    connect(btnSavePicture, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (ModalRunner::exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SavePictureAs(dialog.selectedFiles().first());
    });
    // The order matters: addItems sets each combo to its first item, and ClearFields then blanks
    // them and selects kind 0 from the filled list.
    FillPickLists();
    ClearFields();
}

bool TFrmPrdtEdt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild(); // Enter moves on, as in the rest of the program's forms
            // Returning true consumes the key, so Enter reaches neither the line edit nor the
            // dialog's own Enter handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPrdtEdt::FillPickLists() {
    // Main units come from stored products and auxiliary units from stored unit rows; each list is
    // distinct, non-empty and sorted.
    const QStringList units =
        column(QStringLiteral("SELECT DISTINCT CUnit FROM tabProduct WHERE CUnit IS NOT NULL AND "
                              "CUnit <> '' ORDER BY CUnit"));
    const QStringList subUnits = column(
        QStringLiteral("SELECT DISTINCT unitName FROM tabUnitSub WHERE unitName IS NOT NULL AND "
                       "unitName <> '' ORDER BY unitName"));
    cbbUnit->clear();
    cbbUnit->addItems(units);
    for (QComboBox* combo : {cbbUnit1, cbbUnit2}) {
        combo->clear();
        combo->addItems(subUnits);
    }
    cbbAttribute->clear();
    cbbAttribute->addItems(Attributes);
    cbbKind->clear();
    cbbKind->addItems(Kinds);
}

void TFrmPrdtEdt::ClearFields() {
    // The sell price and the two limits are set below rather than cleared: a new product starts at
    // price 0 with limits 1 over 0, which passes CheckInput's upper-above-lower rule.
    for (QLineEdit* edit :
         {edtNo, edtName, edtBarCode, edtSpecs, edtRate1, edtRate2, edtCostPrice, edtMinOutPrice,
          edtMaxInPrice, edtSafeNum, edtPriDay, edtSafDay, edtSimBatNum})
        edit->clear();
    for (QComboBox* combo : {cbbAttribute, cbbUnit, cbbUnit1, cbbUnit2})
        combo->setCurrentText(QString());
    memRemark->clear();
    cbbKind->setCurrentIndex(0);
    edtSellPrice->setText(QStringLiteral("0"));
    edtUpLimit->setText(QStringLiteral("1"));
    edtLowLimit->setText(QStringLiteral("0"));
    // The frame and the chosen file are cleared together, so a cleared form saves no picture.
    imgPicture->clear();
    m_pictureFile.clear();
}

void TFrmPrdtEdt::StartNew(const QString& typeCode, const QString& typePath) {
    m_mode = NewMode;
    // Only the record is reset and the fields keep what they show; typeId ties the new product to
    // the chosen category.
    m_record = ProductRecord();
    m_record.typeId = typeCode;
    lblPath->setText(typePath);
    setWindowTitle(QStringLiteral("商品信息--添加"));
}

void TFrmPrdtEdt::TakeVariantOf(const QString& number, const QString& name, const QString& specs,
                                const QString& unit) {
    edtNo->setText(number);
    edtName->setText(name);
    edtSpecs->setText(specs);
    cbbUnit->setCurrentText(unit);
}

void TFrmPrdtEdt::StartEdit(const QString& productId, const QString& typeCode,
                            const QString& typePath) {
    m_mode = EditMode;
    setWindowTitle(QStringLiteral("商品信息--修改"));
    lblPath->setText(typePath);
    const auto record = ProductStore::LoadProduct(*dmPublic, productId);
    // If the product can't be loaded, the dialog is left in edit mode with the fields as they
    // were.
    if (!record)
        return;
    m_record = *record;
    // CheckInput compares against this number to skip its uniqueness lookup.
    m_storedNumber = record->number;
    showRecord(*record);
    // The product takes the category selected in the window.
    m_record.typeId = typeCode;
    // This must follow the copy into m_record, because the unit rows are read by m_record.id.
    LoadUnits();
    // Only a product with a stored picture extension has its picture fetched; an image that fails
    // to load leaves the frame as it was.
    if (!record->pictureExt.isEmpty()) {
        const QImage image = ProductPicture::Load(*dmPublic, productId, record->pictureExt);
        if (!image.isNull())
            imgPicture->setPixmap(QPixmap::fromImage(image));
    }
}

void TFrmPrdtEdt::showRecord(const ProductRecord& r) {
    edtNo->setText(r.number);
    edtName->setText(r.name);
    edtBarCode->setText(r.barCode);
    edtSpecs->setText(r.specs);
    cbbAttribute->setCurrentText(r.attribute);
    cbbUnit->setCurrentText(r.unit);
    // Kinds has three entries, so a stored kind outside 0..2 is shown as the nearest one, e.g. 5
    // as 原材料.
    cbbKind->setCurrentIndex(std::clamp(r.kind, 0, 2));
    edtSellPrice->setText(r.sellPrice.toEditText());
    edtCostPrice->setText(r.costPrice.toEditText());
    edtMaxInPrice->setText(r.maxInPrice.toEditText());
    edtMinOutPrice->setText(r.minOutPrice.toEditText());
    edtUpLimit->setText(numberText(r.upLimit));
    edtLowLimit->setText(numberText(r.lowLimit));
    edtSafeNum->setText(numberText(r.safeNum));
    edtPriDay->setText(QString::number(r.priDay));
    edtSafDay->setText(QString::number(r.safDay));
    edtSimBatNum->setText(r.simBatNum.toEditText());
    memRemark->setPlainText(r.remark);
}

void TFrmPrdtEdt::LoadUnits() {
    DataQuery q(dmPublic->acnDB);
    // The first two rows by id fill the two auxiliary unit rows. Further rows aren't shown, and
    // when there are fewer than two the remaining fields keep their text.
    if (!TdmPublic::ExecQuery(q,
                              QStringLiteral("SELECT unitName, conversion FROM tabUnitSub WHERE "
                                             "masterID = ? ORDER BY id"),
                              {m_record.id.toLongLong()}, 1))
        return;
    const QList<std::pair<QComboBox*, QLineEdit*>> rows{{cbbUnit1, edtRate1}, {cbbUnit2, edtRate2}};
    for (const auto& [unit, rate] : rows) {
        if (q.eof())
            break;
        unit->setCurrentText(q.text(0));
        rate->setText(numberText(q.number(1)));
        q.next();
    }
}

void TFrmPrdtEdt::NameLeft() {
    QString code = PinyinCode(edtName->text());
    code.remove(QChar(0)); // characters without a letter leave nothing behind
    edtBarCode->setText(code);
}

void TFrmPrdtEdt::ChoosePicture(const QString& path) {
    // The path is kept even for a GIF, which is then sent on save but not previewed here.
    m_pictureFile = path;
    if (QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0)
        imgPicture->setPixmap(QPixmap(path));
}

void TFrmPrdtEdt::SavePictureAs(const QString& path) {
    // Writes the picture shown in the frame, not the chosen file, in the format the path's suffix
    // names. Nothing happens when no picture is shown.
    const QPixmap shown = imgPicture->pixmap();
    if (!shown.isNull() && !shown.save(path))
        Prompt::warning(QStringLiteral("数据保存失败!"));
}

bool TFrmPrdtEdt::CheckInput() {
    // Before the number is looked up: PostgreSQL refuses a NUL in it.
    if (!TextInput::checkFields(this))
        return false;
    if (cbbKind->currentIndex() < 0) {
        Prompt::information(QStringLiteral("请选择商品类别！"));
        return false;
    }
    if (edtNo->text().trimmed().isEmpty()) {
        Prompt::information(QStringLiteral("编号不能为空!"));
        edtNo->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        Prompt::information(QStringLiteral("名称不能为空!"));
        edtName->setFocus();
        return false;
    }
    // The lookup runs for a new product or a changed number, so an edited product keeping its
    // number doesn't find itself. A failed query counts as a taken number.
    if (m_mode == NewMode || edtNo->text() != m_storedNumber) {
        DataQuery q(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(q, QStringLiteral("SELECT 1 FROM tabProduct WHERE ProductNO = ?"),
                                  {edtNo->text()}, 1) ||
            !q.eof()) {
            Prompt::information(QStringLiteral("编号已经存在，请重新输入!"));
            edtNo->setFocus();
            return false;
        }
    }
    // The first field that holds no number is named by the focus.
    for (QLineEdit* field : {edtSellPrice, edtCostPrice, edtMinOutPrice, edtMaxInPrice, edtUpLimit,
                             edtLowLimit, edtSafeNum, edtSimBatNum, edtRate1, edtRate2})
        if (!moneyOf(field))
            return NumberInput::refuse(field, QStringLiteral("请输入正确的数字!"));
    // Day fields must hold whole numbers; as with the number fields, a blank one passes as 0.
    for (QLineEdit* field : {edtPriDay, edtSafDay})
        if (!daysOf(field))
            return NumberInput::refuse(field, QStringLiteral("请输入正确的数字!"));
    const auto upper = numberOf(edtUpLimit);
    const auto lower = numberOf(edtLowLimit);
    // The upper limit must be strictly above the lower: 1 over 0 passes, while 5 over 5 is
    // refused.
    if (!upper || !lower || *upper <= *lower) {
        Prompt::information(QStringLiteral("库存上限必须大于库存下限!"));
        edtUpLimit->setFocus();
        return false;
    }
    return true;
}

bool TFrmPrdtEdt::readFields(ProductRecord& r) {
    // Each text with its column width in characters. The first text that is too long takes the
    // focus, and r is left untouched.
    const QList<std::tuple<QWidget*, QString, QString, int>> texts{
        {edtNo, edtNo->text(), QStringLiteral("商品编码："), 50},
        {edtName, edtName->text(), QStringLiteral("商品名称："), 50},
        {edtBarCode, edtBarCode->text(), QStringLiteral("助 记 码："), 50},
        {edtSpecs, edtSpecs->text(), QStringLiteral("规    格："), 50},
        {cbbAttribute, cbbAttribute->currentText(), QStringLiteral("属    性："), 100},
        {cbbUnit, cbbUnit->currentText(), QStringLiteral("主 单 位："), 50},
        {cbbUnit1, cbbUnit1->currentText(), QStringLiteral("辅助单位："), 50},
        {cbbUnit2, cbbUnit2->currentText(), QStringLiteral("辅助单位："), 50},
        {memRemark, memRemark->toPlainText(), QStringLiteral("品  质："), 255}};
    for (const auto& [field, text, label, limit] : texts)
        if (!FieldLimits::Fits(text, limit, label, field == memRemark)) {
            field->setFocus();
            return false;
        }
    // These are dereferenced below without a check, so readFields relies on CheckInput having
    // accepted every number and day field.
    const auto sell = moneyOf(edtSellPrice);
    const auto cost = moneyOf(edtCostPrice);
    const auto maxIn = moneyOf(edtMaxInPrice);
    const auto minOut = moneyOf(edtMinOutPrice);
    const auto batch = moneyOf(edtSimBatNum);
    const auto up = numberOf(edtUpLimit);
    const auto low = numberOf(edtLowLimit);
    const auto safe = numberOf(edtSafeNum);
    const auto pri = daysOf(edtPriDay);
    const auto saf = daysOf(edtSafDay);
    const auto rate1 = numberOf(edtRate1);
    const auto rate2 = numberOf(edtRate2);
    r.number = edtNo->text();
    r.name = edtName->text();
    r.barCode = edtBarCode->text();
    r.specs = edtSpecs->text();
    r.attribute = cbbAttribute->currentText();
    r.unit = cbbUnit->currentText();
    r.kind = cbbKind->currentIndex();
    r.sellPrice = *sell;
    r.costPrice = *cost;
    r.maxInPrice = *maxIn;
    r.minOutPrice = *minOut;
    r.simBatNum = *batch;
    r.upLimit = *up;
    r.lowLimit = *low;
    r.safeNum = *safe;
    r.priDay = *pri;
    r.safDay = *saf;
    r.unit1 = cbbUnit1->currentText();
    r.rate1 = *rate1;
    r.unit2 = cbbUnit2->currentText();
    r.rate2 = *rate2;
    r.remark = memRemark->toPlainText();
    return true;
}

bool TFrmPrdtEdt::btnOKClick() {
    if (!CheckInput())
        return false;
    // The fields go into a copy, so a refused or failed save leaves m_record as it was.
    ProductRecord record = m_record;
    if (!readFields(record))
        return false;
    PromptRequest ask;
    ask.title = QStringLiteral("警告");
    ask.text = m_mode == NewMode ? QStringLiteral("是否要新加该记录?")
                                 : QStringLiteral("是否要覆盖该记录?");
    ask.icon = PromptIcon::Question;
    ask.buttons = PromptButtons::OkCancel;
    // In edit mode the default answer is the negative one, because confirming overwrites the
    // stored product.
    ask.defaultNo = m_mode == EditMode;
    const bool confirmed = Prompt::show(ask) == PromptAnswer::Ok;
    bool ok = false;
    if (confirmed) {
        std::optional<ProductPictureFile> picture;
        // A picture is read and passed on only when a file was chosen in this dialog; otherwise
        // SaveProduct gets nullopt.
        if (!m_pictureFile.isEmpty())
            picture = ProductStore::ReadPictureFile(m_pictureFile);
        ok =
            ProductStore::SaveProduct(*dmPublic, record, m_mode == NewMode, picture, windowTitle());
        if (!ok) {
            Prompt::warning(QStringLiteral("数据保存失败!"));
        } else if (m_mode == NewMode) {
            // Ready for the next product: the values stay, the number is checked again.
            m_record.id.clear();
            // Forgetting the file keeps the next product from receiving this picture, although the
            // frame still shows it.
            m_pictureFile.clear();
            edtNo->setFocus();
        } else {
            // The saved record and number become the new baseline, so pressing OK again without
            // changing the number skips the uniqueness lookup.
            m_record = record;
            m_storedNumber = record.number;
        }
    }
    // The callback runs after every answer, including Cancel and a failed save.
    if (saved)
        saved();
    // An edited product's dialog closes after either answer; a failed save
    // keeps it open with what was typed.
    if (m_mode == EditMode && (ok || !confirmed))
        confirmed ? accept() : reject();
    // New mode never closes here, so the dialog stays ready for the next product; the result tells
    // the caller whether anything was saved.
    return ok;
}
