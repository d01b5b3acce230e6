#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

// The values behind JsonDocument and JsonList, and what both of them do with them.
namespace myjson {
using Value = nlohmann::ordered_json;

// Where a wrapper's value lives. A node either owns its value (a root) or lies at a position
// inside the value of its parent node. Wrappers hold nodes by shared pointer, children hold
// their parent, and a parent knows its children only weakly: a value stays alive as long as
// anything refers into it, and nothing ever points at a freed or moved value, even when the
// parent container grows or a pair before it is removed.
struct Node
{
    std::unique_ptr<Value> own;   // set when this node is a root
    std::shared_ptr<Node> parent; // set when the value lies inside the parent's value
    std::size_t index = 0;        // position among the parent's pairs or elements
    bool detached = false;        // the value was removed from the parent
    std::vector<std::weak_ptr<Node>> children;

    Value* get();
    // A new node for position idx of this node's value.
    static std::shared_ptr<Node> childOf(const std::shared_ptr<Node>& parent, std::size_t idx);
    // This node's value has been replaced: wrappers into the old value lose it.
    void detachChildren();
    // The pair or element at idx was removed from this node's value.
    void removed(std::size_t idx);
};

// The compact text: insertion order, no blanks, doubles with up to 15 significant digits, and
// every double quote inside a string written as \" (whether it was stored pre-escaped or bare).
std::string serialize(const Value& v);

// The fixed messages of JsonError, followed by the key.
inline const QString kUnknownKey = QStringLiteral("Unbekannter Key ");
inline const QString kUnknownList = QStringLiteral("Unbekannte Liste ");
inline const QString kGetInteger = QStringLiteral("Fehlermeldung getInteger ");
inline const QString kGetDouble = QStringLiteral("Fehlermeldung getDouble ");
inline const QString kGetDatetime = QStringLiteral("Fehlermeldung getDatetimeMysql ");
inline const QString kAddIntToArray = QStringLiteral("Fehlermeldung addIntToArray");
inline const QString kAddJson = QStringLiteral("addJson: Unbekannter Wert");
inline const QString kListHasParent = QStringLiteral("Liste kann nicht hinzugefügt werden! ");
inline const QString kVariant = QStringLiteral("Unbekannter Variant Typ ");
inline const QString kInvalidCast = QStringLiteral("Invalid class typecast");
inline const QString kNoObject = QStringLiteral("Kein JSON-Objekt");

// A string, or a number that reads as text (ids often come either way).
bool stringLike(const Value& v);
QString textOf(const Value& v);
bool isAncestorOrSelf(const Node* candidate, const Node* n);
// Forgets the children that no wrapper holds any more.
void purge(std::vector<std::weak_ptr<Node>>& v);
// "yyyy-MM-dd HH:mm:ss" and its shorter forms; invalid when it is none of them.
QDateTime parseSqlDateTime(const QString& text);

// Puts child's value at the end of container (an object under key, or an array): a root that is
// not an ancestor of the container moves in and then refers into it; anything else is copied.
template <typename Append>
void adoptInto(const std::shared_ptr<Node>& container, const std::shared_ptr<Node>& child, Append append)
{
    Value* v = child->get();
    if (child->own && !isAncestorOrSelf(child.get(), container.get())) {
        const std::size_t idx = append(std::move(*child->own));
        child->own.reset();
        child->parent = container;
        child->index = idx;
        child->detached = false;
        purge(container->children);
        container->children.push_back(child);
    } else {
        append(Value(*v));
    }
}
} // namespace myjson
