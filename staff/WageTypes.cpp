#include "staff/WageTypes.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "staff/WageDecimal.h"
#include "staff/WageScan.h"

#include <QRegularExpression>

namespace WageFormula {

namespace {

using namespace Scan;

// The longest text a number becomes (`textOf`): an integer with its sign
// ("-9223372036854775808"), a decimal with its sign, every whole digit, the
// point and four places.
constexpr int IntegerTextLimit = 20;
constexpr int NumberTextLimit = 1 + Decimal::WholeDigits + 1 + 4;

bool isNumberText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool isIntegerText(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    return integer.match(text).hasMatch();
}

// What an expression yields. A string literal is neither text nor number
// until its neighbour decides, as PostgreSQL reads it.
enum class Kind { Number, Text, Truth, Null, String };

struct Operand {
    Kind kind = Kind::Null;
    QString label;         // how a message names it
    QString literal;       // a string literal's text
    bool whole = false;    // an integer, not a decimal
    bool integral = false; // a decimal that holds no fraction (ROUND to 0 places)
};

const QString Truth = QStringLiteral("条件的真假");

ValueType typeOf(const Operand& value) {
    switch (value.kind) {
    case Kind::Number:
        return value.whole ? ValueType::Integer : ValueType::Decimal;
    case Kind::Text:
        return ValueType::Text;
    case Kind::Truth:
        return ValueType::Truth;
    case Kind::String:
        return ValueType::Literal;
    case Kind::Null:
        break;
    }
    return ValueType::Null;
}

// Walks the statement's tree, gives each part its type and notes the first
// place where a statement mixes what does not go together: a text item
// where a number or a truth belongs, a truth where a value belongs, LIKE
// against a number, a string literal beside a number that is no number of
// its type, an identity item as a target, and the few forms whose meaning
// SQL leaves open (how CAST cuts a fraction or a text), which stay refused
// so an algorithm means one thing to whoever reads it.
class TypeReader {
public:
    TypeReader(Tree& tree, const ItemTypes& items) : m_tree(tree), m_items(items) {}

    TypeReading read() {
        if (!m_tree.fault.isEmpty() || !m_tree.refusal.isEmpty()) {
            m_reading.fault = m_tree.fault.isEmpty() ? m_tree.refusal : m_tree.fault;
            return m_reading;
        }
        QSet<QString> assigned; // an item set twice: PostgreSQL refuses it
        for (const Tree::Assignment& assignment : std::as_const(m_tree.assignments)) {
            // Step 1 of the run writes whose row it is and the month; a
            // statement that moved a row elsewhere would leave it to no run.
            if (isIdentityItem(assignment.item))
                fail(item(assignment.item).label +
                     QStringLiteral("由工资计算填写，工资算法不能修改"));
            const Operand value = read(assignment.value);
            if (assigned.contains(asciiLower(assignment.item)))
                fail(item(assignment.item).label + QStringLiteral("在 SET 中写了两次"));
            assigned.insert(asciiLower(assignment.item));
            assign(assignment.item, value);
        }
        if (m_tree.condition >= 0)
            asCondition(read(m_tree.condition));
        return m_reading;
    }

private:
    void fail(const QString& why) {
        if (m_reading.fault.isEmpty())
            m_reading.fault = why;
    }

    Operand item(const QString& name) const {
        Operand value;
        const ItemType type = m_items.value(asciiLower(name), ItemType::Number);
        if (type == ItemType::Text) {
            value.kind = Kind::Text;
            value.label = QStringLiteral("文字项[%1]").arg(name);
            return value;
        }
        value.kind = Kind::Number;
        value.whole = type == ItemType::Number;
        value.label =
            (value.whole ? QStringLiteral("数值项[%1]") : QStringLiteral("金额项[%1]")).arg(name);
        return value;
    }
    static Operand number(const QString& label, bool whole) {
        Operand value;
        value.kind = Kind::Number;
        value.label = label;
        value.whole = whole;
        return value;
    }
    static Operand truth() {
        Operand value;
        value.kind = Kind::Truth;
        value.label = Truth;
        return value;
    }
    static Operand text(const QString& label) {
        Operand value;
        value.kind = Kind::Text;
        value.label = label;
        return value;
    }

    // A value in arithmetic, behind a sign, in ABS or ROUND.
    void asNumber(const Operand& value) {
        if (value.kind == Kind::Text)
            fail(value.label + QStringLiteral("被当作数值使用"));
        else if (value.kind == Kind::Truth)
            fail(Truth + QStringLiteral("被当作数值使用"));
        else if (value.kind == Kind::String)
            fail(value.label + QStringLiteral("被当作数值使用，数值不要加引号"));
    }
    // A value where a condition belongs: WHERE, NOT, AND, OR, WHEN.
    void asCondition(const Operand& value) {
        if (value.kind != Kind::Truth && value.kind != Kind::Null)
            fail(value.label + QStringLiteral("被当作条件使用"));
    }
    // A string literal beside a number is read as a number of its type,
    // beside an item or a computed figure alike: the program compares them,
    // no database.
    void stringBesideNumber(const Operand& string, const Operand& number) {
        if (!isNumberText(string.literal))
            fail(string.label + QStringLiteral("不是数值，不能与") + number.label +
                 QStringLiteral("比较或并列"));
        else if (number.whole && !isIntegerText(string.literal))
            fail(string.label + QStringLiteral("不是整数，不能与") + number.label +
                 QStringLiteral("比较或并列"));
    }
    void compare(const Operand& left, const Operand& right) {
        if (left.kind == Kind::Null || right.kind == Kind::Null)
            return;
        if (left.kind == Kind::Truth || right.kind == Kind::Truth) {
            if (left.kind != right.kind)
                fail(Truth + QStringLiteral("不能与") +
                     (left.kind == Kind::Truth ? right.label : left.label) +
                     QStringLiteral("比较"));
            return;
        }
        if (left.kind == Kind::Text && right.kind == Kind::Number)
            fail(left.label + QStringLiteral("被当作数值使用"));
        else if (right.kind == Kind::Text && left.kind == Kind::Number)
            fail(right.label + QStringLiteral("被当作数值使用"));
        else if (left.kind == Kind::String && right.kind == Kind::Number)
            stringBesideNumber(left, right);
        else if (right.kind == Kind::String && left.kind == Kind::Number)
            stringBesideNumber(right, left);
    }
    // Two values of which COALESCE or CASE yields one: of one type.
    Operand together(const Operand& a, const Operand& b) {
        if (a.kind == Kind::Null)
            return b;
        if (b.kind == Kind::Null)
            return a;
        if (a.kind == Kind::Truth || b.kind == Kind::Truth) {
            if (a.kind != b.kind)
                fail(Truth + QStringLiteral("不能与") +
                     (a.kind == Kind::Truth ? b.label : a.label) + QStringLiteral("并列"));
            return truth();
        }
        if (a.kind == Kind::Text && b.kind == Kind::Number)
            fail(a.label + QStringLiteral("被当作数值使用"));
        if (b.kind == Kind::Text && a.kind == Kind::Number)
            fail(b.label + QStringLiteral("被当作数值使用"));
        if (a.kind == Kind::Text || b.kind == Kind::Text)
            return a.kind == Kind::Text ? a : b;
        if (a.kind == Kind::String && b.kind == Kind::String)
            return a;
        if (a.kind == Kind::String || b.kind == Kind::String) {
            const Operand& string = a.kind == Kind::String ? a : b;
            Operand result = a.kind == Kind::String ? b : a;
            if (!isNumberText(string.literal))
                fail(string.label + QStringLiteral("不是数值，不能与") + result.label +
                     QStringLiteral("比较或并列"));
            else if (result.whole && !isIntegerText(string.literal))
                fail(string.label + QStringLiteral("不是整数，不能与") + result.label +
                     QStringLiteral("比较或并列"));
            result.integral = result.integral && isIntegerText(string.literal);
            return result;
        }
        Operand result = number(a.label, a.whole && b.whole);
        result.integral = (a.whole || a.integral) && (b.whole || b.integral);
        return result;
    }
    // A value made text: "||" or a CAST to a text type. A number becomes
    // text in its one form (`numberText`), as it does written into a text
    // item; only a truth has no text a clerk would mean.
    void madeText(const Operand& value, const QString& how) {
        if (value.kind == Kind::Truth)
            fail(Truth + QStringLiteral("不能用") + how + QStringLiteral("变成文字"));
    }
    void assign(const QString& name, const Operand& value) {
        const Operand target = item(name);
        if (value.kind == Kind::Truth) {
            fail(Truth + QStringLiteral("不能写入") + target.label);
        } else if (target.kind == Kind::Number) {
            if (value.kind == Kind::Text)
                fail(value.label + QStringLiteral("被当作数值使用"));
            else if (value.kind == Kind::String && !isNumberText(value.literal))
                fail(value.label + QStringLiteral("不是数值，不能写入") + target.label);
            else if (value.kind == Kind::String && target.whole && !isIntegerText(value.literal))
                fail(value.label + QStringLiteral("不是整数，不能写入") + target.label);
        }
    }

    Operand read(int index) {
        if (index < 0 || index >= int(m_tree.nodes.size()))
            return {};
        const Operand value = readNode(m_tree.nodes[index]);
        m_tree.nodes[index].type = typeOf(value);
        return value;
    }
    Operand readNode(const Node& node) {
        const QList<int>& children = node.children;
        switch (node.kind) {
        case Node::Number:
            return literalNumber(node.text);
        case Node::String: {
            Operand value;
            value.kind = Kind::String;
            value.literal = node.text;
            value.label = QStringLiteral("文字'%1'").arg(node.text);
            return value;
        }
        case Node::Null:
            return {};
        case Node::Item:
            return item(node.text);
        case Node::Sign: {
            const Operand value = read(children.at(0));
            asNumber(value);
            Operand result = number(QStringLiteral("计算结果"), value.whole);
            result.integral = value.integral;
            return result;
        }
        case Node::Not:
            asCondition(read(children.at(0)));
            return truth();
        case Node::Binary:
            return binary(node.text, read(children.at(0)), read(children.at(1)));
        case Node::IsNull:
            read(children.at(0));
            return truth();
        case Node::In: {
            const Operand left = read(children.at(0));
            for (qsizetype i = 1; i < children.size(); ++i)
                compare(left, read(children.at(i)));
            return truth();
        }
        case Node::Between: {
            const Operand left = read(children.at(0));
            compare(left, read(children.at(1)));
            compare(left, read(children.at(2)));
            return truth();
        }
        case Node::Like:
            like(read(children.at(0)));
            like(read(children.at(1)));
            return truth();
        case Node::Case:
            return caseExpression(node);
        case Node::Coalesce: {
            Operand value;
            for (int child : children)
                value = together(value, read(child));
            return value;
        }
        case Node::Round: {
            asNumber(read(children.at(0)));
            Operand result = number(QStringLiteral("ROUND 的结果"), false);
            result.integral = node.places <= 0;
            return result;
        }
        case Node::Abs: {
            const Operand argument = read(children.at(0));
            asNumber(argument);
            Operand result = number(QStringLiteral("ABS 的结果"), argument.whole);
            result.integral = argument.integral;
            return result;
        }
        case Node::Cast:
            return cast(node, read(children.at(0)));
        }
        return {};
    }
    // A number literal is an integer when it is whole and fits 64 bits,
    // else an exact decimal.
    Operand literalNumber(const QString& text) {
        bool whole = false;
        text.toLongLong(&whole);
        whole = whole && !text.contains(u'.');
        if (!whole && !Decimal::parse(text))
            fail(QStringLiteral("数值%1超出范围").arg(text));
        return number(QStringLiteral("数值") + text, whole);
    }
    Operand binary(const QString& op, const Operand& left, const Operand& right) {
        if (op == QStringLiteral("AND") || op == QStringLiteral("OR")) {
            asCondition(left);
            asCondition(right);
            return truth();
        }
        if (op == QStringLiteral("||")) {
            madeText(left, QStringLiteral(" || "));
            madeText(right, QStringLiteral(" || "));
            return text(QStringLiteral("连接的文字"));
        }
        if (op == QStringLiteral("%"))
            for (const Operand* value : {&left, &right})
                if (value->kind == Kind::Number && !value->whole)
                    fail(value->label + QStringLiteral("不是整数，不能取余数"));
        if (op == QStringLiteral("+") || op == QStringLiteral("-") || op == QStringLiteral("*") ||
            op == QStringLiteral("/") || op == QStringLiteral("%")) {
            asNumber(left);
            asNumber(right);
            Operand result = number(QStringLiteral("计算结果"), left.whole && right.whole);
            result.integral = op != QStringLiteral("/") && (left.whole || left.integral) &&
                              (right.whole || right.integral);
            return result;
        }
        compare(left, right);
        return truth();
    }
    void like(const Operand& value) {
        if (value.kind == Kind::Number || value.kind == Kind::Truth)
            fail(value.label + QStringLiteral("不是文字，不能用 LIKE 比较"));
    }
    Operand cast(const Node& node, const Operand& value) {
        const QString& target = node.text;
        const QList<int>& size = node.size;
        const bool integer = target == QStringLiteral("INTEGER") || target == QStringLiteral("INT");
        const bool decimal =
            target == QStringLiteral("NUMERIC") || target == QStringLiteral("DECIMAL");
        if (!integer && !decimal) {
            madeText(value, QStringLiteral(" CAST "));
            castToText(value, target, size);
            return text(QStringLiteral("CAST 的结果"));
        }
        if (value.kind == Kind::String) {
            if (!isNumberText(value.literal) || (integer && !isIntegerText(value.literal)))
                fail(value.label + QStringLiteral("不能转成") + target);
        } else {
            asNumber(value);
        }
        // A fraction made an integer is rounded by some SQL and cut by other:
        // what the clerk meant is open, so ROUND must say it; a figure
        // already whole (ROUND to 0 places, NUMERIC(p, 0)) has nothing to
        // cut. NUMERIC(p, s) rounds to its places wherever SQL keeps them; a
        // figure it cannot hold fails the statement when it comes.
        const bool whole = value.kind == Kind::String
                               ? isIntegerText(value.literal)
                               : value.kind != Kind::Number || value.whole || value.integral;
        if (integer && !size.isEmpty())
            fail(target + QStringLiteral("不能写长度"));
        else if (!whole && integer)
            fail(
                value.label +
                QStringLiteral("用 CAST 变成整数时是四舍五入还是舍去小数并无统一规定，请用 ROUND"));
        else if (!size.isEmpty() &&
                 (size.size() > 2 || size.first() < 1 || size.value(1) > size.first()))
            fail(QStringLiteral("CAST 到%1的长度须为 %1(总位数) 或 %1(总位数, 小数位数)，"
                                "小数位数不多于总位数")
                     .arg(target));
        Operand result = number(QStringLiteral("CAST 的结果"), integer);
        result.integral =
            decimal && (size.isEmpty() ? value.whole || value.integral : size.value(1) == 0);
        return result;
    }
    // CHAR alone is one character to some SQL and thirty to other, and a
    // text past a CAST's length is cut by some and an error to other: what
    // the clerk meant is open, so such casts stay refused.
    void castToText(const Operand& value, const QString& target, const QList<int>& size) {
        if (target == QStringLiteral("CHAR") && size.isEmpty()) {
            fail(QStringLiteral(
                "CAST 到 CHAR 不写长度时留几个字并无统一规定，请用 VARCHAR 或 TEXT"));
            return;
        }
        if (size.isEmpty() || value.kind == Kind::Null)
            return;
        const int length = size.first();
        const bool fits = (value.kind == Kind::Number &&
                           length >= (value.whole ? IntegerTextLimit : NumberTextLimit)) ||
                          (value.kind == Kind::Text && length >= TextLimit) ||
                          (value.kind == Kind::String && value.literal.toUcs4().size() <= length);
        if (!fits)
            fail(QStringLiteral("CAST 到%1(%2)时过长的文字是截去还是算错并无统一规定，请去掉长度")
                     .arg(target)
                     .arg(length));
    }
    Operand caseExpression(const Node& node) {
        const QList<int>& children = node.children;
        qsizetype i = 0;
        const Operand operand = node.simple ? read(children.at(i++)) : Operand{};
        Operand result;
        const qsizetype pairsEnd = children.size() - (node.hasElse ? 1 : 0);
        for (; i + 1 < pairsEnd; i += 2) {
            const Operand condition = read(children.at(i));
            if (node.simple)
                compare(operand, condition);
            else
                asCondition(condition);
            result = together(result, read(children.at(i + 1)));
        }
        if (node.hasElse)
            result = together(result, read(children.constLast()));
        return result;
    }

    Tree& m_tree;
    const ItemTypes& m_items;
    TypeReading m_reading;
};

} // namespace

ItemTypes itemTypes(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    ItemTypes types;
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT fldName, fldType FROM TabSalDefine"),
                              {}, 1))
        return types;
    for (; !query.eof(); query.next())
        types.insert(asciiLower(query.text(0)), ItemType(qBound(0, query.integer(1), 2)));
    return types;
}

TypeReading readTypes(Tree& tree, const ItemTypes& items) {
    return TypeReader(tree, items).read();
}

TypeReading readTypes(const QString& statement, const ItemTypes& items) {
    Tree tree = parse(statement);
    return readTypes(tree, items);
}

QString numberText(const QString& number) {
    static const QRegularExpression shape(
        QStringLiteral("^\\s*([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?\\s*$"));
    const QRegularExpressionMatch match = shape.match(number);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return number;
    // The figure as digits and the power of ten of the last one.
    QString digits = match.captured(2) + match.captured(3);
    qsizetype exponent = -match.captured(3).size();
    if (!match.captured(4).isEmpty()) {
        bool ok = false;
        const int power = match.captured(4).toInt(&ok);
        if (!ok || power > 1000 || power < -1000)
            return number;
        exponent += power;
    }
    // Four decimals, the fifth rounding half away from zero.
    if (exponent < -4) {
        const qsizetype drop = -4 - exponent;
        if (drop > digits.size())
            digits = QString(drop - digits.size(), u'0') + digits;
        const bool up = digits.at(digits.size() - drop) >= u'5';
        digits.chop(drop);
        exponent = -4;
        if (up) {
            qsizetype k = digits.size() - 1;
            while (k >= 0 && digits.at(k) == u'9')
                digits[k--] = u'0';
            if (k >= 0)
                digits[k] = QChar(digits.at(k).unicode() + 1);
            else
                digits.prepend(u'1');
        }
    }
    if (exponent > 0) {
        digits += QString(exponent, u'0');
        exponent = 0;
    }
    return plainNumber(digits, -exponent, match.captured(1) == QStringLiteral("-"));
}

} // namespace WageFormula
