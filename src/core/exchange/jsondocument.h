#pragma once

#include "core/app/errors.h"
#include "core/exchange/jsonnode.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>

// Raised by the JSON wrappers; the text is one of the fixed messages of jsonnode.h, followed by
// the key.
class JsonError : public FlokaError
{
public:
    using FlokaError::FlokaError;
};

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
    void addSqlDateTime(const QString& key, const QDateTime& value);   // yyyy-MM-dd HH:mm:ss
    void addGermanDateTime(const QString& key, const QDateTime& value); // dd.MM.yyyy HH:mm:ss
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
    bool listExists(const QString& key) const;
    bool isNull(const QString& key) const;
    bool isEmpty() const;

    QString getString(const QString& key) const;
    int getInteger(const QString& key) const;
    qint64 getInt64(const QString& key) const;
    double getDouble(const QString& key) const;
    float getFloat(const QString& key) const;
    bool getBoolean(const QString& key) const;
    QDateTime getSqlDateTime(const QString& key) const;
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

#include "core/exchange/jsonlist.h"
