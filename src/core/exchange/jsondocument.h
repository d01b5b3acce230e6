#pragma once

#include "core/app/errors.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <nlohmann/json.hpp>

// Raised by the JSON wrappers; the text is one of the fixed messages below, followed by the key.
class JsonError : public FlokaError
{
public:
    using FlokaError::FlokaError;
};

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
} // namespace myjson

class JsonList;

// A JSON object. Adding never replaces an existing pair of the same name; reading by key finds
// the first pair of that name.
class JsonDocument
{
public:
    JsonDocument();                             // an empty object, owning
    explicit JsonDocument(const QString& text); // parsed; an empty text gives "{}"
    JsonDocument(JsonDocument&&) noexcept = default;
    JsonDocument& operator=(JsonDocument&&) noexcept = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // True when this wrapper owns its object; false when the object lives inside a parent.
    bool owns() const;
    // False after a parse of invalid text or when the object was removed from its parent.
    bool hasObject() const;

    // --- building ---
    void addInt(const QString& key, qint64 value);
    void addDouble(const QString& key, double value);
    void addBoolean(const QString& key, bool value); // stored as the number 1 or 0
    void addString(const QString& key, const QString& value); // each " stored as \"
    void addNull(const QString& key);
    void addDate(const QString& key, const QDateTime& value);          // yyyy-MM-dd
    void addDatetimeMySQL(const QString& key, const QDateTime& value); // yyyy-MM-dd HH:mm:ss
    void addDatetimeDE(const QString& key, const QDateTime& value);    // dd.MM.yyyy HH:mm:ss
    void addDatetimeUTC(const QString& key, const QDateTime& value);   // yyyy-MM-ddTHH:mm:ss, as given
    void addVariant(const QString& key, const QVariant& value);
    void addStringArray(const QString& key, const QStringList& values);
    void addIntArray(const QString& key, const QList<qint64>& values);
    void addIntToArray(const QString& key, qint64 value);
    // Moves the other object in under key; the other wrapper then refers into this object.
    void addJson(const QString& key, JsonDocument& other);
    // Merges the other object's pairs: string-like values as strings, arrays and objects as copies.
    void addJson(const JsonDocument& other);
    JsonDocument newLevel(const QString& key);
    void addList(const QString& key, JsonList& list);
    void addToList(JsonList& list);
    void updateInt(const QString& key, qint64 value);
    void updateString(const QString& key, const QString& value);
    void updateBoolean(const QString& key, bool value);

    // --- reading ---
    bool stringExists(const QString& key) const;
    bool booleanExists(const QString& key) const;
    bool jsonExists(const QString& key) const;
    bool ListExists(const QString& key) const;
    bool isNull(const QString& key) const;
    bool isEmpty() const;

    QString getString(const QString& key) const;
    int getInteger(const QString& key) const;
    qint64 getInt64(const QString& key) const;
    double getDouble(const QString& key) const;
    float getFloat(const QString& key) const;
    bool getBoolean(const QString& key) const;
    QDateTime getDatetimeMysql(const QString& key) const;
    JsonDocument getJson(const QString& key) const;
    JsonList getList(const QString& key);
    JsonList getListCopy(const QString& key) const;
    QStringList getKeys() const;

    // The same getters without exceptions: true and the value on success, false otherwise.
    bool getString(const QString& key, QString& value) const;
    bool getInteger(const QString& key, int& value) const;
    bool getInt64(const QString& key, qint64& value) const;
    bool getDouble(const QString& key, double& value) const;
    bool getFloat(const QString& key, float& value) const;
    bool getBoolean(const QString& key, bool& value) const;
    bool getJson(const QString& key, JsonDocument& value) const;
    bool getList(const QString& key, JsonList& value);

    // --- whole object ---
    // Replaces the held object. Invalid text leaves no object; valid text that is not an object
    // raises an error.
    void parse(const QString& text);
    QString ToString() const;
    JsonDocument Clone() const;
    // Replaces the object in place (inside the parent, when there is one).
    void setObj(const myjson::Value& object);
    const myjson::Value* getObj() const;

private:
    friend class JsonList;
    explicit JsonDocument(std::shared_ptr<myjson::Node> node) : m_node(std::move(node)) {}
    myjson::Value* obj() const;
    myjson::Value& objOrThrow() const;
    const myjson::Value* find(const QString& key) const;
    void append(const QString& key, myjson::Value v);
    bool remove(const QString& key);
    // Puts the value of node in under key (moving it when it is a root that may move, else a copy).
    std::size_t adopt(const std::shared_ptr<myjson::Node>& child, const QString& key);

    std::shared_ptr<myjson::Node> m_node;
};

// A JSON array (of objects, numbers or strings).
class JsonList
{
public:
    JsonList(); // an empty array, owning, without parent
    JsonList(JsonList&&) noexcept = default;
    JsonList& operator=(JsonList&&) noexcept = default;
    JsonList(const JsonList&) = delete;
    JsonList& operator=(const JsonList&) = delete;

    bool owns() const;
    bool hasParent() const;
    // The object this array lives in; a wrapper without object when there is none.
    JsonDocument getParent() const;
    const myjson::Value* getArr() const;

    void clear();
    int Count() const;
    QString ToString() const;
    void setArr(const myjson::Value& array);
    // Appends the object; the object's wrapper then refers into this array.
    void add(JsonDocument& object);
    // The object at position i, referring into this array.
    JsonDocument item(int i);

private:
    friend class JsonDocument;
    explicit JsonList(std::shared_ptr<myjson::Node> node) : m_node(std::move(node)) {}
    myjson::Value* arr() const;
    myjson::Value& arrOrThrow() const;

    std::shared_ptr<myjson::Node> m_node;
};
