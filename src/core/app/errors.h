#pragma once

#include <QString>
#include <stdexcept>

// An error whose text is meant for the user: the window that catches it shows it in an error box.
class FlokaError : public std::runtime_error
{
public:
    explicit FlokaError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A database statement failed; the text is the driver's message.
class DbError : public FlokaError
{
public:
    using FlokaError::FlokaError;
};

// A file or folder could not be created or written.
class IoError : public FlokaError
{
public:
    using FlokaError::FlokaError;
};
