/*
 * Makes a request's checks that need no database: comparing two access codes, reading and setting
 * the access cookie, choosing a page language from Accept-Language, and limiting requests per
 * address. The functions are independent of each other. Only RateLimiter keeps state: a list of
 * request times for each address.
 */
#include "core/web/webaccess.h"

#include "core/i18n/translator.h"

#include <algorithm>

bool WebAccess::tokensEqual(const QByteArray& a, const QByteArray& b)
{
    // Every byte of the longer one is looked at whatever the contents; the lengths are public.
    const qsizetype n = std::max(a.size(), b.size());
    // Starting with the XOR of the lengths makes codes of different lengths unequal, even when the
    // shorter is a prefix of the longer; the shorter one is padded with zeros.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        diff |= unsigned(x ^ y);
    }
    // Two empty codes are never equal.
    return diff == 0 && !a.isEmpty();
}

QByteArray WebAccess::cookieValue(const QByteArray& header, const QByteArray& name)
{
    // A part without '=' or starting with '=' is skipped, and the first matching name wins.
    // Example: "a=1; name = x " gives "x".
    for (const QByteArray& part : header.split(';')) {
        const QByteArray p = part.trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq > 0 && p.left(eq).trimmed() == name) return p.mid(eq + 1).trimmed();
    }
    return {};
}

QByteArray WebAccess::accessCookie(const QByteArray& token)
{
    // Max-Age 31536000 seconds is 365 days.
    return QByteArray(CookieName) + '=' + token + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict";
}

int WebAccess::languageOf(const QByteArray& acceptLanguage, int fallback)
{
    struct Choice
    {
        double q;
        int order;
        int position;
    };
    QList<Choice> found;
    int order = 0;
    for (const QByteArray& item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.trimmed().split(';');
        const QByteArray tag = parts.value(0).trimmed().toLower();
        double q = 1;
        for (int i = 1; i < parts.size(); ++i) {
            const QByteArray p = parts.at(i).trimmed();
            if (p.startsWith("q=")) {
                bool ok = false;
                q = p.mid(2).toDouble(&ok);
                // An unreadable q counts as 0 and drops that language, as q=0 does.
                if (!ok) q = 0;
            }
        }
        // Only the primary subtag decides, so "en-GB" and "en" both choose English.
        const QByteArray primary = tag.split('-').value(0);
        int pos = -1;
        if (primary == "de") pos = UiLanguage::German;
        else if (primary == "en") pos = UiLanguage::English;
        else if (primary == "zh") pos = UiLanguage::Chinese;
        else if (primary == "ru") pos = UiLanguage::Russian;
        else if (primary == "es") pos = UiLanguage::Spanish;
        if (pos >= 0 && q > 0) found << Choice{q, order, pos};
        ++order;
    }
    if (found.isEmpty()) return fallback;
    // Only q is compared, and stable_sort keeps languages of equal q in header order. Example:
    // "de;q=0.5, en" gives English.
    std::stable_sort(found.begin(), found.end(), [](const Choice& x, const Choice& y) { return x.q > y.q; });
    return found.first().position;
}

bool RateLimiter::allow(const QHostAddress& client, const QDateTime& now)
{
    const qint64 t = now.toMSecsSinceEpoch();
    const qint64 from = t - qint64(m_window) * 1000;
    // Clients that went quiet are forgotten, so that the table stays as small as the network.
    if (m_seen.size() > 256) {
        for (auto it = m_seen.begin(); it != m_seen.end();)
            it = it.value().isEmpty() || it.value().last() <= from ? m_seen.erase(it) : std::next(it);
    }
    QList<qint64>& times = m_seen[client.toString()];
    // A time exactly at the window's start already counts as outside.
    while (!times.isEmpty() && times.first() <= from)
        times.removeFirst();
    // A refused request is not recorded, so the client gets through again as soon as its oldest
    // request leaves the window.
    if (times.size() >= m_limit) return false;
    times << t;
    return true;
}
