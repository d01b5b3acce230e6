/*
 * Writes values as compact JSON text and keeps the bookkeeping of nodes, through which wrappers
 * reach values inside a parent. A child node stores only its parent and an index, and get()
 * resolves it on every call, so a container that grows or shrinks never leaves a stale pointer.
 * detachChildren() and removed() keep those indices and detached flags in step when a parent value
 * is replaced or loses an entry.
 */
#include "core/exchange/jsonnode.h"

#include <QLocale>
#include <cmath>

namespace myjson {

using Pairs = Value::object_t;

namespace {

void writeString(const std::string& s, std::string& out)
{
    out += '"';
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A backslash directly before a quote is taken as a pre-escaped quote, so the stored a\"b
        // is written as "a\"b", not with the backslash doubled.
        if (c == '\\' && i + 1 < n && s[i + 1] == '"') {
            // a quote that was stored pre-escaped is written once escaped, not twice
            out += "\\\"";
            ++i;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void write(const Value& v, std::string& out)
{
    switch (v.type()) {
    case Value::value_t::null:
        out += "null";
        break;
    case Value::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
    case Value::value_t::number_integer:
        out += std::to_string(v.get<std::int64_t>());
        break;
    case Value::value_t::number_unsigned:
        out += std::to_string(v.get<std::uint64_t>());
        break;
    case Value::value_t::number_float: {
        const double d = v.get<double>();
        // JSON has no text for NaN or infinity
        out += std::isfinite(d) ? QString::number(d, 'g', 15).toStdString() : std::string("null");
        break;
    }
    case Value::value_t::string:
        writeString(v.get_ref<const std::string&>(), out);
        break;
    case Value::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [k, e] : v.get_ref<const Pairs&>()) {
            if (!first) out += ',';
            first = false;
            writeString(k, out);
            out += ':';
            write(e, out);
        }
        out += '}';
        break;
    }
    case Value::value_t::array: {
        out += '[';
        bool first = true;
        for (const Value& e : v.get_ref<const Value::array_t&>()) {
            if (!first) out += ',';
            first = false;
            write(e, out);
        }
        out += ']';
        break;
    }
    default:
        out += "null";
    }
}

} // namespace

bool stringLike(const Value& v)
{
    return v.is_string() || v.is_number() || v.is_null();
}

QString textOf(const Value& v)
{
    if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
    // Numbers and null come back as their JSON text, so 42 gives "42" and null gives "null".
    return QString::fromStdString(myjson::serialize(v));
}

bool isAncestorOrSelf(const Node* candidate, const Node* n)
{
    // Walks upward from n through the parent chain. adoptInto uses this so that a root is never
    // moved into its own descendant.
    for (; n; n = n->parent.get())
        if (n == candidate) return true;
    return false;
}

void purge(std::vector<std::weak_ptr<Node>>& v)
{
    std::erase_if(v, [](const std::weak_ptr<Node>& w) { return w.expired(); });
}

QDateTime parseSqlDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // The single-letter fields also accept unpadded parts. A full time with seconds is tried
    // before hours and minutes, and a bare date yields midnight.
    for (const char* f : {"yyyy-M-d H:m:s", "yyyy-M-d H:m"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// ---------------------------------------------------------------- nodes

Value* Node::get()
{
    if (own) return own.get();
    // A detached node, or a child whose index lies past the parent's end, resolves to null rather
    // than to a neighbouring value.
    if (!parent || detached) return nullptr;
    // The value is resolved through the whole parent chain on each call, so the pointer stays
    // valid only until the enclosing container next changes.
    Value* p = parent->get();
    if (!p) return nullptr;
    if (p->is_object()) {
        Pairs& pairs = p->get_ref<Pairs&>();
        return index < pairs.size() ? &(pairs.begin() + std::ptrdiff_t(index))->second : nullptr;
    }
    if (p->is_array()) {
        Value::array_t& a = p->get_ref<Value::array_t&>();
        return index < a.size() ? &a[index] : nullptr;
    }
    return nullptr;
}

std::shared_ptr<Node> Node::childOf(const std::shared_ptr<Node>& parent, std::size_t idx)
{
    auto c = std::make_shared<Node>();
    c->parent = parent;
    c->index = idx;
    purge(parent->children);
    parent->children.push_back(c);
    return c;
}

void Node::detachChildren()
{
    for (auto& w : children)
        if (auto c = w.lock()) c->detached = true;
    children.clear();
}

void Node::removed(std::size_t idx)
{
    purge(children);
    for (auto& w : children) {
        auto c = w.lock();
        if (!c || c->detached) continue;
        // For example, with children at 0, 2 and 3 and idx 2 removed, the one at 2 is detached,
        // the one at 3 moves to 2, and 0 stays.
        if (c->index == idx)
            c->detached = true;
        else if (c->index > idx)
            --c->index;
    }
    purge(children);
}

std::string serialize(const Value& v)
{
    std::string out;
    write(v, out);
    return out;
}

} // namespace myjson
