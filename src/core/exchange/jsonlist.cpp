/*
 * Wraps a JSON array held in a myjson::Node, so the list either owns its array as a root or refers
 * into an element of a parent object. Every access resolves the node afresh through arr(), which
 * yields null when the value is gone or is not an array. The changing calls then throw JsonError.
 */
#include "core/exchange/jsondocument.h"

using namespace myjson;
using Pairs = Value::object_t;

// ---------------------------------------------------------------- JsonList

JsonList::JsonList() : m_node(std::make_shared<Node>())
{
    m_node->own = std::make_unique<Value>(Value::array());
}

bool JsonList::owns() const
{
    return m_node && m_node->own;
}

bool JsonList::hasParent() const
{
    return m_node && m_node->parent;
}

JsonDocument JsonList::getParent() const
{
    if (hasParent()) return JsonDocument(m_node->parent);
    JsonDocument none;
    // Swapping in a node that neither owns nor has a parent makes hasObject() false on the
    // returned wrapper.
    none.m_node = std::make_shared<Node>();
    return none;
}

Value* JsonList::arr() const
{
    Value* v = m_node ? m_node->get() : nullptr;
    return v && v->is_array() ? v : nullptr;
}

Value& JsonList::arrOrThrow() const
{
    Value* v = arr();
    if (!v) throw JsonError(kUnknownList);
    return *v;
}

const myjson::Value* JsonList::getArr() const
{
    return arr();
}

void JsonList::clear()
{
    setArr(Value::array());
}

int JsonList::Count() const
{
    const Value* v = arr();
    return v ? int(v->size()) : 0;
}

QString JsonList::ToString() const
{
    const Value* v = arr();
    return v ? QString::fromStdString(myjson::serialize(*v)) : QString();
}

void JsonList::setArr(const Value& array)
{
    if (!array.is_array()) throw JsonError(kInvalidCast);
    if (!m_node) m_node = std::make_shared<Node>();
    if (Value* v = m_node->get()) {
        m_node->detachChildren();
        *v = array;
    } else {
        // The old node no longer resolves, for example because it was detached, so the list
        // becomes a new owning root and leaves its former parent.
        m_node = std::make_shared<Node>();
        m_node->own = std::make_unique<Value>(array);
    }
}

void JsonList::add(JsonDocument& object)
{
    Value& a = arrOrThrow();
    if (!object.obj()) throw JsonError(kNoObject);
    // The lambda appends the value and reports the new element's index, which the moved object's
    // node then records.
    adoptInto(m_node, object.m_node, [&](Value&& v) {
        a.push_back(std::move(v));
        return a.size() - 1;
    });
}

JsonDocument JsonList::item(int i)
{
    Value& a = arrOrThrow();
    if (i < 0 || std::size_t(i) >= a.size()) throw JsonError(kUnknownList + QString::number(i));
    return JsonDocument(Node::childOf(m_node, std::size_t(i)));
}
