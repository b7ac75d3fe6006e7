#include "staff/WageTypes.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "staff/WageScan.h"

#include <QRegularExpression>

namespace WageFormula {

namespace {

using namespace Scan;

struct ReadToken {
    enum Kind { Word, Name, NumberLiteral, StringLiteral, Operator, Open, Close, Comma, End };
    Kind kind = End;
    QString text;     // a word in upper case, an operator as written
    qsizetype at = 0; // where it begins in the statement
};

// The statement behind the prefix as tokens, read as the statement check
// reads it.
QList<ReadToken> readTokens(const QString& statement) {
    QList<ReadToken> tokens;
    const qsizetype start = StatementPrefix.size();
    const QString text = statement.mid(start);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            QString inside;
            const qsizetype j = readQuoted(text, i, &inside);
            tokens.append(
                {c == u'"' ? ReadToken::Name : ReadToken::StringLiteral, inside, start + i});
            i = j + 1;
        } else if (isAsciiDigit(c) || c == u'.') {
            qsizetype j = i;
            while (j < size && (isAsciiDigit(text.at(j)) || text.at(j) == u'.'))
                ++j;
            tokens.append({ReadToken::NumberLiteral, text.mid(i, j - i), start + i});
            i = j;
        } else if (wordStartAt(text, i)) {
            const qsizetype j = wordEnd(text, i);
            const QString word = text.mid(i, j - i);
            const QString upper = asciiUpper(word);
            if (clauseWords().contains(upper) || functionWords().contains(upper) ||
                typeWords().contains(upper) || upper == QStringLiteral("AS"))
                tokens.append({ReadToken::Word, upper, start + i});
            else
                tokens.append({ReadToken::Name, word, start + i});
            i = j;
        } else if (c == u'(' || c == u')' || c == u',') {
            tokens.append({c == u'('   ? ReadToken::Open
                           : c == u')' ? ReadToken::Close
                                       : ReadToken::Comma,
                           QString(c), start + i});
            ++i;
        } else {
            const qsizetype j = isOperatorChar(c) ? operatorEnd(text, i) : i + widthAt(text, i);
            tokens.append({ReadToken::Operator, text.mid(i, j - i), start + i});
            i = j;
        }
    }
    return tokens;
}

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
// until its neighbour decides: PostgreSQL reads it as the neighbour's type,
// SQLite as text unless the neighbour is a column of a number type.
enum class Kind { Number, Text, Truth, Null, String };

struct Value {
    Kind kind = Kind::Null;
    QString label;        // how a message names it
    QString literal;      // a string literal's text
    bool whole = false;   // a number both backends keep and write as an integer
    bool column = false;  // a money or number item itself (brackets aside)
    bool textual = false; // a number that may still be a string literal's text on SQLite
};

const QString Truth = QStringLiteral("条件的真假");

// Reads the statement with the precedence both backends share and notes the
// first place where its types part: a text item where a number or a truth
// belongs, a truth where a value belongs, LIKE against a number, a string
// literal beside a number that SQLite and PostgreSQL read differently, a
// number made text in two different forms.
class TypeReader {
public:
    TypeReader(const QList<ReadToken>& tokens, const ItemTypes& items)
        : m_tokens(tokens), m_items(items) {}

    TypeReading read() {
        statement();
        if (m_broken)
            m_reading.fault = QStringLiteral("语句无法完整识别");
        return m_reading;
    }

private:
    const ReadToken& peek() const {
        static const ReadToken end;
        return m_at < m_tokens.size() ? m_tokens.at(m_at) : end;
    }
    bool take(ReadToken::Kind kind, const QString& text = QString()) {
        if (m_broken || peek().kind != kind || (!text.isEmpty() && peek().text != text))
            return false;
        ++m_at;
        return true;
    }
    bool word(const char* text) { return take(ReadToken::Word, QString::fromLatin1(text)); }
    bool op(const char* text) { return take(ReadToken::Operator, QString::fromLatin1(text)); }
    void expect(bool taken) {
        if (!taken)
            m_broken = true;
    }
    void fail(const QString& why) {
        if (m_reading.fault.isEmpty())
            m_reading.fault = why;
    }

    Value item(const QString& name) const {
        Value value;
        const ItemType type = m_items.value(asciiLower(name), ItemType::Number);
        if (type == ItemType::Text) {
            value.kind = Kind::Text;
            value.label = QStringLiteral("文字项[%1]").arg(name);
            return value;
        }
        value.kind = Kind::Number;
        value.column = true;
        value.whole = type == ItemType::Number;
        value.label =
            (value.whole ? QStringLiteral("数值项[%1]") : QStringLiteral("金额项[%1]")).arg(name);
        return value;
    }
    static Value number(const QString& label, bool whole) {
        Value value;
        value.kind = Kind::Number;
        value.label = label;
        value.whole = whole;
        return value;
    }
    static Value truth() {
        Value value;
        value.kind = Kind::Truth;
        value.label = Truth;
        return value;
    }
    static Value text(const QString& label) {
        Value value;
        value.kind = Kind::Text;
        value.label = label;
        return value;
    }

    // A value in arithmetic, behind a sign, in ABS or ROUND.
    void asNumber(const Value& value) {
        if (value.kind == Kind::Text)
            fail(value.label + QStringLiteral("被当作数值使用"));
        else if (value.kind == Kind::Truth)
            fail(Truth + QStringLiteral("被当作数值使用"));
        else if (value.kind == Kind::String)
            fail(value.label + QStringLiteral("被当作数值使用，数值不要加引号"));
    }
    // A value where a condition belongs: WHERE, NOT, AND, OR, WHEN.
    void asCondition(const Value& value) {
        if (value.kind != Kind::Truth && value.kind != Kind::Null)
            fail(value.label + QStringLiteral("被当作条件使用"));
    }
    // A string literal beside a number: PostgreSQL reads it as a number of
    // the neighbour's type (refusing the whole run when it is none), SQLite
    // as a number only beside a column of a number type.
    void stringBesideNumber(const Value& string, const Value& number, bool typed) {
        if (!isNumberText(string.literal))
            fail(string.label + QStringLiteral("不是数值，不能与") + number.label +
                 QStringLiteral("比较或并列"));
        else if (number.whole && !isIntegerText(string.literal))
            fail(string.label + QStringLiteral("不是整数，不能与") + number.label +
                 QStringLiteral("比较或并列"));
        else if (!typed)
            fail(string.label + QStringLiteral("与") + number.label +
                 QStringLiteral("比较时两种数据库结果不同，数值不要加引号"));
    }
    // Two values compared; `rightTyped`: the right one's column type reaches
    // the left one on SQLite (not so for the values of an IN list).
    void compare(const Value& left, const Value& right, bool rightTyped = true) {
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
            stringBesideNumber(left, right, rightTyped && right.column);
        else if (right.kind == Kind::String && left.kind == Kind::Number)
            stringBesideNumber(right, left, left.column);
        else if (left.kind == Kind::Number && right.kind == Kind::Number &&
                 (left.textual || right.textual) && !left.column && !(rightTyped && right.column))
            fail((left.textual ? left.label : right.label) +
                 QStringLiteral("可能仍是文字，与数值比较时两种数据库结果不同"));
    }
    // Two values of which COALESCE or CASE yields one: of one type.
    Value together(const Value& a, const Value& b) {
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
            const Value& string = a.kind == Kind::String ? a : b;
            Value result = a.kind == Kind::String ? b : a;
            if (!isNumberText(string.literal))
                fail(string.label + QStringLiteral("不是数值，不能与") + result.label +
                     QStringLiteral("比较或并列"));
            else if (result.whole && !isIntegerText(string.literal))
                fail(string.label + QStringLiteral("不是整数，不能与") + result.label +
                     QStringLiteral("比较或并列"));
            result.textual = true;
            result.column = false;
            return result;
        }
        Value result = number(a.label, a.whole && b.whole);
        result.textual = a.textual || b.textual;
        return result;
    }
    // A value made text: "||" or a CAST to a text type.
    void madeText(const Value& value, const QString& how) {
        if (value.kind == Kind::Truth)
            fail(Truth + QStringLiteral("不能用") + how + QStringLiteral("变成文字"));
        else if (value.kind == Kind::Number && (!value.whole || value.textual))
            fail(value.label + QStringLiteral("用") + how +
                 QStringLiteral("变成文字时两种数据库写法不同，请把它直接写入文字项"));
    }

    void statement() {
        expect(word("SET"));
        QSet<QString> assigned; // PostgreSQL refuses an item set twice, SQLite takes the last
        do {
            const ReadToken target = peek();
            expect(take(ReadToken::Name));
            expect(op("="));
            const Value value = expression();
            if (m_broken)
                break;
            if (assigned.contains(asciiLower(target.text)))
                fail(item(target.text).label + QStringLiteral("在 SET 中写了两次"));
            assigned.insert(asciiLower(target.text));
            assign(target.text, value);
        } while (take(ReadToken::Comma));
        if (peek().kind == ReadToken::Word && peek().text == QStringLiteral("WHERE")) {
            ++m_at;
            m_reading.conditionAt = peek().at;
            asCondition(expression());
        }
        expect(peek().kind == ReadToken::End);
    }
    void assign(const QString& name, const Value& value) {
        const Value target = item(name);
        if (value.kind == Kind::Truth) {
            fail(Truth + QStringLiteral("不能写入") + target.label);
        } else if (target.kind == Kind::Number) {
            if (value.kind == Kind::Text)
                fail(value.label + QStringLiteral("被当作数值使用"));
            else if (value.kind == Kind::String && target.whole && isNumberText(value.literal) &&
                     !isIntegerText(value.literal))
                fail(value.label + QStringLiteral("不是整数，不能写入") + target.label);
        } else if (value.kind == Kind::Number) {
            m_reading.numbersIntoText << asciiLower(name);
        }
    }
    Value expression() {
        Value value = conjunction();
        while (word("OR")) {
            asCondition(value);
            asCondition(conjunction());
            value = truth();
        }
        return value;
    }
    Value conjunction() {
        Value value = negation();
        while (word("AND")) {
            asCondition(value);
            asCondition(negation());
            value = truth();
        }
        return value;
    }
    Value negation() {
        if (!word("NOT"))
            return predicate();
        asCondition(negation());
        return truth();
    }
    Value predicate() {
        static const QStringList comparisons = {
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        Value left = sum();
        while (!m_broken) {
            if (peek().kind == ReadToken::Operator && comparisons.contains(peek().text)) {
                ++m_at;
                compare(left, sum());
            } else if (word("IS")) {
                word("NOT");
                expect(word("NULL"));
            } else {
                const bool negated = word("NOT");
                if (word("IN")) {
                    expect(take(ReadToken::Open));
                    do
                        compare(left, expression(), false);
                    while (take(ReadToken::Comma));
                    expect(take(ReadToken::Close));
                } else if (word("BETWEEN")) {
                    compare(left, sum());
                    expect(word("AND"));
                    compare(left, sum());
                } else if (word("LIKE")) {
                    like(left);
                    like(sum());
                } else {
                    expect(!negated);
                    return left;
                }
            }
            left = truth();
        }
        return left;
    }
    void like(const Value& value) {
        if (value.kind == Kind::Number || value.kind == Kind::Truth)
            fail(value.label + QStringLiteral("不是文字，不能用 LIKE 比较"));
    }
    // "||" is read at the level of "+" and "-": the backends place it
    // differently, and a text beside arithmetic is refused either way.
    Value sum() {
        Value left = product();
        while (!m_broken) {
            if (op("+") || op("-")) {
                left = arithmetic(left, product());
            } else if (op("||")) {
                madeText(left, QStringLiteral(" || "));
                madeText(product(), QStringLiteral(" || "));
                left = text(QStringLiteral("连接的文字"));
            } else {
                break;
            }
        }
        return left;
    }
    Value product() {
        Value left = sign();
        while (!m_broken) {
            if (op("*") || op("/")) {
                left = arithmetic(left, sign());
            } else if (op("%")) {
                const Value right = sign();
                for (const Value* value : {static_cast<const Value*>(&left), &right})
                    if (value->kind == Kind::Number && !value->whole)
                        fail(value->label + QStringLiteral("不是整数，不能取余数"));
                left = arithmetic(left, right);
            } else {
                break;
            }
        }
        return left;
    }
    Value arithmetic(const Value& left, const Value& right) {
        asNumber(left);
        asNumber(right);
        return number(QStringLiteral("计算结果"), left.whole && right.whole);
    }
    Value sign() {
        if (!op("-") && !op("+"))
            return primary();
        const Value value = sign();
        asNumber(value);
        return number(QStringLiteral("计算结果"), value.whole);
    }
    Value primary() {
        const ReadToken token = peek();
        if (m_broken)
            return {};
        ++m_at;
        switch (token.kind) {
        case ReadToken::NumberLiteral:
            // An integer of up to 18 digits is an integer on both backends.
            return number(QStringLiteral("数值") + token.text,
                          !token.text.contains(u'.') && token.text.size() <= 18);
        case ReadToken::StringLiteral: {
            Value value;
            value.kind = Kind::String;
            value.literal = token.text;
            value.label = QStringLiteral("文字'%1'").arg(token.text);
            return value;
        }
        case ReadToken::Name:
            return item(token.text);
        case ReadToken::Open: {
            const Value value = expression(); // brackets keep a column's type on SQLite
            expect(take(ReadToken::Close));
            return value;
        }
        case ReadToken::Word:
            break;
        default:
            m_broken = true;
            return {};
        }
        if (token.text == QStringLiteral("NULL"))
            return {};
        if (token.text == QStringLiteral("CASE"))
            return caseExpression();
        expect(take(ReadToken::Open));
        Value value;
        if (token.text == QStringLiteral("ABS")) {
            const Value argument = expression();
            asNumber(argument);
            value = number(QStringLiteral("ABS 的结果"), argument.whole);
        } else if (token.text == QStringLiteral("ROUND")) {
            do
                asNumber(expression());
            while (take(ReadToken::Comma));
            value = number(QStringLiteral("ROUND 的结果"), false);
        } else if (token.text == QStringLiteral("COALESCE")) {
            do
                value = together(value, expression());
            while (take(ReadToken::Comma));
        } else if (token.text == QStringLiteral("CAST")) {
            value = cast();
        } else {
            m_broken = true;
        }
        expect(take(ReadToken::Close));
        return value;
    }
    Value cast() {
        const Value value = expression();
        expect(word("AS"));
        const QString target = peek().text;
        expect(take(ReadToken::Word) && typeWords().contains(target));
        QList<int> size; // the type's length, or precision and scale
        if (take(ReadToken::Open)) {
            do {
                size << peek().text.toInt();
                expect(take(ReadToken::NumberLiteral));
            } while (take(ReadToken::Comma));
            expect(take(ReadToken::Close));
        }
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
        // PostgreSQL rounds a figure with places to the type's and refuses
        // one its precision cannot hold; SQLite keeps the figure (and cuts
        // it to an integer toward zero).
        const bool whole = value.kind == Kind::String ? isIntegerText(value.literal)
                                                      : value.kind != Kind::Number || value.whole;
        if (integer && !size.isEmpty())
            fail(target + QStringLiteral("不能写长度"));
        else if (!whole && (integer || !size.isEmpty()))
            fail(value.label + QStringLiteral("用 CAST 舍入时两种数据库结果不同，请用 ROUND"));
        else if (!size.isEmpty() && size.first() - size.value(1) < 15)
            fail(QStringLiteral("CAST 到有长度的") + target +
                 QStringLiteral("须留足15位整数，否则两种数据库结果不同"));
        return number(QStringLiteral("CAST 的结果"), integer);
    }
    // PostgreSQL cuts a text to the type's length (CHAR alone is one
    // character), SQLite keeps it whole.
    void castToText(const Value& value, const QString& target, const QList<int>& size) {
        if (target == QStringLiteral("CHAR") && size.isEmpty()) {
            fail(QStringLiteral("CAST 到 CHAR 时 PostgreSQL 只留一个字，请用 VARCHAR 或 TEXT"));
            return;
        }
        if (size.isEmpty() || value.kind == Kind::Null)
            return;
        const int length = size.first();
        const bool fits = (value.kind == Kind::Number && length >= 20) ||
                          (value.kind == Kind::Text && length >= TextLimit) ||
                          (value.kind == Kind::String && value.literal.toUcs4().size() <= length);
        if (!fits)
            fail(QStringLiteral("CAST 到%1(%2)时 PostgreSQL 截去多出的字，请去掉长度")
                     .arg(target)
                     .arg(length));
    }
    Value caseExpression() {
        const bool simple =
            !(peek().kind == ReadToken::Word && peek().text == QStringLiteral("WHEN"));
        const Value operand = simple ? expression() : Value{};
        Value result;
        bool branch = false;
        while (word("WHEN")) {
            branch = true;
            const Value condition = expression();
            if (simple)
                compare(operand, condition);
            else
                asCondition(condition);
            expect(word("THEN"));
            result = together(result, expression());
        }
        expect(branch);
        if (word("ELSE"))
            result = together(result, expression());
        expect(word("END"));
        return result;
    }

    const QList<ReadToken>& m_tokens;
    const ItemTypes& m_items;
    qsizetype m_at = 0;
    bool m_broken = false;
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

TypeReading readTypes(const QString& statement, const ItemTypes& items) {
    const QList<ReadToken> tokens = readTokens(statement);
    return TypeReader(tokens, items).read();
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
    const qsizetype places = -exponent;
    if (digits.size() <= places)
        digits = QString(places + 1 - digits.size(), u'0') + digits;
    QString whole = digits.left(digits.size() - places);
    QString fraction = digits.right(places);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    const bool zero = whole == QStringLiteral("0") && fraction.isEmpty();
    QString result =
        (match.captured(1) == QStringLiteral("-") && !zero) ? QStringLiteral("-") : QString();
    result += whole;
    if (!fraction.isEmpty())
        result += u'.' + fraction;
    return result;
}

} // namespace WageFormula
