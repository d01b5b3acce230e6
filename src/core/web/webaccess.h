#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>

// The decisions the server makes about a request before any page is rendered.
namespace WebAccess {

inline constexpr char CookieName[] = "floka_access";

// Equal codes, compared in a time that does not depend on where they first differ.
bool tokensEqual(const QByteArray& a, const QByteArray& b);
// The value of cookie `name` in a Cookie header; empty when it is not there.
QByteArray cookieValue(const QByteArray& header, const QByteArray& name);
// The Set-Cookie value that keeps the access code on the phone: not readable by scripts, never
// sent along from another site, kept for a year.
QByteArray accessCookie(const QByteArray& token);
// The UI language position (as UiLanguage::Position) the browser prefers among the five,
// by its q-values; `fallback` when it names none of them.
int languageOf(const QByteArray& acceptLanguage, int fallback);

} // namespace WebAccess

// At most `limit` requests per client address within any `windowSeconds`; the answer beyond is
// "too many requests" until the oldest request leaves the window.
class RateLimiter
{
public:
    RateLimiter(int limit, int windowSeconds) : m_limit(limit), m_window(windowSeconds) {}
    // Counts one request of `client` at `now`; false when it is over the limit (not counted).
    bool allow(const QHostAddress& client, const QDateTime& now);
    int limit() const { return m_limit; }

private:
    int m_limit;
    int m_window;
    QHash<QString, QList<qint64>> m_seen; // ms since epoch, oldest first
};
