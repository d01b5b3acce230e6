#pragma once

#include "core/exchange/jsonnode.h"

#include <QString>
#include <memory>

class JsonDocument;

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
