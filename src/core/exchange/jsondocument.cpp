/*
 * Wraps a JSON object held in a shared Node: a document either owns its value or is a handle, made
 * through Node::childOf, to a position inside a parent, so writes through a handle change the
 * parent. An object is a sequence of name/value pairs, so names can repeat. The add* methods
 * always append, the update* methods remove the first pair of that name and append a new one at
 * the end, and find reads the first match. Most typed getters read through the text form of a
 * value; writers throw JsonError when no object is held, while most readers answer false or null.
 */
#include "core/exchange/jsondocument.h"

#include <QLocale>
#include <cmath>

using namespace myjson;
using Pairs = Value::object_t;

// ---------------------------------------------------------------- JsonDocument

JsonDocument::JsonDocument() : m_node(std::make_shared<Node>())
{
    // A fresh document owns an empty object, so it can be written to at once.
    m_node->own = std::make_unique<Value>(Value::object());
}

JsonDocument::JsonDocument(const QString& text) : JsonDocument()
{
    // Empty text keeps the empty object; any other text is handed to parse, which may leave no
    // value or throw.
    if (!text.isEmpty())
        parse(text);
}

bool JsonDocument::owns() const
{
    // False when the node holds no value of its own, for example after parse met unreadable text.
    return m_node && m_node->own;
}

bool JsonDocument::hasObject() const
{
    return obj() != nullptr;
}

Value* JsonDocument::obj() const
{
    Value* v = m_node ? m_node->get() : nullptr;
    return v && v->is_object() ? v : nullptr;
}

Value& JsonDocument::objOrThrow() const
{
    Value* v = obj();
    // Writers go through here, so writing to a document without an object throws kNoObject instead
    // of doing nothing.
    if (!v)
        throw JsonError(kNoObject);
    return *v;
}

const myjson::Value* JsonDocument::getObj() const
{
    return obj();
}

const Value* JsonDocument::find(const QString& key) const
{
    // A linear search that returns the first pair with the name, or null without an object. The
    // pointer is only usable until the pairs change.
    const Value* v = obj();
    if (!v)
        return nullptr;
    const std::string k = key.toStdString();
    for (const auto& [name, e] : v->get_ref<const Pairs&>())
        if (name == k)
            return &e;
    return nullptr;
}

void JsonDocument::append(const QString& key, Value v)
{
    Pairs& pairs = objOrThrow().get_ref<Pairs&>();
    // not Pairs::emplace: that would keep an existing pair of the same name instead of adding one
    pairs.emplace_back(key.toStdString(), std::move(v));
}

bool JsonDocument::remove(const QString& key)
{
    Value* v = obj();
    if (!v)
        return false;
    // Only the first pair with the name goes. Its position is passed to the node because child
    // handles are made from a position (Node::childOf(m_node, i)).
    Pairs& pairs = v->get_ref<Pairs&>();
    const std::string k = key.toStdString();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        auto it = pairs.begin() + std::ptrdiff_t(i);
        if (it->first == k) {
            pairs.erase(it);
            m_node->removed(i);
            return true;
        }
    }
    return false;
}

std::size_t JsonDocument::adopt(const std::shared_ptr<Node>& child, const QString& key)
{
    // Checked first, so a document without an object throws before the child is touched. The
    // callback appends the value under `key` and reports its position, size minus 1, which becomes
    // the return value.
    objOrThrow();
    std::size_t idx = 0;
    adoptInto(m_node, child, [&](Value&& v) {
        append(key, std::move(v));
        idx = obj()->size() - 1;
        return idx;
    });
    return idx;
}

void JsonDocument::addInt(const QString& key, qint64 value)
{
    // Every integer is stored as a 64-bit JSON integer.
    append(key, Value(std::int64_t(value)));
}

void JsonDocument::addDouble(const QString& key, double value)
{
    append(key, Value(value));
}

void JsonDocument::addBoolean(const QString& key, bool value)
{
    // Stored as the integer 1 or 0, not as a JSON boolean; getBoolean reads both forms.
    append(key, Value(std::int64_t(value ? 1 : 0)));
}

void JsonDocument::addString(const QString& key, const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    append(key, Value(v.toStdString()));
}

void JsonDocument::addNull(const QString& key)
{
    append(key, Value(nullptr));
}

void JsonDocument::addDate(const QString& key, const QDateTime& value)
{
    append(key, Value(value.toString(QStringLiteral("yyyy-MM-dd")).toStdString()));
}

void JsonDocument::addSqlDateTime(const QString& key, const QDateTime& value)
{
    append(key, Value(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()));
}

void JsonDocument::addGermanDateTime(const QString& key, const QDateTime& value)
{
    append(key, Value(value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toStdString()));
}

void JsonDocument::addDatetimeUTC(const QString& key, const QDateTime& value)
{
    // The time is written as it stands, with a literal T between date and time and no zone mark or
    // conversion.
    append(key, Value(value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toStdString()));
}

void JsonDocument::addVariant(const QString& key, const QVariant& value)
{
    // Every listed integer type is widened to 64 bits; floats become doubles. Any other type,
    // including text, bool and unsigned long long, throws with the variant's text, so
    // QVariant(QString("5")) is refused.
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        append(key, Value(std::int64_t(value.toLongLong())));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        append(key, Value(value.toDouble()));
        return;
    default:
        throw JsonError(kVariant + value.toString());
    }
}

void JsonDocument::addStringArray(const QString& key, const QStringList& values)
{
    Value a = Value::array();
    for (const QString& s : values)
        a.push_back(s.toStdString());
    append(key, std::move(a));
}

void JsonDocument::addIntArray(const QString& key, const QList<qint64>& values)
{
    Value a = Value::array();
    for (qint64 i : values)
        a.push_back(std::int64_t(i));
    append(key, std::move(a));
}

void JsonDocument::addIntToArray(const QString& key, qint64 value)
{
    // An absent key gets a new one-element array; calls with 3 and then 5 give [3,5]. A key that
    // exists and does not hold an array throws.
    objOrThrow();
    Value* a = const_cast<Value*>(find(key));
    if (!a) {
        append(key, Value::array({std::int64_t(value)}));
        return;
    }
    if (!a->is_array())
        throw JsonError(kAddIntToArray);
    a->push_back(std::int64_t(value));
}

void JsonDocument::addJson(const QString& key, JsonDocument& other)
{
    // other must hold an object. Its node is handed to adopt, which appends its value under `key`.
    if (!other.obj())
        throw JsonError(kAddJson);
    adopt(other.m_node, key);
}

void JsonDocument::addJson(const JsonDocument& other)
{
    const Value* src = other.obj();
    if (!src)
        throw JsonError(kAddJson);
    const Value copy = *src; // other may be this object
    for (const auto& [k, v] : copy.get_ref<const Pairs&>()) {
        const QString key = QString::fromStdString(k);
        // Values that read as text are added again through addString; arrays and objects are
        // copied as they are; anything else throws. Names already in this document are not merged:
        // each pair is appended.
        if (stringLike(v))
            addString(key, textOf(v));
        else if (v.is_array() || v.is_object())
            append(key, v);
        else
            throw JsonError(kAddJson);
    }
}

JsonDocument JsonDocument::newLevel(const QString& key)
{
    // Appends an empty object and returns a handle bound to its position, so keys added through
    // the handle land inside this document.
    append(key, Value::object());
    return JsonDocument(Node::childOf(m_node, obj()->size() - 1));
}

void JsonDocument::addList(const QString& key, JsonList& list)
{
    // A list already attached to a parent is refused, and so is a list that holds no array.
    if (list.hasParent())
        throw JsonError(kListHasParent + key);
    if (!list.arr())
        throw JsonError(kUnknownList + key);
    adopt(list.m_node, key);
}

void JsonDocument::addToList(JsonList& list)
{
    list.add(*this);
}

void JsonDocument::updateInt(const QString& key, qint64 value)
{
    // Because the old pair is removed and a new one appended, an updated key moves to the end of
    // the object.
    remove(key);
    addInt(key, value);
}

void JsonDocument::updateString(const QString& key, const QString& value)
{
    remove(key);
    addString(key, value);
}

void JsonDocument::updateBoolean(const QString& key, bool value)
{
    remove(key);
    addBoolean(key, value);
}

bool JsonDocument::stringExists(const QString& key) const
{
    const Value* v = find(key);
    return v && stringLike(*v);
}

bool JsonDocument::booleanExists(const QString& key) const
{
    const Value* v = find(key);
    return v && v->is_boolean();
}

bool JsonDocument::jsonExists(const QString& key) const
{
    const Value* v = find(key);
    return v && v->is_object();
}

bool JsonDocument::listExists(const QString& key) const
{
    const Value* v = find(key);
    return v && v->is_array();
}

bool JsonDocument::isNull(const QString& key) const
{
    const Value* v = find(key);
    // Unlike the *Exists checks, an absent key throws here instead of answering false.
    if (!v)
        throw JsonError(kUnknownKey + key);
    return v->is_null();
}

bool JsonDocument::isEmpty() const
{
    const Value* v = obj();
    // True both without an object and for an object without pairs.
    return !v || v->empty();
}

bool JsonDocument::getString(const QString& key, QString& value) const
{
    const Value* v = find(key);
    if (!v || !stringLike(*v))
        return false;
    value = textOf(*v);
    return true;
}

QString JsonDocument::getString(const QString& key) const
{
    QString s;
    if (!getString(key, s))
        throw JsonError(kUnknownKey + key);
    return s;
}

// Reads the value's text: "12" gives 12; "12.5" or "abc" answers false, and `value` keeps what it
// held.
bool JsonDocument::getInteger(const QString& key, int& value) const
{
    QString s;
    if (!getString(key, s))
        return false;
    bool ok = false;
    const int i = s.toInt(&ok);
    if (ok)
        value = i;
    return ok;
}

int JsonDocument::getInteger(const QString& key) const
{
    // An absent key throws kUnknownKey from getString; text that is not an integer throws
    // kGetInteger.
    const QString s = getString(key);
    bool ok = false;
    const int i = s.toInt(&ok);
    if (!ok)
        throw JsonError(kGetInteger + key);
    return i;
}

bool JsonDocument::getInt64(const QString& key, qint64& value) const
{
    QString s;
    if (!getString(key, s))
        return false;
    bool ok = false;
    const qint64 i = s.toLongLong(&ok);
    if (ok)
        value = i;
    return ok;
}

qint64 JsonDocument::getInt64(const QString& key) const
{
    const QString s = getString(key);
    bool ok = false;
    const qint64 i = s.toLongLong(&ok);
    if (!ok)
        throw JsonError(kGetInteger + key);
    return i;
}

bool JsonDocument::getDouble(const QString& key, double& value) const
{
    const Value* v = find(key);
    if (!v || !stringLike(*v))
        return false;
    // a JSON number is a number whatever the locale; only texts are read the user's way
    if (v->is_number()) {
        value = v->get<double>();
        return true;
    }
    bool ok = false;
    // The text is read with the default locale, so "2,5" gives 2.5 under a German locale.
    const double d = QLocale().toDouble(textOf(*v), &ok);
    if (ok)
        value = d;
    return ok;
}

double JsonDocument::getDouble(const QString& key) const
{
    // Called only so that an absent key throws kUnknownKey; readable text that is not a number
    // then throws kGetDouble.
    getString(key); // an absent key is an unknown key
    double d = 0;
    if (!getDouble(key, d))
        throw JsonError(kGetDouble + key);
    return d;
}

bool JsonDocument::getFloat(const QString& key, float& value) const
{
    double d = 0;
    if (!getDouble(key, d))
        return false;
    // Narrowed to float, with the precision loss that brings.
    value = float(d);
    return true;
}

float JsonDocument::getFloat(const QString& key) const
{
    return float(getDouble(key));
}

bool JsonDocument::getBoolean(const QString& key, bool& value) const
{
    const Value* v = find(key);
    // A JSON boolean is read directly; otherwise integer text counts, with only 1 true: "0" and
    // "2" give false, and "yes" is not readable.
    if (v && v->is_boolean()) {
        value = v->get<bool>();
        return true;
    }
    int i = 0;
    if (!getInteger(key, i))
        return false;
    value = i == 1;
    return true;
}

bool JsonDocument::getBoolean(const QString& key) const
{
    const Value* v = find(key);
    if (v && v->is_boolean())
        return v->get<bool>();
    return getInteger(key) == 1;
}

QDateTime JsonDocument::getSqlDateTime(const QString& key) const
{
    const QDateTime dt = parseSqlDateTime(getString(key));
    // An unreadable date, or one before the lower bound in the code, throws kGetDatetime.
    if (!dt.isValid() || dt.date() < QDate(1899, 12, 30))
        throw JsonError(kGetDatetime + key);
    return dt;
}

bool JsonDocument::getJson(const QString& key, JsonDocument& value) const
{
    const Value* v = find(key);
    if (!v || !v->is_object())
        return false;
    // The object is copied through its text, so changes to `value` never reach this document,
    // unlike the handle that getList returns.
    value = JsonDocument(QString::fromStdString(myjson::serialize(*v)));
    return true;
}

JsonDocument JsonDocument::getJson(const QString& key) const
{
    JsonDocument r;
    if (!getJson(key, r))
        throw JsonError(kUnknownKey + key);
    return r;
}

bool JsonDocument::getList(const QString& key, JsonList& value)
{
    Value* v = obj();
    if (!v)
        return false;
    const std::string k = key.toStdString();
    Pairs& pairs = v->get_ref<Pairs&>();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        auto it = pairs.begin() + std::ptrdiff_t(i);
        if (it->first == k) {
            // Only the first pair of that name is examined: if it is not an array the answer is
            // false, even when a later pair of the same name is one.
            if (!it->second.is_array())
                return false;
            // The list is a handle at position i, so items added through it change this document.
            value = JsonList(Node::childOf(m_node, i));
            return true;
        }
    }
    return false;
}

JsonList JsonDocument::getList(const QString& key)
{
    JsonList r;
    if (!getList(key, r))
        throw JsonError(kUnknownList + key);
    return r;
}

JsonList JsonDocument::getListCopy(const QString& key) const
{
    const Value* v = find(key);
    if (!v || !v->is_array())
        throw JsonError(kUnknownList + key);
    JsonList r;
    *r.m_node->own = *v;
    return r;
}

QStringList JsonDocument::getKeys() const
{
    QStringList keys;
    if (const Value* v = obj())
        for (const auto& [k, e] : v->get_ref<const Pairs&>())
            keys << QString::fromStdString(k);
    return keys;
}

void JsonDocument::parse(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // With the last argument false, unreadable text gives a discarded value instead of an
    // exception.
    Value v = Value::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    // The wrapper leaves whatever it referred to (a parent keeps its value) and holds the result.
    m_node = std::make_shared<Node>();
    if (v.is_discarded())
        return;
    if (!v.is_object())
        throw JsonError(kInvalidCast);
    m_node->own = std::make_unique<Value>(std::move(v));
}

QString JsonDocument::ToString() const
{
    const Value* v = obj();
    return v ? QString::fromStdString(myjson::serialize(*v)) : QString();
}

JsonDocument JsonDocument::Clone() const
{
    JsonDocument c;
    // A round trip through text gives an independent copy; a document without an object gives
    // empty text and so a clone without a value.
    c.parse(ToString());
    return c;
}

void JsonDocument::setObj(const Value& object)
{
    // A value that is not an object throws before anything changes.
    if (!object.is_object())
        throw JsonError(kInvalidCast);
    if (!m_node)
        m_node = std::make_shared<Node>();
    // When the node yields a value, detachChildren runs and the value is overwritten in place;
    // otherwise a fresh node owning a copy replaces it.
    if (Value* v = m_node->get()) {
        m_node->detachChildren();
        *v = object;
    } else {
        m_node = std::make_shared<Node>();
        m_node->own = std::make_unique<Value>(object);
    }
}
